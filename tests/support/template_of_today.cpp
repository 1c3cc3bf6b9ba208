#include "tests/support/template_of_today.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/template_clone.h"
#include "tests/support/test_database.h"

namespace zelto::test {

namespace {

// The admin's app token of the demo store, dated CURDATE() by the load.
const char* const kTokenOfTheLoadDay = "00000040-0000-0000-0000-000000000001";

// True when `from` holds the demo store loaded on a day other than today; a
// database without the demo's token (another kind of template) never is.
bool DemoStoreOfAnotherDay(const TestDatabase& asking, const std::string& from) {
    if (asking.Scalar("select count(*) from information_schema.tables where table_schema = " + QuotedText(from) +
                      " and table_name = 'usuariosessaotoken'") == "0")
        return false;
    return asking.Scalar("select date(datahoralogin) <> curdate() from " + QuotedIdentifier(from) +
                         ".usuariosessaotoken where usuariosessaotoken_id = " + QuotedText(kTokenOfTheLoadDay)) == "1";
}

void LoadDemoRows(const TestDatabase& db) {
    const std::string path = ZELTO_SOURCE_DIR "/db/demo.sql";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        db.Execute(text.str());
    } catch (const std::exception& e) {
        // The message ends with the whole file; its first line names the fault.
        const std::string message = e.what();
        throw std::runtime_error("loading " + path + " into " + db.Name() + ": " +
                                 message.substr(0, message.find('\n')));
    }
}

}  // namespace

void CopyTemplateAsOfToday(const TestDatabase& to, const std::string& from) {
    const bool reload = DemoStoreOfAnotherDay(to, from);
    CloneDatabase(to.Server(), from, to.Name(), reload ? CloneRows::kNone : CloneRows::kCopy);
    if (reload) LoadDemoRows(to);
}

}  // namespace zelto::test
