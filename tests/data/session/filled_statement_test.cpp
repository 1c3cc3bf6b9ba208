// A statement filled from a template is the text the pieces and the quoted
// values make, in the session's character set as the whole text would be,
// and its look finds what a look at the whole text finds, whatever the
// values hold.
#include "data/session/filled_statement.h"

#include <gtest/gtest.h>

#include "data/dataset/sql_literals.h"
#include "data/session/connection_pool.h"

namespace zelto {
namespace {

TEST(FilledStatement, IsTheWholeTextWithItsLook) {
    struct Template {
        const char* a;
        const char* b;
        const char* c;
    };
    const Template templates[] = {
        {"select * from pedido where numeromesa = ", " or pedido_id = ", ""},
        {"select 'Garçom' nome, ", " x from dual where 1 = ", ""},
        {"select get_lock(", ", 0) into @v, ", ""},  // the pieces change the session
        {"select 1 from pedido where nome = ", "", " order by nome"},  // two values side by side
        {"handler", " ", " set "},
    };
    const char* values[] = {
        "12", "", "O'Brien", "''", "lock", "LOCK TABLES", "@v", "set x", "a@", "Ação €",
        "\xC3", "\xC3'", "x\xE2\x82", "'\xE2\x82\xAC'", "temporary prepare call handler",
    };
    for (const Template& t : templates) {
        const StatementTemplate sql{t.a, t.b, t.c};
        for (const char* first : values) {
            for (const char* second : {"", "12", "lock", "\xC3"}) {
                SCOPED_TRACE(std::string(t.a) + "|" + first + "|" + second);
                const FilledStatement filled(sql, {first, second});
                const std::string whole = t.a + SqlQuoted(first) + t.b + SqlQuoted(second) + t.c;
                EXPECT_EQ(filled.Text(), whole);
                EXPECT_EQ(filled.SessionText(), ToSessionText(whole));
                const SessionLook look = SessionLook::Of(whole);
                EXPECT_EQ(filled.Look().with_rows, look.with_rows);
                EXPECT_EQ(filled.Look().untracked, look.untracked);
            }
        }
    }
}

TEST(FilledStatement, TakesAsManyValuesAsItsTemplateHasPlaces) {
    const StatementTemplate sql{"select ", " from dual"};
    EXPECT_EQ(sql.ValueCount(), 1u);
    EXPECT_THROW(FilledStatement(sql, {}), std::invalid_argument);
    EXPECT_THROW(FilledStatement(sql, {"1", "2"}), std::invalid_argument);
    EXPECT_EQ(FilledStatement(sql, {"1"}).Text(), "select '1' from dual");
}

}  // namespace
}  // namespace zelto
