// The statement of the occurrence routes (occurrences.cpp) that is theirs
// alone; the token's session comes from session_sql.h. The id enters as a
// quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

// A row when an occurrence with this id exists.
std::string OccurrenceExistsSql(std::string_view ocorrenciaproduto_id);

}  // namespace zelto::jobs
