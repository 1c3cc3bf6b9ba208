// The device poll: the employee app reports the device's battery and
// position and asks for the day's messages after the last one it has. The
// positions are what the geo-tracking routes read.
#include <exception>

#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/saver/sequence.h"
#include "data/dataset/sql_literals.h"
#include "services/endpoint_kit/edge_values.h"
#include "services/jobs/operations.h"
#include "services/jobs/notifications_sql.h"

namespace zelto::jobs {

namespace {
constexpr size_t kImeiWidth = 50;  // deviceextrainfo.imei
}  // namespace

std::string PollDeviceNotifications(const DevicePoll& poll) {
    if (!poll.imei.empty() && !poll.bat.empty()) RecordDeviceTelemetry(poll);
    if (poll.imei.empty()) return JsonResultMessage(0, "Aparelho não registrado.");

    // The number of the last message the device has. Anything but a whole
    // number fails the poll (the 500 answer) rather than reach the SQL text.
    const int64_t after = ParseSqlInteger(poll.id);
    auto connection = NewDatabaseConnection();
    DataSet messages;
    OpenQuery(messages, DeviceNotificationsSql(poll.imei, after), connection.get());
    // Every row comes after the device's last message by number, so a device
    // that has message 9 is answered message 10: numbers are compared as
    // numbers, never as texts.
    if (messages.IsEmpty()) return JsonResultMessage(0, "IMEI não registrado");
    return DataSetToJsonText(messages, "notificacao", true, "", true, false);
}

void RecordDeviceTelemetry(const DevicePoll& poll) {
    // A battery level its whole-number column cannot hold (a fraction, a
    // number past its range, no number) would be stored rounded, clamped or
    // as 0, and an IMEI past its 50 characters cut into another device's: such
    // a position is not recorded, as a failing insert is not.
    if (!ReadWholeNumberText(poll.bat, kInt32Column).Ok() || !KeyFits(poll.imei, kImeiWidth)) return;
    try {
        auto connection = NewDatabaseConnection();
        ExecuteSQL(DeviceTelemetryInsertSql(poll, NewGuidKey()), connection.get());
    } catch (const std::exception&) {
        // A lost position must never cost the device its messages.
    }
}

}  // namespace zelto::jobs
