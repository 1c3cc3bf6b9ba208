#include "web/http/request_reader.h"

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "util/text.h"
#include "web/http/request.h"
#include "web/http/server_settings.h"

namespace zelto::http {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

namespace {

// One line of a chunked body as far as it has arrived. `text` is its length
// before the line end; for a line still incomplete it is what the whole line
// will at least hold (a CR at the end of what arrived may begin the line end).
struct LineSoFar {
    size_t text = 0;
    size_t end = 0;  // just past the LF, once complete
    bool complete = false;
    bool crlf = false;  // complete and ended by CR LF
};

LineSoFar MeasureLine(std::string_view bytes, size_t from) {
    LineSoFar line;
    size_t newline = bytes.find('\n', from);
    if (newline == std::string_view::npos) {
        line.text = bytes.size() - from;
        if (line.text > 0 && bytes.back() == '\r') --line.text;
        return line;
    }
    line.complete = true;
    line.end = newline + 1;
    line.crlf = newline > from && bytes[newline - 1] == '\r';
    line.text = newline - from - (line.crlf ? 1 : 0);
    return line;
}

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 19) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

// The grammar of request line, fields and chunked bodies is the parser's; what
// it lets through but a front proxy would read differently (the framing of the
// body, duplicate "Host") is refused here.
class RequestReader::Parser : public bhttp::basic_parser<true> {
public:
    Parser(const ServerSettings& settings, Request& request, BodyShare& share)
        : settings_(settings), request_(request), share_(share) {
        header_limit(static_cast<std::uint32_t>(settings.max_header_bytes + 4));
        body_limit(settings.max_body_bytes);
        eager(true);
    }

    int status = 0;  // the answer for a refusal made here; 0 = none
    bool expects_continue = false;
    // Where a chunked body stands: the data of the current chunk still to come,
    // and whether a chunk's data went before (its CR LF opens the next line).
    uint64_t chunk_left = 0;
    bool after_chunk_data = false;

private:
    void Refuse(int answer, beast::error_code& ec) {
        if (status == 0) status = answer;
        ec = bhttp::error::bad_value;
    }

    void on_request_impl(bhttp::verb, beast::string_view method, beast::string_view target, int version,
                         beast::error_code& ec) override {
        version_ = version;
        if (version != 10 && version != 11) return Refuse(505, ec);
        if (!request_.SetStartLine(std::string_view(method.data(), method.size()),
                                   std::string_view(target.data(), target.size()), version)) {
            return Refuse(400, ec);
        }
    }

    void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}

    void on_field_impl(bhttp::field field, beast::string_view name_text, beast::string_view value_text,
                       beast::error_code& ec) override {
        // Trailer fields are read (and counted against the limits) but never
        // merged into the request's headers: a field sent after the body must
        // not stand in for one the header lacked.
        if (header_seen_) return;
        std::string_view name(name_text.data(), name_text.size());
        std::string_view value(value_text.data(), value_text.size());
        switch (field) {
            case bhttp::field::host:
                if (++host_count_ > 1) return Refuse(400, ec);
                break;
            case bhttp::field::content_length: {
                // One plain number only: lists and repeats are how requests get smuggled.
                std::string_view digits = TrimView(value);
                if (has_content_length_ || !AllDigits(digits)) return Refuse(400, ec);
                has_content_length_ = true;
                std::from_chars(digits.data(), digits.data() + digits.size(), content_length_);
                break;
            }
            case bhttp::field::transfer_encoding: {
                if (has_transfer_encoding_) return Refuse(400, ec);
                has_transfer_encoding_ = true;
                // Only "chunked" alone is understood; "chunked" anywhere but last is malformed.
                bool chunked_last = false, other = false, empty = true;
                std::string_view rest = value;
                while (!rest.empty() || empty) {
                    size_t comma = rest.find(',');
                    std::string_view coding = TrimView(rest.substr(0, comma));
                    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
                    if (coding.empty()) return Refuse(400, ec);
                    empty = false;
                    if (chunked_last) return Refuse(400, ec);  // a coding after "chunked"
                    if (EqualsIgnoreCaseAscii(coding, "chunked")) {
                        chunked_last = true;
                    } else {
                        other = true;
                    }
                }
                if (other) return Refuse(501, ec);
                break;
            }
            case bhttp::field::expect:
                if (EqualsIgnoreCaseAscii(TrimView(value), "100-continue")) expects_continue = true;
                break;
            default:
                break;
        }
        request_.AddHeader(name, value);
    }

    // A body counts against the server's budget as its bytes arrive, never by
    // the length its header announces: clients that announce large bodies and
    // send them slowly must not crowd out the small ones. Only a length that
    // could never fit is refused at once.
    void on_header_impl(beast::error_code& ec) override {
        header_seen_ = true;
        if (version_ == 11 && host_count_ == 0) return Refuse(400, ec);
        if (has_transfer_encoding_ && (has_content_length_ || version_ == 10)) return Refuse(400, ec);
        if (content_length_ > 0 && !share_.CouldEverHold(content_length_)) return Refuse(503, ec);
    }

    void on_body_init_impl(boost::optional<std::uint64_t> const& content_length, beast::error_code& ec) override {
        if (content_length && *content_length > settings_.max_body_bytes) return Refuse(413, ec);
    }

    std::size_t on_body_impl(beast::string_view body, beast::error_code& ec) override {
        if (!MakeRoom(body.size(), content_length_)) {
            Refuse(503, ec);
            return 0;
        }
        request_.mutable_body().append(body.data(), body.size());
        return body.size();
    }

    void on_chunk_header_impl(std::uint64_t size, beast::string_view, beast::error_code& ec) override {
        const std::string& body = request_.body();
        if (size > settings_.max_body_bytes - std::min<uint64_t>(settings_.max_body_bytes, body.size())) {
            return Refuse(413, ec);
        }
        if (size > 0) {
            chunk_left = size;
            after_chunk_data = true;
        }
    }

    std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, beast::error_code& ec) override {
        if (!MakeRoom(body.size(), request_.body().size() + chunk_left)) {
            Refuse(503, ec);
            return 0;
        }
        request_.mutable_body().append(body.data(), body.size());
        chunk_left -= body.size();
        return body.size();
    }

    // Makes room for `more` bytes behind the body, which ends at `bound` at
    // most, and counts the room against the budget. The room grows with the
    // bytes that arrive (at first the whole of a small body, then doubling up
    // to the bound), and while a larger buffer takes over from the old one
    // both are held: the old one counts too for that moment.
    bool MakeRoom(size_t more, uint64_t bound) {
        std::string& body = request_.mutable_body();
        uint64_t needed = body.size() + more;
        if (needed <= room_) return true;
        uint64_t room = std::max({needed, room_ * 2, kFirstRoom});
        room = std::min(room, std::max(bound, needed));
        if (!share_.Grow(room)) return false;
        body.reserve(static_cast<size_t>(room));
        share_.Shrink(room_);
        room_ = room;
        return true;
    }

    void on_finish_impl(beast::error_code&) override {}

    const ServerSettings& settings_;
    Request& request_;
    BodyShare& share_;
    int version_ = 11;
    int host_count_ = 0;
    bool header_seen_ = false;  // the fields after it are trailers
    bool has_content_length_ = false;
    uint64_t content_length_ = 0;  // as the header gives it
    // A body's first room: a small body is held whole from its first byte.
    static constexpr uint64_t kFirstRoom = 64 * 1024;
    uint64_t room_ = 0;  // counted against the budget for the body's buffer
    bool has_transfer_encoding_ = false;
};

struct RequestReader::ParserSlot {
    std::optional<Parser> parser;
};

RequestReader::RequestReader(const ServerSettings& settings, BodyBudget* budget)
    : settings_(settings), body_share_(budget), slot_(std::make_unique<ParserSlot>()) {}
RequestReader::~RequestReader() = default;

void RequestReader::ReleaseBody() {
    if (request_ != nullptr) request_->ReleaseBody();
    body_share_.Release();
}

void RequestReader::Begin(Request& request) {
    body_share_.Release();
    request_ = &request;
    request.Reset();
    slot_->parser.reset();
    parser_ = nullptr;
    scan_offset_ = 0;
    header_lines_ = 0;
    extension_bytes_ = 0;
    trailer_scan_ = 0;
    trailer_piece_bytes_ = 0;
    trailer_lines_ = 0;
    trailer_bytes_ = 0;
    started_ = false;
    header_seen_ = false;
    header_done_ = false;
    expects_continue_ = false;
    keep_alive_ = true;
    failure_status_ = 0;
}

// A refused request is never handed on: what its body holds goes back now,
// not when the connection ends after draining for a moment.
RequestReader::State RequestReader::Fail(int status) {
    ReleaseBody();
    failure_status_ = status;
    keep_alive_ = false;
    return State::kFailed;
}

// Checks the header line by line as it arrives: every line must end in CR LF,
// no line may be folded (begin with a blank), and the count and size stay
// within the limits. Blank lines before the request line are skipped.
RequestReader::State RequestReader::ScanHeader(std::string_view bytes, size_t& consumed) {
    if (!started_) {
        while (consumed < bytes.size() && (bytes[consumed] == '\r' || bytes[consumed] == '\n')) {
            if (bytes[consumed] == '\r') {
                if (consumed + 1 == bytes.size()) return State::kNeedMore;  // CR LF split: wait for the LF
                if (bytes[consumed + 1] != '\n') return Fail(400);
            }
            ++consumed;
        }
        if (consumed == bytes.size()) return State::kNeedMore;
        started_ = true;
    }
    std::string_view header = bytes.substr(consumed);
    while (scan_offset_ < header.size()) {
        size_t newline = header.find('\n', scan_offset_);
        if (newline == std::string_view::npos) break;
        // A line reaching past the limit is refused for its size before it is
        // looked at, as it is when its end has not arrived yet.
        if (newline > settings_.max_header_bytes) return Fail(header_lines_ == 0 ? 414 : 431);
        if (newline == scan_offset_ || header[newline - 1] != '\r') return Fail(400);
        size_t line_size = newline - 1 - scan_offset_;
        if (line_size == 0) {
            header_seen_ = true;
            scan_offset_ = newline + 1;
            if (scan_offset_ > settings_.max_header_bytes) return Fail(431);
            return State::kDone;
        }
        if (header_lines_ > 0 && (header[scan_offset_] == ' ' || header[scan_offset_] == '\t')) return Fail(400);
        if (header_lines_ == 0) {
            // A well-formed version other than 1.0 and 1.1 is answered 505, not 400.
            std::string_view line = header.substr(scan_offset_, line_size);
            if (line.size() >= 9) {
                std::string_view version = line.substr(line.size() - 9);
                if (version.substr(0, 6) == " HTTP/" && std::isdigit(static_cast<unsigned char>(version[6])) &&
                    version[7] == '.' && std::isdigit(static_cast<unsigned char>(version[8])) &&
                    version.substr(6) != "1.0" && version.substr(6) != "1.1") {
                    return Fail(505);
                }
            }
        }
        ++header_lines_;
        if (header_lines_ - 1 > settings_.max_header_lines) return Fail(431);
        scan_offset_ = newline + 1;
    }
    if (header.size() > settings_.max_header_bytes) return Fail(header_lines_ == 0 ? 414 : 431);
    return State::kNeedMore;
}

// Checks the next chunk line before the parser sees it, and hands the parser
// nothing until that line (for the last chunk: through the trailers' blank
// line) is complete and within the limits. Every refusal for size is decided
// from lower bounds of what has arrived, before the grammar is looked at, so a
// request cut anywhere gets the same answer as when it arrives whole.
RequestReader::State RequestReader::ScanChunkLine(std::string_view bytes, size_t& piece) {
    if (trailer_scan_ > 0) return ScanTrailers(bytes, piece);
    const size_t limit = settings_.max_header_bytes;
    size_t start = 0;
    if (parser_->after_chunk_data) {
        if (bytes.size() < 2) return State::kNeedMore;
        if (bytes[0] != '\r' || bytes[1] != '\n') return Fail(400);
        start = 2;
    }
    LineSoFar line = MeasureLine(bytes, start);
    std::string_view text = bytes.substr(start, line.text);
    size_t digits = 0;
    while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    size_t extension = line.text - digits;
    if (line.text > limit || extension_bytes_ + extension > limit) return Fail(431);
    if (!line.complete) return State::kNeedMore;
    if (!line.crlf) return Fail(400);
    extension_bytes_ += extension;
    // A size of zeros only ends the body: the parser takes that line, the
    // trailers and the blank line after them in one piece.
    bool last = digits > 0 && text.find_first_not_of('0') >= digits;
    if (!last) {
        piece = line.end;
        return State::kDone;
    }
    trailer_scan_ = line.end;
    trailer_piece_bytes_ = line.text + 2;
    return ScanTrailers(bytes, piece);
}

// The trailer lines after the last chunk's line, up to the blank line. A line
// that has not ended yet may still turn out to be that blank line until it
// holds a byte of its own.
RequestReader::State RequestReader::ScanTrailers(std::string_view bytes, size_t& piece) {
    const size_t limit = settings_.max_header_bytes;
    for (;;) {
        LineSoFar line = MeasureLine(bytes, trailer_scan_);
        bool field = line.text > 0;
        size_t line_bytes = line.text + 2;
        // After a trailer line the blank line is still to come.
        if (trailer_piece_bytes_ + line_bytes + (field ? 2 : 0) > limit) return Fail(431);
        if (field && (header_lines_ - 1 + trailer_lines_ + 1 > settings_.max_header_lines ||
                      scan_offset_ + trailer_bytes_ + line_bytes > limit)) {
            return Fail(431);
        }
        if (!line.complete) return State::kNeedMore;
        if (!line.crlf) return Fail(400);
        if (!field) {
            piece = line.end;
            trailer_scan_ = trailer_piece_bytes_ = trailer_lines_ = trailer_bytes_ = 0;
            return State::kDone;
        }
        if (bytes[trailer_scan_] == ' ' || bytes[trailer_scan_] == '\t') return Fail(400);
        ++trailer_lines_;
        trailer_bytes_ += line_bytes;
        trailer_piece_bytes_ += line_bytes;
        trailer_scan_ = line.end;
    }
}

RequestReader::State RequestReader::Offer(std::string_view bytes, size_t& consumed) {
    consumed = 0;
    if (failure_status_ != 0) return State::kFailed;
    if (!header_seen_) {
        State state = ScanHeader(bytes, consumed);
        if (state != State::kDone) return state;
        parser_ = &slot_->parser.emplace(settings_, *request_, body_share_);
    }
    std::string_view rest = bytes.substr(consumed);
    while (!parser_->is_done()) {
        // The parser gets the header alone, then a chunked body line by line and
        // chunk by chunk, each line checked first.
        size_t piece = rest.size();
        bool whole = false;  // the piece holds all the parser needs to go on
        if (!header_done_) {
            piece = std::min(piece, scan_offset_);
            whole = true;
        } else if (parser_->chunked()) {
            if (parser_->chunk_left > 0) {
                piece = static_cast<size_t>(std::min<uint64_t>(piece, parser_->chunk_left));
            } else {
                State state = ScanChunkLine(rest, piece);
                if (state != State::kDone) return state;
                whole = true;
            }
        }
        if (piece == 0) return State::kNeedMore;
        beast::error_code ec;
        size_t used = parser_->put(boost::asio::const_buffer(rest.data(), piece), ec);
        consumed += used;
        rest.remove_prefix(used);
        if (!header_done_ && parser_->is_header_done() && (!ec || ec == bhttp::error::need_more)) {
            header_done_ = true;
            keep_alive_ = parser_->keep_alive();
            expects_continue_ = parser_->expects_continue && request_->version() == 11;
        }
        if (ec == bhttp::error::need_more) {
            // A parser that wants more of a piece it got whole has met something
            // malformed (a truncated version, a quoted extension left open at the
            // line end), not a short read.
            if (whole) return Fail(400);
            if (used == 0) return State::kNeedMore;
            continue;
        }
        if (ec) {
            if (parser_->status != 0) return Fail(parser_->status);
            if (ec == bhttp::error::header_limit) return Fail(431);
            if (ec == bhttp::error::body_limit) return Fail(413);
            return Fail(400);
        }
        if (used == 0) return State::kNeedMore;
    }
    request_->set_client_keep_alive(keep_alive_);
    request_->DecodeParameters();
    return State::kDone;
}

RequestReader::State OfferPastBlankLines(RequestReader& reader, std::string_view bytes, size_t& consumed) {
    size_t total = 0;
    RequestReader::State state;
    for (;;) {
        size_t used = 0;
        state = reader.Offer(bytes.substr(total), used);
        total += used;
        // Past the header the reader takes all it can in one offer.
        if (state != RequestReader::State::kNeedMore || used == 0 || total == bytes.size() || reader.header_done())
            break;
    }
    consumed = total;
    return state;
}

RequestReader::State ReadWholeRequest(const ServerSettings& settings, std::string_view bytes, Request& request,
                                      size_t& consumed, int* failure_status) {
    RequestReader reader(settings);
    reader.Begin(request);
    RequestReader::State state = OfferPastBlankLines(reader, bytes, consumed);
    if (failure_status) *failure_status = reader.failure_status();
    return state;
}

}  // namespace zelto::http
