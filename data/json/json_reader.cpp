#include "data/json/json_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/text.h"

namespace zelto {

namespace {

const nlohmann::ordered_json kNull;

// Our writer escapes the vertical tab as "\v", which strict JSON lacks; turn
// it into "\u000b" so that our own replies read back.
std::string AcceptVerticalTabEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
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

// The offset of the first '[' or '{' that opens a level beyond kMaxJsonDepth,
// or npos. Brackets inside strings do not count. For a text the parser
// accepts this is exactly its nesting; for one it refuses, either answer ends
// in a parse error.
size_t FindTooDeepBracket(std::string_view text) {
    const char* data = text.data();
    const size_t n = text.size();
    size_t depth = 0;
    for (size_t i = 0; i < n; ++i) {
        switch (data[i]) {
            case '[':
            case '{':
                if (++depth > kMaxJsonDepth) return i;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            case '"':
                // Skip the string: its end is the next quote behind an even run
                // of backslashes. memchr keeps the scan a small part of a parse.
                for (;;) {
                    const void* quote = std::memchr(data + i + 1, '"', n - i - 1);
                    if (!quote) return std::string_view::npos;  // unterminated: the parser refuses it
                    i = static_cast<size_t>(static_cast<const char*>(quote) - data);
                    size_t backslashes = 0;
                    while (data[i - 1 - backslashes] == '\\') ++backslashes;  // stops at the opening quote
                    if (backslashes % 2 == 0) break;
                }
                break;
            default: break;
        }
    }
    return std::string_view::npos;
}

// Refuses the text with the parser's own error type, so that every route
// answers a too-deep body as it answers any other text that is not JSON.
[[noreturn]] void RefuseTooDeep(size_t offset) {
    throw nlohmann::ordered_json::parse_error::create(
        101, offset + 1, "syntax error - nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
}

}  // namespace

std::string_view PrepareJsonText(std::string_view text, std::string& rewritten) {
    // Fewer bytes than the bound cannot hold that many brackets.
    if (text.size() > kMaxJsonDepth) {
        size_t too_deep = FindTooDeepBracket(text);
        if (too_deep != std::string_view::npos) RefuseTooDeep(too_deep);
    }
    if (text.find("\\v") == std::string_view::npos) return text;
    rewritten = AcceptVerticalTabEscapes(text);
    return rewritten;
}

nlohmann::ordered_json ParseJson(std::string_view text) {
    std::string rewritten;
    return nlohmann::ordered_json::parse(PrepareJsonText(text, rewritten));
}

const nlohmann::ordered_json& JsonMember(const nlohmann::ordered_json& object, std::string_view key) {
    if (!object.is_object()) return kNull;
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

std::string JsonAsText(const nlohmann::ordered_json& value) {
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
            return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(std::trunc(d)) : 0;
        }
        case nlohmann::ordered_json::value_t::string: {
            std::string text = Trim(value.get_ref<const std::string&>());
            char* end = nullptr;
            errno = 0;
            long long v = std::strtoll(text.c_str(), &end, 10);
            if (errno == 0 && end && *end == '\0' && !text.empty()) return v;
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
        case nlohmann::ordered_json::value_t::number_float: return JsonAsNumber(value) != 0;
        case nlohmann::ordered_json::value_t::string: {
            std::string text = Trim(value.get_ref<const std::string&>());
            return EqualsIgnoreCaseAscii(text, "true") || text == "1";
        }
        default: return false;
    }
}

namespace {

using Json = nlohmann::ordered_json;

void WriteScalar(JsonWriter& w, const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: w.String(value.get_ref<const std::string&>()); break;
        case Json::value_t::boolean: w.Bool(value.get<bool>()); break;
        case Json::value_t::number_integer: w.Int(value.get<int64_t>()); break;
        case Json::value_t::number_unsigned: {
            uint64_t u = value.get<uint64_t>();
            if (u <= static_cast<uint64_t>(INT64_MAX)) w.Int(static_cast<int64_t>(u));
            else w.Raw(std::to_string(u));
            break;
        }
        case Json::value_t::number_float: w.Number(value.get<double>()); break;
        default: w.Null(); break;
    }
}

// An array or object being written: the next member or element to write.
struct OpenContainer {
    Json::const_iterator next;
    Json::const_iterator end;
    bool object;
};

// Writes a scalar, or opens an array or object and leaves it on the stack.
void WriteOrOpen(JsonWriter& w, const Json& value, std::vector<OpenContainer>& open) {
    if (value.is_object()) {
        w.BeginObject();
        open.push_back({value.cbegin(), value.cend(), true});
    } else if (value.is_array()) {
        w.BeginArray();
        open.push_back({value.cbegin(), value.cend(), false});
    } else {
        WriteScalar(w, value);
    }
}

}  // namespace

void WriteJson(JsonWriter& w, const nlohmann::ordered_json& value) {
    std::vector<OpenContainer> open;
    WriteOrOpen(w, value, open);
    while (!open.empty()) {
        OpenContainer& top = open.back();
        if (top.next == top.end) {
            if (top.object) w.EndObject();
            else w.EndArray();
            open.pop_back();
            continue;
        }
        // Step past the child before writing it: opening it may move the stack.
        Json::const_iterator child = top.next++;
        if (top.object) w.Key(child.key());
        WriteOrOpen(w, *child, open);
    }
}

std::string JsonText(const nlohmann::ordered_json& value) {
    std::string out;
    JsonWriter w(out);
    WriteJson(w, value);
    return out;
}

}  // namespace zelto
