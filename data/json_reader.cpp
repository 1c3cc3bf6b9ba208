/*
 * Reads incoming JSON with nlohmann's ordered_json and turns its values into text, integers,
 * numbers or booleans. ParseJson first rewrites the "\v" escape, so texts from the service's own
 * writer parse back. JsonMember answers a shared null for a missing member or a non-object, so
 * lookups can be chained without checks. The JsonAs functions accept any kind and fall back to
 * empty text, zero or false instead of throwing. WriteJson and JsonText write a parsed value back
 * out through JsonWriter, so it takes the writer's text forms.
 */
#include "data/json_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "util/text.h"

namespace zelto {

namespace {

// JsonMember hands this out by reference, so it must outlive every caller, which a namespace-level
// constant does.
const nlohmann::ordered_json kNull;

// Our writer escapes the vertical tab as "\v", which strict JSON lacks; turn
// it into "\u000b" so that our own replies read back.
std::string AcceptVerticalTabEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    // A backslash inside a string consumes the byte after it, so an escaped quote never ends the
    // string, and "\v" outside a string is never touched.
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (!in_string) {
            if (c == '"') in_string = true;
            out.push_back(c);
            continue;
        }
        if (c == '"') {
            in_string = false;
            out.push_back(c);
        } else if (c == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'v') {
                out += "\\u000b";
            } else {
                out.push_back(c);
                out.push_back(text[i + 1]);
            }
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

nlohmann::ordered_json ParseJson(std::string_view text) {
    // The quick search also matches an escaped backslash followed by a v; the rewrite leaves that
    // as it is, so the only cost is one extra copy. Malformed text makes nlohmann's parse throw.
    if (text.find("\\v") != std::string_view::npos) return nlohmann::ordered_json::parse(AcceptVerticalTabEscapes(text));
    return nlohmann::ordered_json::parse(text);
}

const nlohmann::ordered_json& JsonMember(const nlohmann::ordered_json& object, std::string_view key) {
    if (!object.is_object()) return kNull;
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

std::string JsonAsText(const nlohmann::ordered_json& value) {
    // Floats take the writer's number form, so 1.5e-07 comes back as "1.5E-7". Arrays and objects
    // come back as compact JSON text.
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::string: return value.get_ref<const std::string&>();
        case nlohmann::ordered_json::value_t::null:
        case nlohmann::ordered_json::value_t::discarded: return std::string();
        case nlohmann::ordered_json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case nlohmann::ordered_json::value_t::number_integer: return std::to_string(value.get<int64_t>());
        case nlohmann::ordered_json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
        case nlohmann::ordered_json::value_t::number_float: return FormatJsonNumber(value.get<double>());
        default: return JsonText(value);
    }
}

int64_t JsonAsInt(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::boolean: return value.get<bool>() ? 1 : 0;
        case nlohmann::ordered_json::value_t::number_integer: return value.get<int64_t>();
        case nlohmann::ordered_json::value_t::number_unsigned: return static_cast<int64_t>(value.get<uint64_t>());
        case nlohmann::ordered_json::value_t::number_float: {
            double d = value.get<double>();
            // Non-finite values and magnitudes beyond about 9.2E18, close to the int64 limit, give
            // 0. Any other value is truncated toward zero, so 3.9 gives 3 and -3.9 gives -3.
            return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(std::trunc(d)) : 0;
        }
        case nlohmann::ordered_json::value_t::string: {
            std::string text = Trim(value.get_ref<const std::string&>());
            char* end = nullptr;
            // errno is cleared first, so an out-of-range result can be told apart from a valid
            // one.
            errno = 0;
            long long v = std::strtoll(text.c_str(), &end, 10);
            if (errno == 0 && end && *end == '\0' && !text.empty()) return v;
            // When the text is not a plain integer, it goes through the number path. "4.7" gives
            // 4, and "99999999999999999999" (ERANGE) reads as 1E20, which is too large and gives
            // 0.
            double d = JsonAsNumber(value);
            return std::fabs(d) < 9.2e18 ? static_cast<int64_t>(std::trunc(d)) : 0;
        }
        default: return 0;
    }
}

double JsonAsNumber(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::boolean: return value.get<bool>() ? 1 : 0;
        case nlohmann::ordered_json::value_t::number_integer: return static_cast<double>(value.get<int64_t>());
        case nlohmann::ordered_json::value_t::number_unsigned: return static_cast<double>(value.get<uint64_t>());
        case nlohmann::ordered_json::value_t::number_float: return value.get<double>();
        case nlohmann::ordered_json::value_t::string: {
            std::string text = Trim(value.get_ref<const std::string&>());
            if (text.empty()) return 0;
            char* end = nullptr;
            double d = std::strtod(text.c_str(), &end);
            // The whole text must be a number: "12abc" gives 0. "inf" and "nan" are accepted by
            // strtod but rejected here as not finite.
            return end && *end == '\0' && std::isfinite(d) ? d : 0;
        }
        default: return 0;
    }
}

bool JsonAsBool(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::boolean: return value.get<bool>();
        case nlohmann::ordered_json::value_t::number_integer:
        case nlohmann::ordered_json::value_t::number_unsigned:
        // Any non-zero number is true, 0.5 included.
        case nlohmann::ordered_json::value_t::number_float: return JsonAsNumber(value) != 0;
        case nlohmann::ordered_json::value_t::string: {
            std::string text = Trim(value.get_ref<const std::string&>());
            // Only "true" in any letter case, or "1", counts as true. The text "2" is false,
            // although the number 2 is true.
            return EqualsIgnoreCaseAscii(text, "true") || text == "1";
        }
        default: return false;
    }
}

void WriteJson(JsonWriter& w, const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::object:
            w.BeginObject();
            // ordered_json keeps the order in which members were read, so they are written back in
            // that same order.
            for (auto it = value.begin(); it != value.end(); ++it) {
                w.Key(it.key());
                WriteJson(w, it.value());
            }
            w.EndObject();
            break;
        case nlohmann::ordered_json::value_t::array:
            w.BeginArray();
            for (const auto& e : value) WriteJson(w, e);
            w.EndArray();
            break;
        case nlohmann::ordered_json::value_t::string: w.String(value.get_ref<const std::string&>()); break;
        case nlohmann::ordered_json::value_t::boolean: w.Bool(value.get<bool>()); break;
        case nlohmann::ordered_json::value_t::number_integer: w.Int(value.get<int64_t>()); break;
        case nlohmann::ordered_json::value_t::number_unsigned: {
            uint64_t u = value.get<uint64_t>();
            // Values above INT64_MAX do not fit the writer's Int, so they are written as their
            // decimal text.
            if (u <= static_cast<uint64_t>(INT64_MAX)) w.Int(static_cast<int64_t>(u));
            else w.Raw(std::to_string(u));
            break;
        }
        case nlohmann::ordered_json::value_t::number_float: w.Number(value.get<double>()); break;
        // Null, discarded and any other kind are written as null.
        default: w.Null(); break;
    }
}

std::string JsonText(const nlohmann::ordered_json& value) {
    std::string out;
    JsonWriter w(out);
    WriteJson(w, value);
    return out;
}

}  // namespace zelto
