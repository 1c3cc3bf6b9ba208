#include "web/http/header_values.h"

#include "util/text.h"

namespace zelto::http {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view MediaTypeOf(std::string_view value) {
    size_t semicolon = value.find(';');
    return TrimView(value.substr(0, semicolon));
}

std::string HeaderParameter(std::string_view value, std::string_view name) {
    size_t pos = value.find(';');
    while (pos != std::string_view::npos && pos < value.size()) {
        ++pos;  // past ';'
        while (pos < value.size() && IsBlank(value[pos])) ++pos;
        size_t name_end = pos;
        while (name_end < value.size() && value[name_end] != '=' && value[name_end] != ';') ++name_end;
        std::string_view param_name = TrimView(value.substr(pos, name_end - pos));
        if (name_end >= value.size() || value[name_end] == ';') {
            pos = name_end;
            continue;
        }
        size_t v = name_end + 1;
        while (v < value.size() && IsBlank(value[v])) ++v;
        std::string param_value;
        size_t next;
        if (v < value.size() && value[v] == '"') {
            ++v;
            while (v < value.size() && value[v] != '"') {
                if (value[v] == '\\' && v + 1 < value.size()) ++v;
                param_value.push_back(value[v]);
                ++v;
            }
            next = value.find(';', v);
        } else {
            next = value.find(';', v);
            param_value.assign(TrimView(value.substr(v, next == std::string_view::npos ? value.npos : next - v)));
        }
        if (EqualsIgnoreCaseAscii(param_name, name)) return param_value;
        pos = next;
    }
    return std::string();
}

bool PercentDecodePath(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

void FormDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
}

void NormalizeToUtf8(std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (!IsValidUtf8(text)) text = Latin1ToUtf8(text);
            return;
        }
    }
}

}  // namespace zelto::http
