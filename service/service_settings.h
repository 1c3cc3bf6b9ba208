// The settings of section WEBSERVER of Config.ini that the service host reads.
// A missing file, section or key gives the default; the file is read again at
// every call (data/session/config_ini.h reads it).
#pragma once

#include <string>

namespace zelto {

inline constexpr const char* kDefaultServiceName = "ZeltoWebServer";
inline constexpr int kDefaultPort = 8999;
inline constexpr const char* kDisplayNamePrefix = "Zelto - ";

// A whole number in decimal (sign allowed) or hexadecimal ("$1F", "0x1F");
// anything else, or a number beyond 32 bits, gives the default.
int ReadIniInteger(const std::string& path, const std::string& section, const std::string& key,
                   int default_value);

struct ServiceNames {
    std::string service_name;     // SERVICENAME, default "ZeltoWebServer"
    std::string web_server_name;  // NOMEWEBSERVER, default empty

    // The name the service goes by: NOMEWEBSERVER when it is not empty.
    std::string Effective() const { return web_server_name.empty() ? service_name : web_server_name; }
};

// SERVICENAME and NOMEWEBSERVER of the Config.ini in `folder` (ending with "/").
ServiceNames ReadServiceNames(const std::string& folder);

}  // namespace zelto
