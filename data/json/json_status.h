// The small status objects that write routes answer, and the single-value reply.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// {"success":<code>,"message":"<message>"}; codes in use: 0 failure, 1 done,
// 2 not finished, 3 not allowed or not available, -1 expired session.
std::string JsonResultMessage(int code, std::string_view message);
// {"success":true|false,"message":"<message>"}, the apps' form.
std::string JsonResultMessage2(bool success, std::string_view message);
// {"<key>":"<value>"}, for instance {"error":"..."}.
std::string JsonSingleValue(std::string_view key, std::string_view value);

}  // namespace zelto
