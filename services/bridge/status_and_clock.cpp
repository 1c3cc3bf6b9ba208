// The tills' status report through the bridge, and the database clock the
// bridge program sets the tills by.
#include "data/connection.h"
#include "data/envelope.h"
#include "data/json_reader.h"
#include "data/query.h"
#include "data/shared_connection.h"
#include "services/bridge/operations.h"
#include "services/bridge/route_sql.h"
#include "services/endpoint_kit/terminal_status_sql.h"

namespace zelto::bridge {

// The same statements as the core endpoint's report, on the service-wide
// connection. The lease keeps other requests off the connection from the
// delete to the commit; a failure rolls the transaction back as it leaves,
// so the connection goes on clean for the next request.
void SaveTerminalStatusShared(std::string_view cnpj, std::string_view empresa_id, std::string_view numerocaixa,
                              std::string_view arquivosmatriz, std::string_view arquivosloja,
                              std::string_view idcarga, std::string_view notaspendentes, std::string_view versao,
                              std::string_view terminal) {
    const TerminalStatus status{cnpj,    empresa_id,     numerocaixa, arquivosmatriz, arquivosloja,
                                idcarga, notaspendentes, versao,      terminal};
    SharedConnectionLease connection = GetSharedConnection();
    Transaction transaction = BeginConnectionTransaction(*connection);
    ExecuteSQL(DeleteTerminalStatusSql(status), connection.get());
    ExecuteSQL(InsertTerminalStatusSql(status), connection.get());
    transaction.Commit();
}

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
