// MD5 digests for login checks and the character cipher of the stored
// database password.
#pragma once

#include <string>
#include <string_view>

namespace zelto {

// MD5 of the text taken as 7-bit ASCII, one byte per 16-bit character code,
// every character above 127 becoming "?"; 32 hexadecimal digits, capitals
// unless `lower` is set (the logins compare the small-letter form).
std::string Md5Hex(std::string_view text, bool lower = false);

// Symmetric cipher on 16-bit character codes: each code of the text is
// combined by exclusive or with the key's code at the same position (the key
// cycled from its start), except where the two are equal, which stays. The
// same call decodes what it encoded. Text and result are UTF-8; a code that
// comes out as half of a surrogate pair is carried in the 3-byte form so the
// round trip stays exact. Throws std::invalid_argument for an empty key.
std::string XorCipherText(std::string_view text, std::string_view key);

}  // namespace zelto
