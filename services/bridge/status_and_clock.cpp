// The database clock the bridge program sets the tills by.
#include "data/json/envelope.h"
#include "data/json/json_reader.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/bridge/operations.h"
#include "services/bridge/status_and_clock_sql.h"

namespace zelto::bridge {

// The envelope goes through the JSON reader and writer once more, as this
// reply always has; both keep the envelope's text rules (compact, ASCII
// escapes), so the bridge program reads the same bytes the envelope wrote.
std::string ServerDateTimeJson() {
    DataSet clock;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(clock, ServerClockSql(), connection.get());
    }
    return JsonText(ParseJson(DataSetToJsonText(clock, "datetime", true, "", true, true)));
}

}  // namespace zelto::bridge
