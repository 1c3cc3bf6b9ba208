// The person columns the apps and the tills read a person with: the 79
// columns of `pessoa` in the order their readers take them. The core's
// person lookups, the pre-sale app's customer register and the bridge's
// person file all list them from here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// The column names, in order.
const std::vector<std::string_view>& PersonColumnNames();
// "p.pessoa_id, p.codigo, ...": every column behind the alias p, ", " between them.
const std::string& PersonColumns();

}  // namespace zelto
