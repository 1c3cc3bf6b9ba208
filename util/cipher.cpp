/*
 * Turns UTF-8 text into 16-bit character codes for two uses: an MD5 digest taken over one byte per
 * code, and a cipher that combines each code with a repeating key and then writes the codes back
 * as UTF-8. ToCodeUnits and FromCodeUnits undo each other on each other's output, including the
 * 3-byte form of a lone surrogate, so XorCipherText applied twice with the same key gives back its
 * input.
 */
#include "util/cipher.h"

#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

#include "util/text.h"

namespace zelto {

namespace {

// UTF-8 to 16-bit codes. Besides well-formed UTF-8 this reads the 3-byte form
// of a lone surrogate (which XorCipherText itself writes); any other invalid
// byte reads as U+FFFD.
std::u16string ToCodeUnits(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        auto b0 = static_cast<unsigned char>(text[pos]);
        // 0xED followed by a byte from 0xA0 to 0xBF is the 3-byte form of a code from 0xD800 to
        // 0xDFFF. It is taken here, before NextCodePoint, so the code survives as itself: ED A0 80
        // reads as 0xD800.
        if (b0 == 0xED && pos + 2 < text.size()) {
            auto b1 = static_cast<unsigned char>(text[pos + 1]);
            auto b2 = static_cast<unsigned char>(text[pos + 2]);
            if (b1 >= 0xA0 && b1 <= 0xBF && (b2 & 0xC0) == 0x80) {
                out.push_back(static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
                pos += 3;
                continue;
            }
        }
        char32_t c = NextCodePoint(text, pos);
        // A character above the 16-bit range splits into a high and a low surrogate. For U+1F600,
        // c becomes 0xF600, which gives 0xD83D and then 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// 16-bit codes to UTF-8; pairs become one character, a lone surrogate keeps its 3-byte form.
std::string FromCodeUnits(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace

std::string Md5Hex(std::string_view text, bool lower) {
    std::u16string units = ToCodeUnits(text);
    std::string bytes;
    bytes.reserve(units.size());
    for (char16_t u : units) bytes.push_back(u > 127 ? '?' : static_cast<char>(u));

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The context is freed on every path, including the throw below.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
        throw std::runtime_error("MD5 digest failed");

    const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size * 2);
    // Each digest byte becomes two digits, high half first, so MD5's 16 bytes give 32 characters.
    for (unsigned int i = 0; i < size; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

std::string XorCipherText(std::string_view text, std::string_view key) {
    std::u16string key_units = ToCodeUnits(key);
    if (key_units.empty()) throw std::invalid_argument("XorCipherText: empty key");
    std::u16string units = ToCodeUnits(text);
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t k = key_units[i % key_units.size()];
        if (units[i] != k) units[i] = static_cast<char16_t>(units[i] ^ k);
    }
    return FromCodeUnits(units);
}

}  // namespace zelto
