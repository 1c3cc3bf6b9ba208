/*
 * Tests the request reader by feeding it raw HTTP/1.x bytes and checking the state it ends in, the
 * failure status and the Request it fills. A table of cases, each with bytes, expected state,
 * failure status and settings, is parsed whole first. The same bytes are then cut in two at many
 * offsets and, when short enough, fed byte by byte, and every split must reach the same outcome as
 * the whole parse. Chunk-metadata rows are built from the header limits, so they run under both
 * the default and small limits. Separate tests cover filled fields, trailers, pipelining,
 * keep-alive and continue, and how bodies are handed over and freed.
 */
#include "web/http/request_reader.h"

#include <gtest/gtest.h>

#include "web/http/request.h"
#include "web/http/server.h"

namespace zelto::http {
namespace {

using State = RequestReader::State;

// The state where feeding stopped, the reader's failure status read at the end, and how many bytes
// the reader took in all.
struct Outcome {
    State state = State::kNeedMore;
    int failure = 0;
    size_t consumed = 0;
};

// Feeds `bytes` in pieces cut at the given offsets, keeping what the reader did
// not consume and offering it again with the next piece, as a connection does.
Outcome Feed(const ServerSettings& settings, std::string_view bytes, const std::vector<size_t>& cuts,
             Request& request) {
    // Each piece is appended to `pending`, and the reader may take only part of it, for example
    // the header and not the body. The rest stays at the front of `pending` and is offered again
    // with the next piece. Example: with a cut at 5, "GET /" may be left untaken and is offered
    // again with the rest of the request.
    RequestReader reader(settings);
    reader.Begin(request);
    std::string pending;
    size_t taken = 0, total = 0;
    Outcome outcome;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    // `cuts` must be ascending offsets inside `bytes`; the whole length is added as the last end
    // so the final piece is always fed.
    for (size_t end : ends) {
        pending.append(bytes.substr(taken, end - taken));
        taken = end;
        for (;;) {
            size_t used = 0;
            outcome.state = reader.Offer(pending, used);
            pending.erase(0, used);
            total += used;
            // Offers are repeated while the reader makes progress. It stops on a final state, on
            // an offer that used nothing (the reader waits for more bytes, so offering again would
            // spin), or once nothing is left.
            if (outcome.state != State::kNeedMore || used == 0 || pending.empty()) break;
        }
        // After kDone or kFailed no further pieces are fed, so `consumed` counts only what this
        // request took.
        if (outcome.state != State::kNeedMore) break;
    }
    outcome.failure = reader.failure_status();
    outcome.consumed = total;
    return outcome;
}

// A 1 MiB body limit: a Content-Length of 1048577, or a chunk size of hex 100001 (also 1048577),
// is one byte over and gets 413, while a body of exactly 1048576 bytes passes.
ServerSettings TestSettings() {
    ServerSettings settings;
    settings.max_body_bytes = 1 << 20;
    return settings;
}

// `failure` is checked only when `state` is kFailed. `settings` defaults to TestSettings and is
// replaced for the chunk-metadata rows.
struct Case {
    std::string name;
    std::string bytes;
    State state;
    int failure;  // for kFailed
    ServerSettings settings = TestSettings();
};

// `many_lines` carries Host plus 1024 X- lines, 1025 in all, and `just_enough` carries 1023 X-
// lines plus Host, 1024 in all. These two rows pin the line limit from both sides.
std::vector<Case> Cases() {
    std::string many_lines = "GET / HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 1024; ++i) many_lines += "X-" + std::to_string(i) + ": v\r\n";
    std::string just_enough = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 1023; ++i) just_enough += "X-" + std::to_string(i) + ": v\r\n";
    just_enough += "Host: x\r\n\r\n";
    // Rows that end kDone must also be consumed to their last byte, because the test checks that
    // `consumed` equals the input size.
    return {
        {"plain GET", "GET /a/b?x=1 HTTP/1.1\r\nHost: h\r\n\r\n", State::kDone, 0},
        {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", State::kDone, 0},
        {"blank lines before the request", "\r\n\r\nGET / HTTP/1.1\r\nHost: h\r\n\r\n", State::kDone, 0},
        {"absolute target", "GET http://h:1/p?q=1 HTTP/1.1\r\nHost: h\r\n\r\n", State::kDone, 0},
        {"body by length", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", State::kDone, 0},
        {"chunked body", "POST /p HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
                         "3;ext=1\r\nhel\r\n2\r\nlo\r\n0\r\nTrailer: t\r\n\r\n", State::kDone, 0},
        {"1024 header lines", just_enough, State::kDone, 0},
        {"1025 header lines", many_lines + "\r\n", State::kFailed, 431},
        {"no Host in HTTP/1.1", "GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", State::kFailed, 400},
        {"two Host lines", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", State::kFailed, 400},
        {"folded header line", "GET / HTTP/1.1\r\nHost: h\r\nX-A: a\r\n b\r\n\r\n", State::kFailed, 400},
        {"folded with a tab", "GET / HTTP/1.1\r\nHost: h\r\nX-A: a\r\n\tb\r\n\r\n", State::kFailed, 400},
        {"bare LF line ends", "GET / HTTP/1.1\nHost: h\n\n", State::kFailed, 400},
        {"bare CR in a value", "GET / HTTP/1.1\r\nHost: h\r\nX: a\rb\r\n\r\n", State::kFailed, 400},
        {"length and chunked", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
         State::kFailed, 400},
        {"chunked and length", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n",
         State::kFailed, 400},
        {"two equal lengths", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx",
         State::kFailed, 400},
        {"conflicting lengths", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy",
         State::kFailed, 400},
        {"length list", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1, 1\r\n\r\nx", State::kFailed, 400},
        {"negative length", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n", State::kFailed, 400},
        {"unknown coding", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip\r\n\r\n", State::kFailed, 501},
        {"coding before chunked", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
         State::kFailed, 501},
        {"chunked not last", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked, gzip\r\n\r\n",
         State::kFailed, 400},
        {"two coding lines", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n",
         State::kFailed, 400},
        {"chunked in HTTP/1.0", "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", State::kFailed, 400},
        {"bad chunk size", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", State::kFailed, 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\nHost: h\r\n\r\n", State::kFailed, 505},
        {"HTTP/1.2", "GET / HTTP/1.2\r\nHost: h\r\n\r\n", State::kFailed, 505},
        {"no version", "GET /\r\nHost: h\r\n\r\n", State::kFailed, 400},
        {"short version then a body", "POST /p d\r\n\r\n3;x=y\r\nabc", State::kFailed, 400},
        {"CR alone before the request", "\r:GET / HTTP/1.1\r\nHost: h\r\n\r\n", State::kFailed, 400},
        {"blank in target", "GET /a b HTTP/1.1\r\nHost: h\r\n\r\n", State::kFailed, 400},
        {"bad percent escape", "GET /a%zz HTTP/1.1\r\nHost: h\r\n\r\n", State::kFailed, 400},
        {"truncated escape", "GET /a% HTTP/1.1\r\nHost: h\r\n\r\n", State::kFailed, 400},
        {"encoded NUL", "GET /a%00b HTTP/1.1\r\nHost: h\r\n\r\n", State::kFailed, 400},
        {"relative target", "GET a/b HTTP/1.1\r\nHost: h\r\n\r\n", State::kFailed, 400},
        {"field without colon", "GET / HTTP/1.1\r\nHost: h\r\nNoColon\r\n\r\n", State::kFailed, 400},
        {"blank before colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", State::kFailed, 400},
        {"request line too long", "GET /" + std::string(70000, 'a') + " HTTP/1.1\r\nHost: h\r\n\r\n", State::kFailed, 414},
        {"header too large", "GET / HTTP/1.1\r\nHost: h\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", State::kFailed, 431},
        // Refused for its size whether or not its malformed end has arrived.
        {"bare LF past the header limit", "GET / HTTP/1.1\r\nHost: h\r\nX: " + std::string(70000, 'a') + "\n\r\n",
         State::kFailed, 431},
        {"body over the limit", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1048577\r\n\r\n", State::kFailed, 413},
        {"chunked over the limit", "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n",
         State::kFailed, 413},
    };
}

// Chunk extensions and trailers count against the header limits: each chunk
// line, the extensions of a body together, the last chunk's line with the
// trailers after it, and the trailer lines added to the header's own. The rows
// run under the usual limits and under small ones, where every cut is tried.
std::vector<Case> ChunkedMetadataCases(const std::string& prefix, const ServerSettings& settings) {
    // Every length below is derived from the byte limit, so the same rows hit the edge exactly
    // under any settings; with small limits `block` is 256.
    const size_t block = settings.max_header_bytes;
    const std::string head = "POST /p HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Host and Transfer-Encoding are the two fields in `head`. They are counted against the line
    // limit, so the trailers get only what is left.
    const size_t header_fields = 2;
    const std::string end = "0\r\n\r\n";
    // One chunk "x" whose line (size and extension) holds `text` bytes.
    auto long_extension = [&](size_t text) { return head + "1;" + std::string(text - 2, 'e') + "\r\nx\r\n" + end; };
    // Leading zeros lengthen the size field while the chunk stays one byte long: `text` - 1 zeros
    // and a final "1".
    auto long_size = [&](size_t text) { return head + std::string(text - 1, '0') + "1\r\nx\r\n" + end; };
    // Chunks of 64 extension bytes each, up to the block; `extra` lengthens the first.
    auto many_extensions = [&](size_t extra) {
        std::string bytes = head;
        // Each line is "1;" plus 63 letters, so its extension ";" plus 63 letters is 64 bytes.
        // With a block of 256 that makes 4 chunks totalling 256 extension bytes, and an `extra` of
        // 1 makes 257.
        for (size_t i = 0; i < block / 64; ++i) bytes += "1;" + std::string(63 + (i == 0 ? extra : 0), 'a') + "\r\nx\r\n";
        return bytes + end;
    };
    // With a `text` of `block` - 4, the line plus its CRLF and the closing blank line fill the
    // block. For 256 the line is 252 bytes.
    auto last_chunk_line = [&](size_t text) { return head + "0;" + std::string(text - 2, 'e') + "\r\n\r\n"; };
    // One trailer line of `bytes` bytes, its line end included.
    auto trailer_of = [&](size_t bytes) {
        // "T: " (3 bytes) plus `bytes` - 5 letters plus CRLF (2 bytes) makes a line of exactly
        // `bytes` bytes.
        return head + "3\r\nabc\r\n0\r\nT: " + std::string(bytes - 5, 'v') + "\r\n\r\n";
    };
    // `count` trailer lines of "T: v" after the last chunk, each taking one of the header's lines.
    auto trailer_lines = [&](size_t count) {
        std::string bytes = head + "0\r\n";
        for (size_t i = 0; i < count; ++i) bytes += "T: v\r\n";
        return bytes + "\r\n";
    };
    // With small limits 8 - 2 leaves 6 trailer lines allowed, and 7 must fail with 431.
    const size_t lines_left = settings.max_header_lines - header_fields;
    std::vector<Case> cases = {
        {"chunk line at the limit", long_extension(block), State::kDone, 0},
        {"chunk line one byte over", long_extension(block + 1), State::kFailed, 431},
        {"chunk size zeros at the line limit", long_size(block), State::kDone, 0},
        {"chunk size zeros one byte over", long_size(block + 1), State::kFailed, 431},
        {"extensions adding up to the limit", many_extensions(0), State::kDone, 0},
        {"extensions adding up to one byte over", many_extensions(1), State::kFailed, 431},
        // The last chunk's line, its line end and the blank line after the trailers.
        {"last chunk filling the limit", last_chunk_line(block - 4), State::kDone, 0},
        {"last chunk one byte over", last_chunk_line(block - 3), State::kFailed, 431},
        {"trailer filling the header block", trailer_of(block - head.size()), State::kDone, 0},
        {"trailer one byte past the header block", trailer_of(block - head.size() + 1), State::kFailed, 431},
        {"trailer lines up to the line limit", trailer_lines(lines_left), State::kDone, 0},
        {"trailer lines one over the line limit", trailer_lines(lines_left + 1), State::kFailed, 431},
        {"folded trailer line", head + "0\r\nT: a\r\n b\r\n\r\n", State::kFailed, 400},
        {"quoted extension open at the line end", head + "3;q=\"x\r\nabc\r\n0\r\n\r\n", State::kFailed, 400},
    };
    // The prefix keeps the names unique across the two limit sets, and each row runs under the
    // settings it was sized for.
    for (Case& c : cases) {
        c.name = prefix + c.name;
        c.settings = settings;
    }
    return cases;
}

// The fixed table, then the chunk-metadata rows twice: once under TestSettings and once with small
// limits.
std::vector<Case> AllCases() {
    std::vector<Case> cases = Cases();
    ServerSettings small = TestSettings();
    // With small limits the metadata inputs stay under 2000 bytes, so each one is also cut at
    // every offset and fed byte by byte.
    small.max_header_bytes = 256;
    small.max_header_lines = 8;
    for (auto [prefix, settings] : {std::pair{"", TestSettings()}, std::pair{"small limits, ", small}}) {
        for (Case& c : ChunkedMetadataCases(prefix, settings)) cases.push_back(std::move(c));
    }
    return cases;
}

class RequestReaderCases : public ::testing::TestWithParam<Case> {};

// The whole parse sets the expectation. Every split must match its state and failure, and done
// requests must also match the body and header count.
TEST_P(RequestReaderCases, WholeAndSplitAtEveryByte) {
    const Case& c = GetParam();
    const ServerSettings& settings = c.settings;
    Request whole;
    Outcome expected = Feed(settings, c.bytes, {}, whole);
    EXPECT_EQ(expected.state, c.state) << c.name;
    if (c.state == State::kFailed) {
        EXPECT_EQ(expected.failure, c.failure) << c.name;
    } else {
        EXPECT_EQ(expected.consumed, c.bytes.size()) << c.name;
    }
    // Long inputs: split in two at a sample of offsets; short ones at every byte,
    // in two pieces and byte by byte.
    size_t step = c.bytes.size() > 2000 ? c.bytes.size() / 97 + 1 : 1;
    for (size_t cut = 1; cut < c.bytes.size(); cut += step) {
        Request request;
        Outcome split = Feed(settings, c.bytes, {cut}, request);
        // ASSERT stops at the first cut that differs, instead of repeating the same failure for
        // hundreds of offsets.
        ASSERT_EQ(split.state, expected.state) << c.name << " cut at " << cut;
        ASSERT_EQ(split.failure, expected.failure) << c.name << " cut at " << cut;
        if (c.state == State::kDone) {
            ASSERT_EQ(request.body(), whole.body()) << c.name << " cut at " << cut;
            // The header count must not change with the cut; trailers or a split line must never
            // add headers.
            ASSERT_EQ(request.headers().size(), whole.headers().size()) << c.name << " cut at " << cut;
        }
    }
    // A single Feed call with every offset as a cut offers one new byte at a time.
    if (c.bytes.size() <= 2000) {
        std::vector<size_t> every;
        for (size_t cut = 1; cut < c.bytes.size(); ++cut) every.push_back(cut);
        Request request;
        Outcome bytewise = Feed(settings, c.bytes, every, request);
        EXPECT_EQ(bytewise.state, expected.state) << c.name << " byte by byte";
        EXPECT_EQ(bytewise.failure, expected.failure) << c.name << " byte by byte";
        if (c.state == State::kDone) {
            EXPECT_EQ(request.body(), whole.body()) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestReaderCases, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and '_', so every other
                             // character becomes '_'. Example: "small limits, chunk line at the
                             // limit" becomes "small_limits__chunk_line_at_the_limit".
                             for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(RequestReaderTest, FillsTheRequest) {
    ServerSettings settings = TestSettings();
    Request request;
    size_t consumed = 0;
    std::string bytes =
        "POST /zelto/a%20b/c+d%2Fe?x=1&Y=%C3%A1&x=2&flag HTTP/1.1\r\nHost: h\r\ncontent-type: "
        "application/x-www-form-urlencoded; charset=utf-8\r\nAccept: text/html\r\nCookie: a=1; IDHTTPSESSIONID=abc\r\n"
        "Content-Length: 15\r\n\r\nz=%E1+b&x=3&w=";
    // The body declared as 15 bytes is 14 in the literal, and this byte completes it as the value
    // of w.
    bytes += "!";
    ASSERT_EQ(ReadWholeRequest(settings, bytes, request, consumed), State::kDone);
    EXPECT_EQ(request.method(), "POST");
    // The target is kept as sent. The path is decoded, turning %20 into a blank and %2F into '/'
    // while '+' stays, and the query stays raw.
    EXPECT_EQ(request.target(), "/zelto/a%20b/c+d%2Fe?x=1&Y=%C3%A1&x=2&flag");
    EXPECT_EQ(request.path(), "/zelto/a b/c+d/e");
    EXPECT_EQ(request.query(), "x=1&Y=%C3%A1&x=2&flag");
    EXPECT_EQ(request.version(), 11);
    EXPECT_EQ(request.content_type(), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(request.media_type(), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.accept(), "text/html");
    // Header lookup ignores case: "CONTENT-TYPE" finds the field sent as "content-type".
    EXPECT_EQ(request.header("CONTENT-TYPE"), request.content_type());
    EXPECT_EQ(request.session_cookie(), "abc");
    EXPECT_EQ(request.cookie("a"), "1");
    // Headers are listed in arrival order with their names as sent, so the second one is the
    // lower-case "content-type".
    ASSERT_EQ(request.headers().size(), 5u);
    EXPECT_EQ(request.headers()[1].name, "content-type");
    // Query first, then the form body; by name: the first, case ignored.
    std::vector<std::pair<std::string, std::string>> params;
    for (const auto& entry : request.params().entries()) params.emplace_back(entry.name, entry.value);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"x", "1"}, {"Y", "\xC3\xA1"}, {"x", "2"}, {"flag", ""}, {"z", "\xC3\xA1 b"}, {"x", "3"}, {"w", "!"}};
    EXPECT_EQ(params, expected);
    // Three params are named x, and lookup ignoring case returns the first, the query's "1".
    EXPECT_EQ(request.param("X"), "1");
    EXPECT_EQ(request.param("y"), "\xC3\xA1");  // "%E1" in the body read as Latin-1 becomes UTF-8
    EXPECT_EQ(request.param("missing"), "");
    EXPECT_EQ(request.body(), "z=%E1+b&x=3&w=!");
    // The streamed body holds the same bytes as `body()`.
    std::string streamed(std::istreambuf_iterator<char>(*request.OpenBody()), {});
    EXPECT_EQ(streamed, request.body());
}

TEST(RequestReaderTest, TrailersNeverBecomeHeaders) {
    ServerSettings settings = TestSettings();
    Request request;
    size_t consumed = 0;
    const std::string bytes =
        "POST /p HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3\r\nabc\r\n0\r\nauth-token: T-1\r\nHost: other\r\n\r\n";
    ASSERT_EQ(ReadWholeRequest(settings, bytes, request, consumed), State::kDone);
    EXPECT_EQ(request.body(), "abc");
    // Trailer fields are neither added nor allowed to override header fields, so Host keeps the
    // header's "h".
    EXPECT_EQ(request.header("auth-token"), "");
    EXPECT_EQ(request.header("Host"), "h");
    // The next request on the connection reads its own header as usual.
    ASSERT_EQ(ReadWholeRequest(settings, "GET /n HTTP/1.1\r\nHost: h\r\nauth-token: T-2\r\n\r\n", request, consumed),
              State::kDone);
    EXPECT_EQ(request.header("auth-token"), "T-2");
}

TEST(RequestReaderTest, PipelinedRequestsAreReadOneAtATime) {
    ServerSettings settings = TestSettings();
    std::string first = "POST /1 HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nab";
    std::string second = "GET /2 HTTP/1.1\r\nHost: h\r\n\r\n";
    Request request;
    size_t consumed = 0;
    ASSERT_EQ(ReadWholeRequest(settings, first + second, request, consumed), State::kDone);
    // The reader stops at the end of the first request's body, leaving the second untouched for
    // the next read.
    EXPECT_EQ(consumed, first.size());
    EXPECT_EQ(request.body(), "ab");
    ASSERT_EQ(ReadWholeRequest(settings, second, request, consumed), State::kDone);
    EXPECT_EQ(request.path(), "/2");
}

TEST(RequestReaderTest, KeepAliveAndContinueFollowTheHeader) {
    ServerSettings settings = TestSettings();
    struct {
        const char* bytes;
        bool keep_alive;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        Request request;
        size_t consumed;
        ASSERT_EQ(ReadWholeRequest(settings, c.bytes, request, consumed), State::kDone) << c.bytes;
        EXPECT_EQ(request.client_keep_alive(), c.keep_alive) << c.bytes;
    }
    RequestReader reader(settings);
    Request request;
    reader.Begin(request);
    size_t used;
    std::string head = "PUT /u HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n";
    // A head with Expect and a body length is consumed alone and reports header_done. A connection
    // can answer 100 Continue at this point, before any body byte arrives.
    ASSERT_EQ(reader.Offer(head, used), State::kNeedMore);
    EXPECT_EQ(used, head.size());
    EXPECT_TRUE(reader.header_done());
    EXPECT_TRUE(reader.expects_continue());
    ASSERT_EQ(reader.Offer("abc", used), State::kDone);
    EXPECT_EQ(request.body(), "abc");
}

TEST(RequestReaderTest, BodiesAreHandedOverWithoutCopyAndLargeOnesFreedWithTheRequest) {
    ServerSettings settings = TestSettings();
    const size_t large = 1 << 20;
    // Two chunks of hex 80000, which is 524288 bytes each, add up to the 1 MiB body.
    std::string chunked = "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n80000\r\n" +
                          std::string(large / 2, 'a') + "\r\n80000\r\n" + std::string(large / 2, 'b') + "\r\n0\r\n\r\n";
    struct {
        const char* name;
        std::string bytes;
        size_t size;
    } cases[] = {
        {"length", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 1048576\r\n\r\n" + std::string(large, 'x'), large},
        {"chunked", chunked, large},
    };
    for (const auto& c : cases) {
        RequestReader reader(settings);
        Request request;
        reader.Begin(request);
        size_t used = 0;
        ASSERT_EQ(reader.Offer(c.bytes, used), State::kDone) << c.name;
        ASSERT_EQ(request.body().size(), c.size) << c.name;
        // A body read once is taken over, not copied.
        const char* bytes = request.body().data();
        // The pointer check proves that TakeBody moves the body's storage out instead of copying
        // it, leaving the Request's body empty.
        std::string taken = request.TakeBody();
        EXPECT_EQ(taken.data(), bytes) << c.name;
        EXPECT_EQ(taken.size(), c.size) << c.name;
        EXPECT_TRUE(request.body().empty()) << c.name;
        // A body left in place is freed when the handler is done: a large one's
        // memory does not stay with the connection for its next requests.
        reader.Begin(request);
        ASSERT_EQ(reader.Offer(c.bytes, used), State::kDone) << c.name;
        // After ReleaseBody the body is empty and its kept capacity is at most 64 KiB, however
        // large it was.
        reader.ReleaseBody();
        EXPECT_TRUE(request.body().empty()) << c.name;
        EXPECT_LE(request.body().capacity(), 64u * 1024) << c.name;
        // Starting the next request does the same.
        reader.Begin(request);
        ASSERT_EQ(reader.Offer(c.bytes, used), State::kDone) << c.name;
        // Beginning the next request without a release must shrink the buffer the same way.
        reader.Begin(request);
        EXPECT_LE(request.body().capacity(), 64u * 1024) << c.name;
    }
}

}  // namespace
}  // namespace zelto::http
