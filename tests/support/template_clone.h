// Copies the template database into a fresh database for one test suite, and
// drops such a database again without making the test wait.
#pragma once

#include "tests/support/test_database.h"

#include <string>

namespace zelto::test {

// Whether the copy's tables get the template's rows or start empty.
enum class CloneRows { kCopy, kNone };

// Copies every table (structure and rows), view, stored routine and trigger of
// database `from` into the existing, empty database `to`. Tables are copied on
// several connections at once; generated columns are recomputed rather than
// copied; triggers are created after the rows, so they do not fire on the copy.
// With CloneRows::kNone the tables are created empty.
// Throws std::runtime_error naming the failing statement.
void CloneDatabase(const ServerSettings& server, const std::string& from, const std::string& to,
                   CloneRows rows = CloneRows::kCopy);

// An identifier between backquotes and a text between single quotes, for the
// statements the test support builds from names and values of its own.
std::string QuotedIdentifier(const std::string& identifier);
std::string QuotedText(const std::string& value);

// Sends "DROP DATABASE" for `name` and returns without waiting for it to finish;
// the server completes the drop on its own. Never throws.
void DropDatabaseInBackground(const ServerSettings& server, const std::string& name);

}  // namespace zelto::test
