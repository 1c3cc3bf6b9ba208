// The multipart decoder and walk, fed whole, one byte per read, and through a
// small buffer, so that every boundary can fall across a chunk edge.
#include "web/multipart_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace zelto::web {
namespace {

// Hands out the body a few bytes per read.
class ChunkedSource : public ByteSource {
public:
    // Serves the given bytes with no read returning more than chunk bytes, so the decoder sees
    // every split that the chunk size can make.
    ChunkedSource(std::string_view bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    size_t Read(char* buffer, size_t size) override {
        // Takes the smallest of the caller's room, the chunk limit and the bytes left; once pos_
        // reaches the end this is 0, which ends the body.
        size_t n = std::min({size, chunk_, bytes_.size() - pos_});
        std::copy_n(bytes_.data() + pos_, n, buffer);
        pos_ += n;
        return n;
    }

private:
    std::string_view bytes_;
    size_t chunk_;
    size_t pos_ = 0;
};

// One decoded part as the tests compare it: the field name, the file name and the decoded body.
struct Part {
    std::string field;
    std::string file;
    std::string body;
    bool operator==(const Part&) const = default;
};

// Lets gtest print parts on a mismatch; the body goes through PrintToString so that control and
// zero bytes show as escapes.
void PrintTo(const Part& p, std::ostream* os) { *os << "{" << p.field << ", " << p.file << ", " << testing::PrintToString(p.body) << "}"; }

// Outcome of one walk. result keeps its default Done when an exception escapes, so it means
// something only when failure is empty.
struct Walk {
    MultipartWalkResult result = MultipartWalkResult::Done;
    std::vector<Part> parts;
    std::string failure;  // message of a failure that escaped the walk
};

// Walks body in reads of at most chunk bytes, collects each part and catches any exception the
// walk lets out.
Walk RunWalk(std::string_view body, std::string_view boundary, size_t chunk) {
    Walk walk;
    ChunkedSource source(body, chunk);
    try {
        walk.result = WalkMultipartParts(source, boundary, [&](std::unique_ptr<TMimePartDecoder>& decoder, bool& end) {
            // Each part gets a fresh sink, so bodies never run together.
            StringSink sink;
            Part part{decoder->FieldName(), decoder->FileName(), {}};
            // ReadBody decodes this part's body into sink, may update end, and hands back the
            // decoder for the next part.
            auto next = decoder->ReadBody(sink, end);
            part.body = sink.Take();
            // A part is kept only after ReadBody returns, so a part whose body fails is not
            // recorded; this is why the "body cut inside a part" case expects no parts.
            walk.parts.push_back(part);
            // Handing the next decoder back through the reference is what moves the walk on.
            decoder = std::move(next);
        });
    } catch (const std::exception& e) {
        // Only the message is kept, because the cases compare it as text.
        walk.failure = e.what();
    }
    return walk;
}

struct Case {
    const char* name;
    std::string body;
    std::string boundary;
    MultipartWalkResult result;
    std::vector<Part> parts;
    std::string failure;
};

// Builds the header block, a blank line and then the value, with no line break after the value, so
// each case writes its own delimiter. For example, Field("a", "1") gives the header, "\r\n\r\n"
// and then "1".
std::string Field(const std::string& name, const std::string& value) {
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value;
}

// Each case fixes the expected result, the parts delivered and any escaping message; a failing
// case also lists the parts finished before the failure.
std::vector<Case> Cases() {
    // The boundary begins with dashes, so delimiter lines read "------XyZ" and the lookalike lines
    // can differ from them by a single character.
    const std::string b = "----XyZ";
    return {
        {"preamble then two parts",
         "this is a preamble\r\nand more of it\r\n--" + b + "\r\n" + Field("a", "1") + "\r\n--" + b + "\r\n" +
             "Content-Disposition: form-data; name=\"f\"; filename=\"x.txt\"\r\nContent-Type: text/plain\r\n\r\n"
             "line1\r\nline2\r\n\r\n--" + b + "--\r\n",
         b, MultipartWalkResult::Done, {{"a", "", "1"}, {"f", "x.txt", "line1\r\nline2\r\n"}}, ""},
        {"line feeds alone", "--" + b + "\nContent-Disposition: form-data; name=\"a\"\n\nv\n--" + b + "--\n", b,
         MultipartWalkResult::Done, {{"a", "", "v"}}, ""},
        {"closing line first", "--" + b + "--\r\n--" + b + "\r\n" + Field("a", "1") + "\r\n--" + b + "--\r\n", b,
         MultipartWalkResult::BadRequest, {}, ""},
        {"empty boundary", "--\r\n\r\nx\r\n----\r\n", "", MultipartWalkResult::BadRequest, {}, ""},
        {"no boundary line at all", "just some text\r\nand more\r\n", b, MultipartWalkResult::Done, {},
         "Unexpected end of multipart body"},
        {"empty body", "", b, MultipartWalkResult::Done, {}, "Unexpected end of multipart body"},
        {"part without headers", "--" + b + "\r\n\r\nraw\r\n--" + b + "--", b, MultipartWalkResult::Done,
         {{"", "", "raw"}}, ""},
        {"empty part body", "--" + b + "\r\n" + Field("a", "") + "\r\n--" + b + "--\r\n", b,
         MultipartWalkResult::Done, {{"a", "", ""}}, ""},
        {"body cut inside a part", "--" + b + "\r\n" + Field("a", "partial data"), b, MultipartWalkResult::Done, {},
         "Unexpected end of multipart body"},
        {"body cut inside the second header block",
         "--" + b + "\r\n" + Field("a", "1") + "\r\n--" + b + "\r\nContent-Disposition: form-da", b,
         MultipartWalkResult::Done, {{"a", "", "1"}}, ""},
        {"opening line as the last line", "--" + b, b, MultipartWalkResult::Done, {}, ""},
        {"header line without colon", "--" + b + "\r\nnot a header\r\n\r\nx\r\n--" + b + "--\r\n", b,
         MultipartWalkResult::Done, {}, "Malformed part header: not a header"},
        {"lookalike boundary lines stay data",
         "--" + b + "\r\n" + Field("a", "--" + b + "x\r\n --" + b + "\r\n--" + b + "-\r\n\r\n--" + b + "--x") +
             "\r\n--" + b + "--\r\n",
         b, MultipartWalkResult::Done,
         {{"a", "", "--" + b + "x\r\n --" + b + "\r\n--" + b + "-\r\n\r\n--" + b + "--x"}}, ""},
        {"carriage returns inside binary data",
         "--" + b + "\r\n" + Field("bin", std::string("\r\r\n\r\0\n\r", 7)) + "\r\n--" + b + "--\r\n", b,
         MultipartWalkResult::Done, {{"bin", "", std::string("\r\r\n\r\0\n\r", 7)}}, ""},
        {"epilogue after the closing line",
         "--" + b + "\r\n" + Field("a", "1") + "\r\n--" + b + "--\r\nepilogue\r\n--" + b + "\r\n", b,
         MultipartWalkResult::Done, {{"a", "", "1"}}, ""},
        {"file name with a folder",
         "--" + b + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"C:\\fotos\\..\\5.jpg\"\r\n\r\nJ\r\n--" +
             b + "--\r\n",
         b, MultipartWalkResult::Done, {{"f", "5.jpg", "J"}}, ""},
        {"file name that climbs",
         "--" + b + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"../..\"\r\n\r\nJ\r\n--" + b +
             "--\r\n",
         b, MultipartWalkResult::Done, {{"f", "", "J"}}, ""},
        {"base64 part",
         "--" + b + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.bin\"\r\n"
             "Content-Transfer-Encoding: BASE64\r\n\r\nAAEC/w==\r\n--" + b + "--\r\n",
         b, MultipartWalkResult::Done, {{"f", "a.bin", std::string("\0\1\2\xFF", 4)}}, ""},
        {"base64 part over lines",
         "--" + b + "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\n"
             "aGVs\r\nbG8g\r\nd29y\r\nbGQ=\r\n--" + b + "--\r\n",
         b, MultipartWalkResult::Done, {{"t", "", "hello world"}}, ""},
        {"quoted-printable part",
         "--" + b + "\r\nContent-Disposition: form-data; name=\"q\"\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
             "S=C3=A3o Paulo =3D SP=\r\n, Brasil =ZZ=\r\n--" + b + "--\r\n",
         b, MultipartWalkResult::Done, {{"q", "", "S\xC3\xA3o Paulo = SP, Brasil =ZZ="}}, ""},
        {"folded header line",
         "--" + b + "\r\nContent-Disposition: form-data;\r\n\tname=\"long\"\r\n\r\nv\r\n--" + b + "--\r\n", b,
         MultipartWalkResult::Done, {{"long", "", "v"}}, ""},
    };
}

// Every case runs whole and at chunk sizes 1, 3 and 7, so each delimiter, line ending and header
// falls across a read edge somewhere.
TEST(MultipartWalk, CasesWholeAndSplitAtEveryByte) {
    for (const auto& c : Cases()) {
        for (size_t chunk : {size_t(1 << 20), size_t(1), size_t(3), size_t(7)}) {
            SCOPED_TRACE(std::string(c.name) + " / chunk " + std::to_string(chunk));
            Walk walk = RunWalk(c.body, c.boundary, chunk);
            EXPECT_EQ(walk.failure, c.failure);
            // The result is checked only when there is no failure, since RunWalk leaves it at Done
            // when an exception escapes.
            if (c.failure.empty()) {
                EXPECT_EQ(walk.result, c.result);
            }
            // Parts are checked in both cases, because parts finished before a failure must still
            // have been delivered.
            EXPECT_EQ(walk.parts, c.parts);
        }
    }
}

// Produces a long body without holding it: a preamble of many long lines,
// one part of `part_size` bytes, the closing line.
class GeneratedBody : public ByteSource {
public:
    // Each segment is either a fill character repeated count times or, when fill is 0, the text at
    // the same index of texts_.
    GeneratedBody(size_t preamble, size_t part_size) {
        segments_ = {{'p', preamble},
                     {0, 0},
                     {'x', part_size},
                     {0, 0}};
        texts_ = {"", "\r\n--B\r\nContent-Disposition: form-data; name=\"big\"; filename=\"big.bin\"\r\n\r\n", "",
                  "\r\n--B--\r\n"};
    }
    // Returns bytes from the current segment only, never crossing into the next one, and returns 0
    // once all four segments are used. For example, with size 4096 the 50 MiB preamble comes as
    // 12800 reads of 'p'.
    size_t Read(char* buffer, size_t size) override {
        while (index_ < segments_.size()) {
            auto [fill, count] = segments_[index_];
            const std::string& text = texts_[index_];
            // A fill segment's length is its count; a text segment's length is the size of its
            // text.
            size_t total = fill ? count : text.size();
            if (offset_ < total) {
                size_t n = std::min(size, total - offset_);
                for (size_t i = 0; i < n; ++i) buffer[i] = fill ? fill : text[offset_ + i];
                offset_ += n;
                return n;
            }
            // The current segment is used up, so the read moves to the next one and starts at its
            // first byte.
            ++index_;
            offset_ = 0;
        }
        return 0;
    }

private:
    std::vector<std::pair<char, size_t>> segments_;
    std::vector<std::string> texts_;
    size_t index_ = 0;
    size_t offset_ = 0;
};

// Keeps only the total, the largest single write and whether every byte was 'x', so 30 MiB can
// pass through without being stored.
class CountingSink : public ByteSink {
public:
    void Write(std::string_view bytes) override {
        size += bytes.size();
        largest_write = std::max(largest_write, bytes.size());
        all_x = all_x && std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 'x'; });
    }
    size_t size = 0;
    size_t largest_write = 0;
    bool all_x = true;
};

TEST(MultipartWalk, HugePreambleAndPartStreamInBoundedChunks) {
    // The preamble has no line break until the delimiter's "\r\n", so it is a single 50 MiB line;
    // the part holds 30 MiB of 'x'.
    GeneratedBody body(50u << 20, 30u << 20);  // one 50 MiB preamble line, a 30 MiB part
    CountingSink sink;
    int parts = 0;
    std::string file;
    auto result = WalkMultipartParts(body, "B", [&](std::unique_ptr<TMimePartDecoder>& decoder, bool& end) {
        ++parts;
        file = decoder->FileName();
        decoder = decoder->ReadBody(sink, end);
    });
    EXPECT_EQ(result, MultipartWalkResult::Done);
    EXPECT_EQ(parts, 1);
    EXPECT_EQ(file, "big.bin");
    EXPECT_EQ(sink.size, 30u << 20);
    EXPECT_TRUE(sink.all_x);
    // No write exceeds the reader's buffer, so the part is streamed in pieces rather than gathered
    // whole.
    EXPECT_LE(sink.largest_write, MultipartReader::kDefaultBufferSize);
}

TEST(MultipartWalk, OverlongHeaderLineFails) {
    std::string body = "--B\r\nX-Long: " + std::string(MultipartReader::kMaxHeaderLine + 10, 'h') + "\r\n\r\nv\r\n--B--\r\n";
    Walk walk = RunWalk(body, "B", 1 << 20);
    EXPECT_EQ(walk.failure, "Part header line too long");
    // The header failure ends the walk before any part is recorded.
    EXPECT_TRUE(walk.parts.empty());
}

// An exception thrown by the callback leaves the walk as it is, without being caught or wrapped.
TEST(MultipartWalk, CallbackFailureEscapesAfterEarlierParts) {
    std::string body = "--B\r\n" + Field("a", "1") + "\r\n--B\r\n" + Field("b", "2") + "\r\n--B--\r\n";
    StringViewSource source(body);
    std::vector<std::string> seen;
    EXPECT_THROW(WalkMultipartParts(source, "B",
                                    [&](std::unique_ptr<TMimePartDecoder>& decoder, bool& end) {
                                        seen.push_back(decoder->FieldName());
                                        // Thrown on the second part before its body is read.
                                        if (seen.size() == 2) throw std::runtime_error("disk full");
                                        StringSink sink;
                                        decoder = decoder->ReadBody(sink, end);
                                    }),
                 std::runtime_error);
    // The first part was handled in full before the second part's callback ran.
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

// Parameter names match without regard to case, quoted values may hold ";" and spaces, a backslash
// escapes the next character, and a missing or empty value gives "".
TEST(HeaderParameter, ReadsByHttpRules) {
    struct {
        const char* value;
        const char* name;
        const char* expected;
    } cases[] = {
        {"multipart/form-data; boundary=abc", "boundary", "abc"},
        {"multipart/form-data; boundary=\"a b;c\"", "boundary", "a b;c"},
        {"multipart/form-data;BOUNDARY=xyz;charset=utf-8", "boundary", "xyz"},
        {"multipart/form-data", "boundary", ""},
        {"multipart/form-data; boundary=", "boundary", ""},
        {"form-data; name=\"f\"; filename=\"a\\\"b.txt\"", "filename", "a\"b.txt"},
        {"form-data; filename=\"x;y.txt\"; name=n", "name", "n"},
        // A name ending in an escaped backslash: the next parameter is its own.
        {"form-data; filename=\"dir\\\\\"; name=\"campo\"", "name", "campo"},
        {"form-data; filename=\"dir\\\\\"; name=\"campo\"", "filename", "dir\\"},
    };
    // The last two cases show that an escaped backslash before the closing quote still ends the
    // quoted value, so the name parameter is read on its own.
    for (const auto& c : cases) EXPECT_EQ(HeaderParameter(c.value, c.name), c.expected) << c.value;
    // MediaTypeOf trims the spaces, lowercases the type and drops the parameters.
    EXPECT_EQ(MediaTypeOf(" Multipart/Form-Data ; boundary=x"), "multipart/form-data");
}

}  // namespace
}  // namespace zelto::web
