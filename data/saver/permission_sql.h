// The statements of a permission check (UserHasPermission and
// UserHasPermission2 run them), built as text with every value quoted.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// The user's id, profile and privilege flag.
std::string PermissionUserSql(std::string_view user_id);
// The permission rows of `holder` (a profile or a user) for `component`, of
// form `form` or of any form when `form` is empty, in the permission table's
// order; "flag" is "1" where the holder is allowed.
std::string HolderPermissionSql(std::string_view holder, std::string_view form, std::string_view component);

}  // namespace zelto
