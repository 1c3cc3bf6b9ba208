/*
 * Parses integer settings from Config.ini and reads the two service-name keys of WEBSERVER. Every
 * value comes through ReadIniString with an empty default, so a missing key arrives as the empty
 * string and gives the caller's default.
 */
#include "service/service_settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "data/session/config_ini.h"

namespace zelto {

int ReadIniInteger(const std::string& path, const std::string& section, const std::string& key,
                   int default_value) {
    std::string text = ReadIniString(path, section, key, "");
    if (text.empty()) return default_value;
    std::string digits = text;
    bool negative = false;
    // The sign is taken off before the base prefix, so "-$1F" gives -31, while "$-1F" fails the
    // digit check and gives the default.
    if (digits[0] == '-' || digits[0] == '+') {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    int base = 10;
    if (digits.starts_with("$")) {
        base = 16;
        digits.erase(0, 1);
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.erase(0, 2);
    }
    if (digits.empty()) return default_value;
    for (char c : digits) {
        bool ok = (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!ok) return default_value;
    }
    errno = 0;
    long long value = std::strtoll(digits.c_str(), nullptr, base);
    // errno catches overflow beyond long long, and the range check below catches the rest.
    // "0x80000000" (2147483648) gives the default, but "-2147483648" is negated to INT_MIN and
    // fits.
    if (errno != 0) return default_value;
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return default_value;
    return static_cast<int>(value);
}

ServiceNames ReadServiceNames(const std::string& folder) {
    std::string ini = folder + "Config.ini";
    ServiceNames names;
    names.service_name = ReadIniString(ini, "WEBSERVER", "SERVICENAME", kDefaultServiceName);
    names.web_server_name = ReadIniString(ini, "WEBSERVER", "NOMEWEBSERVER", "");
    return names;
}

}  // namespace zelto
