// Reading JSON that clients post. Texts are parsed with nlohmann-json; these
// helpers add what the routes rely on: the "\v" escape that our own writer
// produces is accepted, and a member that is missing reads as empty (empty
// text, 0, false) instead of failing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/json/json_writer.h"

namespace zelto {

// The deepest nesting of arrays and objects a posted text may have. Real
// bodies stay within a handful of levels; the bound keeps a hostile body from
// building a value that every later walk (copy, compare, write) must descend.
inline constexpr size_t kMaxJsonDepth = 512;

// Parses one JSON text; raises nlohmann::json::parse_error when it is not JSON
// or nests arrays and objects deeper than kMaxJsonDepth, and
// nlohmann::json::out_of_range for a number beyond a double's range (1e400).
// Member order is kept. Every text that comes from outside is parsed here.
nlohmann::ordered_json ParseJson(std::string_view text);

// The text as the parser is to read it, for a reader that walks the parser's
// events itself (nlohmann's SAX interface) instead of calling ParseJson: refuses
// nesting beyond kMaxJsonDepth as ParseJson does, and gives the text with the
// "\v" escapes made strict JSON (kept in `rewritten`) when it has any.
std::string_view PrepareJsonText(std::string_view text, std::string& rewritten);

// The member `key` of an object; a null value when it is missing or when
// `object` is not an object.
const nlohmann::ordered_json& JsonMember(const nlohmann::ordered_json& object, std::string_view key);

// A value read as text: strings as they are, numbers and date-times in the
// writer's forms, true/false, null and missing as the empty text, objects and
// arrays as their compact JSON text.
std::string JsonAsText(const nlohmann::ordered_json& value);
// Numbers as they are, texts parsed ("" and non-numbers give 0), true 1.
int64_t JsonAsInt(const nlohmann::ordered_json& value);
double JsonAsNumber(const nlohmann::ordered_json& value);
bool JsonAsBool(const nlohmann::ordered_json& value);  // true, non-zero numbers, "true"/"1" (any case)

inline std::string JsonMemberText(const nlohmann::ordered_json& object, std::string_view key) {
    return JsonAsText(JsonMember(object, key));
}
inline int64_t JsonMemberInt(const nlohmann::ordered_json& object, std::string_view key) {
    return JsonAsInt(JsonMember(object, key));
}
inline double JsonMemberNumber(const nlohmann::ordered_json& object, std::string_view key) {
    return JsonAsNumber(JsonMember(object, key));
}
inline bool JsonMemberBool(const nlohmann::ordered_json& object, std::string_view key) {
    return JsonAsBool(JsonMember(object, key));
}

// A parsed value written again by our writer's rules (compact, ASCII escapes),
// at any depth: the walk keeps its own stack, not the thread's.
void WriteJson(JsonWriter& writer, const nlohmann::ordered_json& value);
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace zelto
