// File download and JSON posts over HTTP.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zelto {

// The address with "http://" in front, unless it contains "http://" or
// "https://" anywhere (case-sensitive).
std::string EnsureHttpPrefix(std::string_view address);

// A download that failed: no connection, a broken transfer or an answer
// other than 2xx. The message names the cause ("HTTP/1.1 404 Not Found").
class DownloadError : public std::runtime_error {
public:
    DownloadError(const std::string& message, long status = 0) : std::runtime_error(message), status_(status) {}
    long Status() const { return status_; }  // 0 when no answer came

private:
    long status_;
};

// GETs the address (after EnsureHttpPrefix) and saves the body at `path`. The
// whole body is read first; only then is an existing file at `path` replaced,
// so a failed download leaves it untouched. Redirects are not followed.
// Throws DownloadError on failure, std::system_error when the file cannot be
// written.
void DownloadFile(std::string_view address, const std::string& path);

// POSTs `body` (its bytes as given) to the URL with the content type
// "application/json", with the time-outs of DownloadFile, and returns the
// response body, a line break added when its last line has none. Throws
// DownloadError "ERRO HTTP" when no answer came and "ERRO HTTP <status>" for a
// status of 300 or above (redirects are not followed).
std::string HttpPostJson(std::string_view url, std::string_view body);

}  // namespace zelto
