// The shift calendar of the employee app: the events of the week plans of the
// user's company (or of the company the app asks for, or of every company),
// as the app's calendar draws them.
#include "data/session/config_ini.h"
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "services/jobs/operations.h"
#include "services/jobs/shift_calendar_sql.h"
#include "services/jobs/token_user.h"
#include "services/endpoint_kit/session_token.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/log.h"
#include "util/program_folder.h"

namespace zelto::jobs {

namespace {

// The folder the calendar's query file is written to (Config.ini, [JOBS]
// PASTATEMP; a relative folder lies under the program folder), "temp/" under
// the program folder by default.
std::string QueryFileFolder() {
    const std::string setting = ReadIniString(ConfigIniPath(), "JOBS", "PASTATEMP", "");
    if (setting.empty()) return GetProgramFolder() + "temp/";
    if (setting.front() == '/') return NormalizeFolder(setting);
    return NormalizeFolder(GetProgramFolder() + setting);
}

// Every query the calendar runs is kept as a file of its own, named by the
// local time to the millisecond, so support can run the same query again by
// hand when an employee's calendar looks wrong.
void SaveQueryFile(const std::string& sql) {
    SaveTextToFile(sql, QueryFileFolder() + DateTime::Now().Format("yyyymmddhhnnsszz") + "FIM.txt", false);
}

}  // namespace

// A user who belongs to a company sees that company's plans whatever the app
// asks for; a user without one sees the company asked for, or every company.
std::string GetShiftCalendar(std::string_view token, std::string_view empresa_id) {
    DataSet events;
    {
        auto connection = NewDatabaseConnection();
        const TokenUser user = ReadTokenUser(token, connection.get());
        const std::string sql = ShiftCalendarSql(user.empresa_id.empty() ? empresa_id : user.empresa_id);
        SaveQueryFile(sql);
        OpenQuery(events, sql, connection.get());
    }
    return DataSetToJsonText(events, "escalaservico", true, "", true, false);
}

}  // namespace zelto::jobs
