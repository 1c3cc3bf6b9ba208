// One HTTP answer as handlers build it. The server sends it after the handler
// returns; a handler may also hand its header over early (WriteHeader), as the
// file-serving routine does. Either way nothing here waits for the client:
// the bytes are queued and go out once the handler returns (connection.h:
// sent by the worker when the socket takes them at once, else written by the
// connection's I/O thread as the client reads).
//
// Content type and character set on the wire:
//  - setting a content type of the "text/" family without a charset parameter
//    sets the character set "ISO-8859-1" (until the handler sets another);
//    a charset parameter in the type given moves into the character set;
//  - an answer with content but without a content type goes out as "text/html"
//    with the character set, "text/html; charset=ISO-8859-1" when none was set;
//  - the content text (UTF-8 here) is encoded in the character set sent:
//    ISO-8859-1 answers carry Latin-1 bytes ("?" for what Latin-1 cannot hold),
//    "utf-8" (or no character set on a non-text type) carries UTF-8.
#pragma once

#include <cstdint>
#include <ctime>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/file_descriptor.h"
#include "web/http/fixed_headers.h"

namespace zelto::http {

struct Cookie {
    std::string name;
    std::string value;
    std::string path;  // "Path" attribute; left out when empty
    bool http_only = false;  // "HttpOnly": out of reach of a page's scripts
};

// Where a response goes when its header is written before the handler returns.
// The connection implements it by queueing the bytes (the handler never waits
// for the client: they go out after it returns); a response without one
// only records the state.
class ResponseSink {
public:
    virtual ~ResponseSink() = default;
    // Queues the status line and headers (and, when the response has no explicit
    // content length, its whole content). Throws when out of memory.
    virtual void SendHead(class Response& response) = 0;
    // Queues body bytes after the head.
    virtual void SendBody(std::string_view bytes) = 0;
    // Queues `size` bytes of an open file from its start (the caller keeps
    // the descriptor: the file is sent from a duplicate of it).
    virtual void SendFile(int fd, uint64_t size) = 0;
    // Writes the head (with the response's explicit content length) and then
    // `size` bytes of an open file from its start, in as few writes as it can.
    virtual void SendHeadAndFile(class Response& response, int fd, uint64_t size) = 0;
};

class Response {
public:
    static constexpr int kNotAnswered = -1;

    Response();
    ~Response();
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;

    // --- Status ---------------------------------------------------------------
    int status() const { return status_; }
    void set_status(int status) { status_ = status; }
    // The reason phrase set, or the standard one of the status.
    std::string_view reason() const;
    void set_reason(std::string reason) { reason_ = std::move(reason); }

    // --- Content --------------------------------------------------------------
    // The content text, UTF-8.
    const std::string& content() const { return content_; }
    std::string& mutable_content() { return content_; }
    void set_content(std::string text) { content_ = std::move(text); }
    // A content stream the response owns and frees after sending; it replaces
    // the content text. Its bytes go out as they are.
    void SetContentStream(std::unique_ptr<std::istream> stream);
    std::istream* content_stream() const { return content_stream_.get(); }
    // The server's side: takes the stream over to send it.
    std::unique_ptr<std::istream> TakeContentStream() { return std::move(content_stream_); }
    // An open regular file, read from its start, as the content: the server
    // sends it from the descriptor (never loading it) and closes it when done.
    // It replaces the content text and a stream set before.
    void SetContentFile(FileDescriptor file);
    int content_file() const { return content_file_.get(); }
    FileDescriptor TakeContentFile() { return std::move(content_file_); }
    bool has_content() const { return !content_.empty() || content_stream_ != nullptr || content_file_; }

    // --- Content type and character set --------------------------------------
    const std::string& content_type() const { return content_type_; }
    void set_content_type(std::string_view type);
    const std::string& char_set() const { return char_set_; }
    void set_char_set(std::string_view char_set) { char_set_.assign(char_set); }
    // The "Content-Type" value sent for this answer (empty: no such header).
    std::string WireContentType() const;
    // Appends that value to `out`; false (nothing appended) when there is none.
    bool AppendWireContentType(std::string& out) const;
    // The content text encoded in the character set sent.
    std::string EncodedContent() const;
    // Appends the encoded content text to `out` (no allocation when it fits).
    void AppendEncodedContent(std::string& out) const;
    // True when the content text goes out byte for byte as UTF-8.
    bool ContentIsSentAsIs() const;

    // --- Headers --------------------------------------------------------------
    // Fixed headers, written in this order after "Content-Type":
    // "Last-Modified", "Content-Length", "Content-Disposition", "Location".
    void set_last_modified(std::time_t when) { last_modified_ = when; }
    std::optional<std::time_t> last_modified() const { return last_modified_; }
    // An explicit content length: the handler then writes the body itself after
    // WriteHeader (WriteBody/WriteFile), exactly that many bytes.
    void set_content_length(uint64_t length) { content_length_ = length; }
    std::optional<uint64_t> content_length() const { return content_length_; }
    void set_content_disposition(std::string value) { content_disposition_ = std::move(value); }
    const std::string& content_disposition() const { return content_disposition_; }
    // Status 302 and "Location".
    void Redirect(std::string url);
    const std::string& location() const { return location_; }

    // Custom headers, sent in the order added after the fixed ones. Never merged:
    // the same name added twice goes out twice. They are kept as their wire
    // lines (CR, LF and NUL blanked), in a text that keeps its room from one
    // answer of the connection to the next.
    void AddHeader(std::string_view name, std::string_view value);
    // Headers the program fixes, their lines copied as they were built
    // (fixed_headers.h).
    void AddHeaders(const FixedHeaders& headers);
    // "Name: value\r\n" of every custom header, in the order added.
    std::string_view custom_header_lines() const { return custom_header_lines_; }
    // The value of the first custom header of that name (ASCII case ignored) as it goes on the
    // wire, empty when none.
    std::string_view custom_header(std::string_view name) const;

    // Cookies, each sent as one "Set-Cookie" line after the custom headers.
    void AddCookie(Cookie cookie) { cookies_.push_back(std::move(cookie)); }
    const std::vector<Cookie>& cookies() const { return cookies_; }

    // Close the connection after this answer.
    void set_close_connection(bool close) { close_connection_ = close; }
    bool close_connection() const { return close_connection_; }

    // --- Writing before the handler returns ----------------------------------
    // Queues the status line and headers at once; without an explicit content
    // length the current content goes with them and the answer is complete.
    // Nothing set afterwards (headers, content) reaches the client. A second call
    // does nothing.
    void WriteHeader();
    bool header_written() const { return header_written_; }
    // Body bytes after WriteHeader with an explicit content length. They are
    // held until the client reads them, so what is written this way is
    // bounded: bytes past the announced length, without one, or past
    // kMostHeldBody in all throw std::length_error and nothing of them is
    // queued (the connection then closes; a larger body goes as a file or a
    // stream, which are read as the client takes them).
    static constexpr uint64_t kMostHeldBody = 64ull << 20;
    void WriteBody(std::string_view bytes);
    // `size` bytes of an open file after WriteHeader with an explicit content length.
    void WriteFile(int fd, uint64_t size);
    // Sets the content length to `size` and writes header and file at once.
    void WriteHeaderAndFile(int fd, uint64_t size);
    // Bytes of body written through WriteBody/WriteFile so far.
    uint64_t body_bytes_written() const { return body_bytes_written_; }

    // --- The server's side ---------------------------------------------------
    void set_sink(ResponseSink* sink) { sink_ = sink; }
    // Clears everything for the next request, keeping buffers. Status 200.
    void Reset();
    // Marks the header written without writing (the server, after it sent it).
    void MarkHeaderWritten() { header_written_ = true; }

private:
    int status_ = 200;
    std::string reason_;
    std::string content_;
    std::unique_ptr<std::istream> content_stream_;
    FileDescriptor content_file_;
    std::string content_type_;
    std::string char_set_;
    std::optional<std::time_t> last_modified_;
    std::optional<uint64_t> content_length_;
    std::string content_disposition_;
    std::string location_;
    std::string custom_header_lines_;
    std::vector<HeaderSpan> custom_header_spans_;  // in custom_header_lines_
    std::vector<Cookie> cookies_;
    bool close_connection_ = false;
    bool header_written_ = false;
    uint64_t body_bytes_written_ = 0;
    uint64_t held_body_bytes_ = 0;  // of body_bytes_written_, those written by WriteBody
    ResponseSink* sink_ = nullptr;
};

// The standard reason phrase of a status ("Not Found", "Method not allowed"),
// "Unknown" for codes outside the table.
std::string_view ReasonPhrase(int status);

}  // namespace zelto::http
