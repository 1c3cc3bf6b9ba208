// Small helpers over datasets and the ERP's tables: copying a record, the ids
// of a subtree, the user permission check, and reading a text file.
#pragma once

#include <string>
#include <string_view>

#include "data/dataset/dataset.h"
#include "data/session/connection.h"

namespace zelto {

// Appends a row to `target` holding, for each of its fields that `source`
// also has, the value of the source's current row (null included); posts it.
void CopyMatchingFields(DataSet& source, DataSet& target);

// "(" + the quoted id, then each child's id followed by its own descendants
// (depth first, in the order the server returns them) + ")", read on the
// service-wide connection over `parent_id`. An id met again (a parent_id
// chain that loops) is not descended a second time.
std::string ChildIds(std::string_view table, std::string_view id);

// True when the user may use the component `component` of form `form`: a
// privileged user always; otherwise the permission row of the user's profile
// (or of the user when it has none) must carry flag "1". A component the
// permission table does not list is not allowed.
bool UserHasPermission(std::string_view user_id, int form, std::string_view component,
                       Connection* connection = nullptr);

// The same check for a component of any form, on the user row `user` (its
// `usuario_id`, `perfil_id` and `flagprivilegiado`), for instance the row of a
// session token's user.
bool UserHasPermission2(DataSet& user, std::string_view component, Connection* connection = nullptr);

// The file's text, each line followed by CR LF. A byte-order mark selects
// UTF-8 or UTF-16; without one the file is read in the ANSI code page.
// Raises std::runtime_error when the file cannot be read.
std::string LoadTextFile(const std::string& path);

}  // namespace zelto
