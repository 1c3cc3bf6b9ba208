// Where the collaborators' devices are: the newest position of every
// registered device for the managers' map, and the day's track of the
// token's own user.
#include "data/json/envelope.h"
#include "data/session/query.h"
#include "services/jobs/catalogue_sql.h"
#include "services/jobs/operations.h"
#include "services/jobs/staff_positions_sql.h"
#include "services/jobs/token_user.h"
#include "services/endpoint_kit/session_token.h"

namespace zelto::jobs {

std::string ListCollaboratorPositions() {
    return CatalogueEnvelope(CollaboratorPositionsSql(), "colaborador", true);
}

// The app sends the token in place of an IMEI. A user has only the track of
// the devices registered to their own person.
std::string GetCollaboratorTrack(std::string_view token) {
    DataSet track;
    {
        auto connection = NewDatabaseConnection();
        const TokenUser user = ReadTokenUser(token, connection.get());
        if (!user.Found()) return "[success = 0]";
        OpenQuery(track, CollaboratorTrackSql(user.pessoa_id), connection.get());
    }
    return DataSetToJsonText(track, "trackercolaborador", true, "", true, false);
}

}  // namespace zelto::jobs
