// The statements of the staff positions routes (staff_positions.cpp): each
// device's newest position and a person's track of today. Every value from a
// request enters as a quoted literal.
#pragma once

#include <string>
#include <string_view>

namespace zelto::jobs {

std::string CollaboratorPositionsSql();
std::string CollaboratorTrackSql(std::string_view pessoa_id);

}  // namespace zelto::jobs
