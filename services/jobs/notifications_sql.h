// The statements of the employee app's messages, device poll and telemetry,
// as builders so that tests run the very texts the routes run. Values are
// quoted here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto::jobs {

struct DevicePoll;


// The user's unread messages, sent or received, oldest first, with both
// users' names and pictures and "leftright" (the user's own on the right).
// A message whose read mark is null is not listed (the device poll lists it).
std::string ChatNotificationsSql(std::string_view usuario_id);
// The five newest of the same messages, with the sender's name and picture.
std::string AlertNotificationsSql(std::string_view usuario_id);

// Today's messages for the person who carries the device, after the last one
// the device has (`after_integracao`), oldest first.
std::string DeviceNotificationsSql(std::string_view imei, int64_t after_integracao);

// One telemetry row of a poll, in a single statement: the device and its
// person's user are looked up in it (null when the IMEI is not registered)
// and the dates are the database server's own, so a poll never waits for the
// service-wide connection to read the time.
std::string DeviceTelemetryInsertSql(const DevicePoll& poll, std::string_view deviceextrainfo_id);

}  // namespace zelto::jobs
