/*
 * Runs blocking libcurl transfers, one easy handle per call, for a file download and a JSON post.
 * Both calls initialize the library once, share the transfer settings, collect the body and the
 * last status line through the callbacks, then judge the result by curl's code and the HTTP
 * status; a download reaches the disk only through a temporary file renamed into place.
 */
#include "util/download.h"

#include <cerrno>
#include <curl/curl.h>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "util/text.h"

namespace zelto {

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once makes concurrent first calls wait for one
    // initialization.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // Returning fewer bytes than handed over would make libcurl abort the transfer.
    return size * count;
}

// Keeps the last status line ("HTTP/1.1 404 Not Found") for the failure message.
size_t KeepStatusLine(char* data, size_t size, size_t count, void* user) {
    std::string_view line(data, size * count);
    // Called once per header line, so after an interim answer such as 100 Continue the final
    // status line overwrites it.
    if (line.substr(0, 5) == "HTTP/") *static_cast<std::string*>(user) = Trim(line);
    return size * count;
}

// The transfer settings every request shares: http and https only, no
// redirects, and time-outs for a server that does not answer or stops sending.
void SetUpTransfer(CURL* h, const std::string& url, std::string& body, std::string& status_line, char* error) {
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, as a multi-threaded process needs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops sending for a minute counts as a failed transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, KeepStatusLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &status_line);
    // body, status_line and error are held by pointer and must outlive curl_easy_perform; both
    // callers keep them on their stack until then.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
}

// Writes the bytes into a new file beside `path` and renames it over `path`:
// readers see the old file or the new one, never a part.
void ReplaceFile(const std::string& path, const std::string& bytes) {
    std::string temp = path + ".download-XXXXXX";
    // mkstemp fills in the Xs in place, so temp then names the created file, in the same folder so
    // the rename stays on one file system.
    int fd = mkstemp(temp.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + temp);
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only; this gives it the usual 0644. Only the
    // first error is kept.
    if (::fchmod(fd, 0644) != 0 && err == 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        throw std::system_error(err, std::generic_category(), "cannot write " + path);
    }
}

}  // namespace

std::string EnsureHttpPrefix(std::string_view address) {
    if (address.find("http://") != std::string_view::npos || address.find("https://") != std::string_view::npos)
        return std::string(address);
    return "http://" + std::string(address);
}

void DownloadFile(std::string_view address, const std::string& path) {
    InitCurlOnce();
    std::string url = EnsureHttpPrefix(address);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw DownloadError("cannot start an HTTP client");

    std::string body, status_line;
    char error[CURL_ERROR_SIZE] = {0};
    CURL* h = curl.get();
    SetUpTransfer(h, url, body, status_line, error);

    CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK)
        throw DownloadError(std::string("download of ") + url + " failed: " + (error[0] ? error : curl_easy_strerror(rc)));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw DownloadError(status_line.empty() ? "HTTP status " + std::to_string(status) : status_line, status);

    // Reached only after a complete 2xx answer; write failures surface as std::system_error.
    ReplaceFile(path, body);
}

std::string HttpPostJson(std::string_view url, std::string_view body) {
    InitCurlOnce();
    const std::string address(url);
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw DownloadError("ERRO HTTP");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Content-Type: application/json"), curl_slist_free_all);
    if (!headers) throw DownloadError("ERRO HTTP");

    std::string answer, status_line;
    char error[CURL_ERROR_SIZE] = {0};
    CURL* h = curl.get();
    SetUpTransfer(h, address, answer, status_line, error);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy POSTFIELDS, so body must stay valid through curl_easy_perform, as it
    // does here; the explicit size lets a string_view without a terminating zero be sent whole.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));

    if (curl_easy_perform(h) != CURLE_OK) throw DownloadError("ERRO HTTP");
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300) throw DownloadError("ERRO HTTP " + std::to_string(status), status);
    if (!answer.empty() && answer.back() != '\n') answer += '\n';
    return answer;
}

}  // namespace zelto
