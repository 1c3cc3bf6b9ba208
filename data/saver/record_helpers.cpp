#include "data/saver/record_helpers.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "data/dataset/sql_literals.h"
#include "data/saver/permission_sql.h"
#include "data/saver/record_helpers_sql.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "util/text.h"

namespace zelto {

void CopyMatchingFields(DataSet& source, DataSet& target) {
    target.Append();
    for (size_t f = 0; f < target.FieldCount(); ++f) {
        int s = source.FindFieldIndex(target.FieldDefAt(f).name);
        if (s < 0) continue;
        target.FieldAt(f).Assign(source.FieldAt(static_cast<size_t>(s)));
    }
    target.Post();
}

std::string ChildIds(std::string_view table, std::string_view id) {
    SharedConnectionLease lease = LeaseSharedConnection();
    // A tree in the database may be of any depth, so the walk keeps its own
    // stack. The ids still to visit are stacked in reverse so that they come
    // off in the server's order; an id is checked against those seen when it
    // comes off, after its elder siblings' subtrees, as a depth-first walk does.
    std::unordered_set<std::string> seen{std::string(id)};
    std::vector<std::string> to_visit{std::string(id)};
    std::string list;
    while (!to_visit.empty()) {
        std::string current = std::move(to_visit.back());
        to_visit.pop_back();
        if (!list.empty()) {  // past the root, which is seen from the start
            if (!seen.insert(current).second) continue;
            list += ",";
        }
        list += SqlQuoted(current);
        DataSet children;
        OpenQuery(children, ChildIdsSql(table, current), nullptr);
        if (!children.Active()) continue;
        const size_t before = to_visit.size();
        for (children.First(); !children.Eof(); children.Next()) to_visit.push_back(children.FieldAt(0).AsString());
        std::reverse(to_visit.begin() + static_cast<std::ptrdiff_t>(before), to_visit.end());
    }
    return "(" + list + ")";
}

namespace {

// The flag of the holder's permission row for the component (of one form, or
// of any when `form` is empty): the first row in the permission table's order.
bool HolderHasPermission(std::string_view holder, std::string_view form, std::string_view component,
                         Connection* connection) {
    DataSet permission;
    OpenQuery(permission, HolderPermissionSql(holder, form, component), connection);
    if (permission.IsEmpty()) return false;
    permission.First();
    return permission["flag"].AsString() == "1";
}

// Privileged users may do anything; the others are judged by their profile's
// permissions, or their own when they have no profile.
bool RowHasPermission(DataSet& user, std::string_view user_id, std::string_view form, std::string_view component,
                      Connection* connection) {
    if (user.IsEmpty()) return HolderHasPermission(user_id, form, component, connection);
    user.First();
    if (user["flagprivilegiado"].AsString() == "1") return true;
    std::string holder = user["perfil_id"].AsString();
    if (holder.empty()) holder = std::string(user_id);
    return HolderHasPermission(holder, form, component, connection);
}

}  // namespace

bool UserHasPermission(std::string_view user_id, int form, std::string_view component, Connection* connection) {
    DataSet user;
    OpenQuery(user, PermissionUserSql(user_id), connection);
    return RowHasPermission(user, user_id, std::to_string(form), component, connection);
}

bool UserHasPermission2(DataSet& user, std::string_view component, Connection* connection) {
    if (user.IsEmpty()) return false;
    user.First();
    return RowHasPermission(user, user["usuario_id"].AsString(), {}, component, connection);
}

std::string LoadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    auto starts = [&](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
    if (starts("\xEF\xBB\xBF")) text = bytes.substr(3);
    else if (starts("\xFF\xFE")) text = ConvertCharset(std::string_view(bytes).substr(2), "UTF-16LE", "UTF-8");
    else if (starts("\xFE\xFF")) text = ConvertCharset(std::string_view(bytes).substr(2), "UTF-16BE", "UTF-8");
    else text = AnsiToUtf8(bytes);
    // Lines end at CR LF, LF or CR; each comes back followed by CR LF.
    std::string out;
    out.reserve(text.size() + 16);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            out.append(text, start, std::string::npos);
            out += "\r\n";
            break;
        }
        out.append(text, start, end - start);
        out += "\r\n";
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

}  // namespace zelto
