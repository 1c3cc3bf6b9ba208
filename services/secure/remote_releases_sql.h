// The statements of the remote approvals and the dashboard counters, kept
// together so the demo-store tests run the very texts the routes run.
#pragma once

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zelto::secure {

// The columns the app shows for a request. The picture column starts empty
// (up to 200 characters) and is filled when the operator's picture is cached.
std::string ReleaseColumns(std::string_view message_column);

// Today's open requests; deleted ones are left out, as the counter leaves them out.
std::string PendingReleases();

// One request, whatever its state; a request whose company is gone gives no row.
std::string ReleaseById(std::string_view id);

// The token's user, when the user is not deleted.
std::string TokenUser(std::string_view token);

// The request's row, locked until the answer's transaction ends: two
// managers answering at once queue there, and the second sees the first's
// answer.
std::string ReleaseRow(std::string_view id);

// The manager's answer: approve ('1') or refuse ('-1').
std::string StoreAnswer(std::string_view id, std::string_view user_id, std::string_view message,
                        DateTime answered_at, bool refuse);

// The dashboard counters, each summing to 0 over no rows. The week starts on Sunday.
std::string OpenRequestCountSql();
std::string SalesOfTodaySql();
std::string SalesOfYesterdaySql();
std::string SalesOfWeekSql();
std::string SalesOfMonthSql();

}  // namespace zelto::secure
