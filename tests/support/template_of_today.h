// The demo store (db/demo.sql) dates the rows the routes read "today" (sales,
// tokens and remote approvals of the day, the open register, this week's
// shift plan, last month's sales...) from the clock when the file is loaded.
// A template loaded before a midnight, or days ago, holds them as past days'
// rows; a test database copied from it the next day gets the demo's rows
// loaded again at copy time, so that every copy's "today" is the day it was
// made, whatever day its template was loaded.
#pragma once

#include <string>

namespace zelto::test {

class TestDatabase;

// Copies template `from` into `to`, a test's empty database (see
// CloneDatabase). When `from` holds the demo store loaded on another day than
// the server's today (its admin app token, dated the day of the load, names
// another day), `to` gets the template's tables, views, routines and triggers
// with the rows of the source tree's db/demo.sql loaded now instead of the
// template's. Throws std::runtime_error on failure.
void CopyTemplateAsOfToday(const TestDatabase& to, const std::string& from);

}  // namespace zelto::test
