/*
 * Builds the status and single-value replies by streaming one object through a JsonWriter into a
 * fresh string, so keys, escapes and number forms match every other reply.
 */
#include "data/json/json_status.h"

#include "data/json/json_writer.h"

namespace zelto {

std::string JsonResultMessage(int code, std::string_view message) {
    std::string out;
    // The reservation is a hint only: a message that needs escapes grows the string beyond it.
    out.reserve(32 + message.size());
    JsonWriter(out).BeginObject().Key("success").Int(code).Key("message").String(message).EndObject();
    return out;
}

std::string JsonResultMessage2(bool success, std::string_view message) {
    std::string out;
    out.reserve(32 + message.size());
    JsonWriter(out).BeginObject().Key("success").Bool(success).Key("message").String(message).EndObject();
    return out;
}

std::string JsonSingleValue(std::string_view key, std::string_view value) {
    std::string out;
    out.reserve(8 + key.size() + value.size());
    JsonWriter(out).BeginObject().Key(key).String(value).EndObject();
    return out;
}

}  // namespace zelto
