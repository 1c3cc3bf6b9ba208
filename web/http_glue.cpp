/*
 * Implements the glue as thin forwards to the platform's request, response, session, media-type
 * and file-serving calls. Most are a single call; the text setter first drops a stream or file set
 * before.
 */
#include "web/http_glue.h"

#include <stdexcept>

#include "web/http/file_serving.h"
#include "web/http/media_types.h"
#include "web/http/request.h"
#include "web/http/response.h"
#include "web/http/server.h"
#include "web/http/session_store.h"
#include "web/multipart_decoder.h"

namespace zelto::web {

std::string_view RequestMethod(const Request& request) { return request.method(); }
std::string_view RequestPath(const Request& request) { return request.path(); }
std::string_view RequestHeader(const Request& request, std::string_view name) { return request.header(name); }
std::string_view RequestContentType(const Request& request) { return request.content_type(); }
std::string_view RequestAccept(const Request& request) { return request.accept(); }

void AddRequestParameter(Request& request, std::string_view name, std::string_view value) {
    // Both views are copied into strings before they are added.
    request.params().Add(std::string(name), std::string(value));
}

std::unique_ptr<ByteSource> RequestBodySource(Request& request) {
    // The source is built over the body the request holds, so it should not outlive the request.
    return std::make_unique<StringViewSource>(request.body());
}

int ResponseStatus(const Response& response) { return response.status(); }
void SetResponseStatus(Response& response, int status) { response.set_status(status); }
// Copies the platform's phrase into a string the caller owns.
std::string ReasonPhrase(int status) { return std::string(http::ReasonPhrase(status)); }
void SetResponseContentText(Response& response, std::string text) {
    // The text replaces a stream or a file set before.
    if (response.content_stream() || response.content_file() >= 0) response.SetContentStream(nullptr);
    response.set_content(std::move(text));
}
void SetResponseContentType(Response& response, std::string_view content_type) {
    response.set_content_type(content_type);
}
void AppendResponseHeader(Response& response, std::string_view name, std::string_view value) {
    response.AddHeader(name, value);
}
void AppendFixedResponseHeaders(Response& response, const FixedResponseHeaders& headers) {
    response.AddHeaders(headers);
}
bool ResponseHeaderWritten(const Response& response) { return response.header_written(); }
bool ResponseIsHtml(const Response& response) {
    // Only the media type is compared, so a type such as "text/html; charset=utf-8" also counts as
    // a page.
    return response.content_type().empty() || MediaTypeOf(response.content_type()) == "text/html";
}

void WriteHeaderAndClose(Response& response) {
    // The close flag is set before the header is written, so it is in effect when the header goes
    // out.
    response.set_close_connection(true);
    response.WriteHeader();
}

std::string ConnectorName(const TServerContext& context) {
    return context.local_address() + ":" + std::to_string(context.local_port());
}

// The context goes unused, and whether a session was made is not passed back.
void EnsureSession(TServerContext&, Request& request, Response& response) { http::StartSession(request, response); }

std::string MediaTypeOfFile(std::string_view file_name) { return std::string(http::MediaTypeForFile(file_name)); }

void ServeFileNow(TServerContext&, Request& request, Response& response, int fd, std::string_view file_name,
                  const struct stat& info) {
    // The context goes unused: the platform routine works from the request and response.
    http::ServeOpenFile(request, response, fd, file_name, info);
}

void SetResponseContentFile(Response& response, FileDescriptor file) {
    // An empty descriptor raises an error rather than becoming content; otherwise the response
    // takes ownership of it.
    if (!file) throw std::runtime_error("Cannot read the file");
    response.SetContentFile(std::move(file));
}

}  // namespace zelto::web
