// The record helpers' statements (record_helpers.h). The table comes from the
// code, never from a request; values are quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The ids ("<table>_id") of the rows of `table` whose parent_id is
// `parent_id`: one level of a tree.
std::string ChildIdsSql(std::string_view table, std::string_view parent_id);

}  // namespace zelto
