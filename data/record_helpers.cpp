/*
 * Database and file helpers. CopyMatchingFields appends one target row filled from same-named
 * source fields. ChildIds lists a row and all its descendants through parent_id as an SQL value
 * list. UserHasPermission decides access from the user row, the permission catalog and the
 * holder's grants. LoadTextFile decodes a file to UTF-8 by its byte-order mark and ends every line
 * with CR LF.
 */
#include "data/record_helpers.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "data/query.h"
#include "data/shared_connection.h"
#include "data/sql_literals.h"
#include "util/text.h"

namespace zelto {

void CopyMatchingFields(DataSet& source, DataSet& target) {
    // Exactly one row is added; target fields with no same-named source field keep whatever Append
    // gives them.
    target.Append();
    for (size_t f = 0; f < target.FieldCount(); ++f) {
        int s = source.FindFieldIndex(target.FieldDefAt(f).name);
        if (s < 0) continue;
        target.FieldAt(f).Assign(source.FieldAt(static_cast<size_t>(s)));
    }
    target.Post();
}

namespace {

void AppendSubtree(const std::string& table, const std::string& id, std::unordered_set<std::string>& seen,
                   std::string& list) {
    // Each id precedes its descendants, so the list is in depth-first order.
    list += SqlQuoted(id);
    DataSet children;
    OpenQuery(children, "select " + table + "_id" + "  from " + table + " where (parent_id = " + SqlQuoted(id) + ")",
              nullptr);
    // When the query is not active, this id stays in the list with no descendants.
    if (!children.Active()) return;
    std::vector<std::string> ids;
    for (children.First(); !children.Eof(); children.Next()) ids.push_back(children.FieldAt(0).AsString());
    for (const std::string& child : ids) {
        // A child already seen is skipped, so a shared or cyclic parent_id ends the walk; e.g. for
        // A→B→A, B is added and A is not repeated.
        if (!seen.insert(child).second) continue;
        list += ",";
        AppendSubtree(table, child, seen, list);
    }
}

}  // namespace

std::string ChildIds(std::string_view table, std::string_view id) {
    // The lease lives until the list is returned, spanning every query of the walk.
    SharedConnectionLease lease = LeaseSharedConnection();
    std::unordered_set<std::string> seen{std::string(id)};
    std::string list;
    AppendSubtree(std::string(table), std::string(id), seen, list);
    // The root comes first, then each child followed by its own descendants.
    return "(" + list + ")";
}

bool UserHasPermission(std::string_view user_id, int form, std::string_view component, Connection* connection) {
    DataSet user;
    OpenQuery(user, "select usuario_id, perfil_id, flagprivilegiado from usuario where usuario_id = " + SqlQuoted(user_id),
              connection);
    user.First();
    // Privileged users are granted everything before any catalog lookup.
    if (user["flagprivilegiado"].AsString() == "1") return true;
    std::string holder = user["perfil_id"].AsString();
    // Without a profile, grants are looked up under the user's own id.
    if (holder.empty()) holder = std::string(user_id);

    const std::string f = SqlQuoted(std::to_string(form)), k = SqlQuoted(component);
    DataSet listed;
    OpenQuery(listed, "select 1 from permissaosistema where formname = " + f + " and compname = " + k + " limit 1",
              connection);
    // A component missing from the catalog is never granted.
    if (listed.IsEmpty()) return false;

    DataSet permission;
    OpenQuery(permission,
              "select ps.*, p.flag, "
              "case when p.permissao_id is null then 'X' else 'N' end myflagoperacao, "
              "p.permissao_id, " + SqlQuoted(holder) + " usuario_id, ps.compname, ps.formname, "
              "'kestrova2' modulo "
              "from permissaosistema ps "
              "left join permissao p on (p.compname = ps.compname and p.formname = ps.formname and p.usuario_id = " +
                  SqlQuoted(holder) + ") "
              "where ps.formname = " + f + " and ps.compname = " + k + " order by ps.numero, ps.categoria, ps.caption",
              connection);
    permission.First();
    // Only the first row's flag decides, and only "1" grants.
    return permission["flag"].AsString() == "1";
}

std::string LoadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    auto starts = [&](std::string_view bom) { return bytes.compare(0, bom.size(), bom) == 0; };
    // A UTF-8 mark is stripped, UTF-16 marks select a conversion, and text without a mark is read
    // as ANSI.
    if (starts("\xEF\xBB\xBF")) text = bytes.substr(3);
    else if (starts("\xFF\xFE")) text = ConvertCharset(std::string_view(bytes).substr(2), "UTF-16LE", "UTF-8");
    else if (starts("\xFE\xFF")) text = ConvertCharset(std::string_view(bytes).substr(2), "UTF-16BE", "UTF-8");
    else text = AnsiToUtf8(bytes);
    // Lines end at CR LF, LF or CR; each comes back followed by CR LF.
    std::string out;
    out.reserve(text.size() + 16);
    size_t start = 0;
    while (start < text.size()) {
        // e.g. "a\r\nb\rc" becomes "a\r\nb\r\nc\r\n"; an empty file yields an empty string with no
        // CR LF.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            out.append(text, start, std::string::npos);
            out += "\r\n";
            break;
        }
        out.append(text, start, end - start);
        out += "\r\n";
        // CR LF counts as one break, and a lone CR or LF as one each.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

}  // namespace zelto
