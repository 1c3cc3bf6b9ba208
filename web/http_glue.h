// What the framework needs of the HTTP platform's request, response and
// connection objects, in one place. The framework's classes speak to the
// platform only through these functions.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "util/file_descriptor.h"
#include "web/http_types.h"

namespace zelto::web {

class ByteSource;

// Status of a response that no handler has answered yet.
inline constexpr int kNotAnswered = -1;

std::string_view RequestMethod(const Request& request);
// The path, percent-decoded, without the query string.
std::string_view RequestPath(const Request& request);
// A request header's value (first of that name, without regard to case); empty when absent.
std::string_view RequestHeader(const Request& request, std::string_view name);
std::string_view RequestContentType(const Request& request);
std::string_view RequestAccept(const Request& request);
// Appends a "name=value" line to the request's parameters.
void AddRequestParameter(Request& request, std::string_view name, std::string_view value);
// The request body, from its first byte.
std::unique_ptr<ByteSource> RequestBodySource(Request& request);

int ResponseStatus(const Response& response);
void SetResponseStatus(Response& response, int status);
// The platform's reason phrase of a status ("Method not allowed" for 405).
std::string ReasonPhrase(int status);
// The content text; it replaces a content stream set before.
void SetResponseContentText(Response& response, std::string text);
void SetResponseContentType(Response& response, std::string_view content_type);
void AppendResponseHeader(Response& response, std::string_view name, std::string_view value);
// Headers the program fixes (made once, see web/http/fixed_headers.h), in their order.
void AppendFixedResponseHeaders(Response& response, const FixedResponseHeaders& headers);
// Has the response's header already gone to the client?
bool ResponseHeaderWritten(const Response& response);
// Would a browser take the answer for a page: a "text/html" type, or none
// declared (the platform then sends its default, "text/html")?
bool ResponseIsHtml(const Response& response);
// Asks for the connection to be closed after this answer and writes the
// header to the client at once.
void WriteHeaderAndClose(Response& response);

// The connection's local address + ":" + port.
std::string ConnectorName(const TServerContext& context);
// The session step of a context with automatic sessions: starts a session
// (and sets its cookie) when the request belongs to none.
void EnsureSession(TServerContext& context, Request& request, Response& response);

// Static files: the platform's media type of a file name's extension.
std::string MediaTypeOfFile(std::string_view file_name);
// Serves a regular file open for reading (the caller keeps the descriptor;
// `info` is its status) through the platform's file-serving routine (304
// within 2 seconds of If-Modified-Since; otherwise header and file at once).
// `file_name` is the name the client is offered.
void ServeFileNow(TServerContext& context, Request& request, Response& response, int fd,
                  std::string_view file_name, const struct stat& info);
// Makes a file open for reading the response's content, sent from its
// descriptor after the handler chain; the response closes it when done.
void SetResponseContentFile(Response& response, FileDescriptor file);

}  // namespace zelto::web
