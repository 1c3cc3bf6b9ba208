// The statement of "gerarcarga" (load_generation.cpp): the load definition it
// runs. The general load (general_load.cpp), one of the loads the route
// generates, reads its definition through the same builder. The id or code
// from outside is quoted here.
#pragma once

#include <string>
#include <string_view>

namespace zelto::bridge {

// The load definition whose id or code is `id`, with a company behind it.
std::string LoadDefinitionSql(std::string_view id);

}  // namespace zelto::bridge
