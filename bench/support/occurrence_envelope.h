// The employee app's stock occurrence as it posts it ("data" of
// "ocorrenciaproduto/incluir"): the header and N lines, each a product, its
// name, the counted and the stocked quantity: 98 bytes of JSON and 144 once
// form-encoded per line, so 152,671 lines (a store's full count) make a post
// of 22 MB, a little above the 20.7 MB of the largest seen. Shared by the
// occurrence post and the JSON reader benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelto::bench {

inline constexpr size_t kFullCountLines = 152671;

// The envelope's JSON text; `lines_name` is where the lines go (another name
// leaves the post without lines: the route parses the whole text and stores
// nothing).
inline std::string OccurrenceEnvelope(size_t lines, std::string_view lines_name = "ocorrenciaprodutoitem") {
    std::string text;
    text.reserve(lines * 100 + 512);
    text += R"({"data":{"ocorrenciaproduto":{"codigo":"BENCH","nome":"Contagem","flagfinalidade":"4",)"
            R"("empresa_id":"E1","obs":"contagem geral da loja"},")";
    text += lines_name;
    text += "\":[";
    for (size_t i = 0; i < lines; ++i) {
        const std::string n = std::to_string(100000 + i);
        if (i) text += ',';
        text += R"({"produto_id":"PR-)" + n + R"(","nome":"PRODUTO )" + n +
                R"( \u00c7","quantidade":)" + std::to_string(i % 97) + R"(.5,"quantidadeestoque":)" +
                std::to_string(i % 13) + "}";
    }
    text += "]}}";
    return text;
}

// application/x-www-form-urlencoded: letters, digits and "-_.~" as they are,
// a blank as "+", every other byte as %XX.
inline std::string FormEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace zelto::bench
