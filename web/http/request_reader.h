// Reads one request at a time from the bytes of a connection, without doing any
// I/O itself: the connection (or a test) offers the bytes it has, the reader
// consumes what it can and says what it needs next.
//
// Contract: the caller keeps the bytes not consumed yet and offers them again,
// followed by new ones, on the next call; the header, a chunk line and the
// last chunk with its trailers must therefore stay contiguous until complete.
//
// What a chunked body carries besides its data counts against the header
// limits, so that no piece the caller must hold whole outgrows max_header_bytes
// (give or take its line ends) and the client hears 431 instead of a dropped
// connection:
//  - each chunk line, size and extensions, is at most max_header_bytes long
//    (before its CR LF), like the request line;
//  - the extensions of all of a body's chunks together (the bytes between each
//    size and its line end) are at most max_header_bytes;
//  - trailer lines count as header lines: their number is added to the header's
//    lines (max_header_lines), their bytes, line ends included, to the header's
//    bytes through its blank line (max_header_bytes);
//  - the last chunk's line and the trailers after it, through the blank line
//    that ends them, are at most max_header_bytes, since they are parsed as
//    one piece.
// A chunk line or trailer that breaks the grammar (or a folded trailer line) is
// answered 400; the size limits are judged first, so the answer does not
// depend on how the bytes were cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "web/http/body_budget.h"

namespace zelto::http {

class Request;
struct ServerSettings;

class RequestReader {
public:
    enum class State {
        kNeedMore,  // offer more bytes
        kDone,      // the request is complete; its bytes are consumed
        kFailed,    // refused: answer failure_status() and close the connection
    };

    // `budget` (optional) is shared by the readers of one server: a body that
    // would take it past its limit is refused with 503.
    explicit RequestReader(const ServerSettings& settings, BodyBudget* budget = nullptr);
    ~RequestReader();
    RequestReader(const RequestReader&) = delete;
    RequestReader& operator=(const RequestReader&) = delete;

    // Starts reading a new request into `request` (which it resets).
    void Begin(Request& request);
    // Offers bytes; `consumed` receives how many of them are used up.
    State Offer(std::string_view bytes, size_t& consumed);
    // The handler is done with the request: frees its body and gives the body's
    // share of the budget back (Begin and the destructor do the same).
    void ReleaseBody();

    // True once some byte of this request (other than blank lines before it) arrived.
    bool started() const { return started_; }
    // True once the header is complete and accepted.
    bool header_done() const { return header_done_; }
    // True when the header asks for "100 Continue" before the body is sent.
    bool expects_continue() const { return expects_continue_; }
    // Whether the client keeps the connection after this request (valid after the header).
    bool keep_alive() const { return keep_alive_; }
    // The status to answer after kFailed (400, 413, 414, 431, 501, 503, 505);
    // 431 also for chunk extensions and trailers past the header limits.
    int failure_status() const { return failure_status_; }

private:
    class Parser;
    struct ParserSlot;  // holds the parser of the current request, constructed in place
    State ScanHeader(std::string_view bytes, size_t& consumed);
    State ScanChunkLine(std::string_view bytes, size_t& piece);
    State ScanTrailers(std::string_view bytes, size_t& piece);
    State Fail(int status);

    const ServerSettings& settings_;
    Request* request_ = nullptr;
    BodyShare body_share_;
    std::unique_ptr<ParserSlot> slot_;  // allocated once per reader
    Parser* parser_ = nullptr;
    size_t scan_offset_ = 0;   // header bytes already checked line by line; its size once complete
    size_t header_lines_ = 0;  // lines checked, request line included
    uint64_t extension_bytes_ = 0;  // chunk extensions of the body handed to the parser so far
    // The last chunk's piece while its trailers arrive: where the first line not
    // yet complete starts (0 while the last chunk's own line is incomplete), and
    // what the complete lines hold.
    size_t trailer_scan_ = 0;
    size_t trailer_piece_bytes_ = 0;  // from the last chunk's size on
    size_t trailer_lines_ = 0;
    size_t trailer_bytes_ = 0;
    bool started_ = false;
    bool header_seen_ = false;  // the blank line that ends the header was found
    bool header_done_ = false;
    bool expects_continue_ = false;
    bool keep_alive_ = true;
    int failure_status_ = 0;
};

// Offers `bytes` as RequestReader::Offer does, and offers the rest again while
// what was used is blank lines before a request (consumed on their own).
// `consumed` receives how many bytes were used in all.
RequestReader::State OfferPastBlankLines(RequestReader& reader, std::string_view bytes, size_t& consumed);

// Reads one whole request from `bytes` (tests and the fuzzer). Returns the state
// reached; `consumed` says how many bytes belonged to the request.
RequestReader::State ReadWholeRequest(const ServerSettings& settings, std::string_view bytes, Request& request,
                                      size_t& consumed, int* failure_status = nullptr);

}  // namespace zelto::http
