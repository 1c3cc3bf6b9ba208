// A delivery report from a delivery device: the delivery row, the pictures
// taken on delivery and the device's position and battery at that moment,
// stored together or not at all.
#include "data/json/envelope.h"
#include "data/json/json_reader.h"
#include "data/saver/row_state_saver.h"
#include "data/session/query.h"
#include "services/endpoint_kit/transaction_runner.h"
#include "services/jobs/operations.h"

namespace zelto::jobs {

namespace {

// The highest battery level a report stores; 100 and above are kept as 99.
constexpr int64_t kHighestBattery = 99;

// The report's parts are stored by key whatever row state the device sent:
// a report never deletes a delivery, a picture or a position.
void StoreByKey(DataSet& rows) {
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.Edit();
        rows["myflagoperacao"].SetString("N");
        rows.Post();
    }
}

// True when the report carries the one-record part `name` (a missing, null
// or empty member is no part): a part the device left out is skipped rather
// than stored as a row of nulls.
bool HasRecord(const nlohmann::ordered_json& report, std::string_view name) {
    const auto& record = JsonMember(JsonMember(report, "data"), name);
    return record.is_object() && !record.empty();
}

void CapBattery(DataSet& position) {
    for (position.First(); !position.Eof(); position.Next()) {
        Field battery = position["batterypercent"];
        if (battery.IsNull() || battery.AsInt() <= kHighestBattery) continue;
        position.Edit();
        battery.SetInt(kHighestBattery);
        position.Post();
    }
}

void SaveIfAny(DataSet& rows, std::string_view table, Connection& connection) {
    if (rows.IsEmpty()) return;
    StoreByKey(rows);
    SaveDataSetToTable(rows, table, false, &connection, true, false);
}

}  // namespace

std::string SaveDeliveryControl(std::string_view data) {
    const nlohmann::ordered_json report = ParseJson(data);
    auto connection = NewDatabaseConnection();
    DataSet delivery, files, position;
    OpenEmptyTable(delivery, "controleentrega", connection.get());
    OpenEmptyTable(files, "controleentregaarquivo", connection.get());
    OpenEmptyTable(position, "deviceextrainfo", connection.get());
    if (HasRecord(report, "controleentrega")) JsonRecordToDataSet(data, "controleentrega", delivery, false);
    JsonToDataSet(data, "controleentregaarquivo", files, false);
    if (HasRecord(report, "deviceextrainfo")) JsonRecordToDataSet(data, "deviceextrainfo", position, false);
    CapBattery(position);
    // The saver refuses an id wider than its column (cut, it would land on
    // another delivery, picture or position) and a number its column cannot
    // hold, before it writes anything.
    // A failure in any part rolls back the parts before it and reaches the
    // 500 answer: the device sends the whole report again. Reports of the
    // same new delivery at once may deadlock on it: the loser runs again.
    CommitInTransaction(*connection, [&] {
        SaveIfAny(delivery, "controleentrega", *connection);
        SaveIfAny(files, "controleentregaarquivo", *connection);
        SaveIfAny(position, "deviceextrainfo", *connection);
    });
    return "{\"success\":1}";
}

}  // namespace zelto::jobs
