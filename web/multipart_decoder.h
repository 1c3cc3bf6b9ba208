// A streaming decoder for multipart form bodies.
//
// The body is read through a ByteSource in chunks of a fixed buffer: memory
// stays bounded whatever the size of the preamble, of a part or of a line, and
// no part is copied whole anywhere but into the sink its reader chooses.
// Boundary lines follow the upload clients' form: a line (ending at LF, a CR
// before the LF dropped) equal to "--" + boundary opens a part, one equal to
// "--" + boundary + "--" closes the body; the line break before a boundary
// line belongs to the boundary, not to the part's data. A part that is itself
// a multipart body is handed on as bytes: the walk never descends into nested
// parts, so however deep a body nests, it costs the decoder no stack.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::web {

// Where the bytes come from; Read returns 0 at the end of the stream.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual size_t Read(char* buffer, size_t size) = 0;
};

// A body held in memory (the text is not copied; it must outlive the source).
class StringViewSource : public ByteSource {
public:
    explicit StringViewSource(std::string_view bytes) : bytes_(bytes) {}
    size_t Read(char* buffer, size_t size) override;

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

// Where a part's body goes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

class StringSink : public ByteSink {
public:
    void Write(std::string_view bytes) override { text_.append(bytes); }
    const std::string& Text() const { return text_; }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

// Buffered reading of one body, shared by the part decoders of one walk.
class MultipartReader {
public:
    enum class BoundaryLine { Opening, Closing, EndOfStream };

    static constexpr size_t kDefaultBufferSize = 64 * 1024;
    // Limits of one part's header block; past them the part is malformed.
    static constexpr size_t kMaxHeaderLine = 16 * 1024;
    static constexpr size_t kMaxHeaderBlock = 64 * 1024;

    MultipartReader(ByteSource& source, std::string_view boundary, size_t buffer_size = kDefaultBufferSize);

    // Copies the bytes from here up to the next boundary line into sink
    // (drops them when sink is null) and consumes that line.
    BoundaryLine CopyToBoundary(ByteSink* sink);
    // One line without its line break; false when the stream ends before a
    // line break. Fails ("Part header line too long") past max_length bytes.
    bool ReadLine(std::string& line, size_t max_length);

    const std::string& Boundary() const { return boundary_; }

private:
    enum class Check { No, Opening, Closing, NeedMore };
    Check CheckBoundaryLine(size_t& line_length) const;
    void Fill();

    std::string boundary_;
    std::string delimiter_;  // "--" + boundary
    ByteSource& source_;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool at_line_start_ = true;
};

enum class TMimePartType { Text, Attachment, Ignore, EndOfMessage };

// The decoder of one part: reads the part's header block, then copies its
// body and hands on a decoder for the next part.
class TMimePartDecoder {
public:
    explicit TMimePartDecoder(MultipartReader& reader) : reader_(&reader) {}

    // Sets the boundary and source again (the walk does this before each part).
    void SetReader(MultipartReader& reader) { reader_ = &reader; }
    const std::string& Boundary() const { return reader_->Boundary(); }

    // Reads the header block. The stream ending inside it gives EndOfMessage;
    // a header line without ":" or a block over the limits fails.
    void ReadHeader();
    TMimePartType PartType() const { return part_type_; }
    // Header lines as (name, value), folded lines joined.
    const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
    // The value of a header by name (without regard to case), empty when absent.
    std::string Header(std::string_view name) const;
    // Replaces the value of a header (every line of that name), or adds it:
    // an endpoint that takes a part's bytes as they are sets its
    // "Content-Transfer-Encoding" to "8bit" before reading the body.
    void SetHeader(std::string_view name, std::string value);
    // The "name" parameter of the part's Content-Disposition.
    std::string FieldName() const;
    // The part's file name without any folder part ("C:\x\a.jpg" gives "a.jpg");
    // empty for a plain form field. A name of "." or ".." counts as none.
    const std::string& FileName() const { return file_name_; }

    // Copies the body into sink (decoded when the part declares the transfer
    // encoding "base64" or "quoted-printable") and reads the boundary line after it.
    // Returns the decoder of the next part, or none after the closing line
    // (msg_end is then true). A body that ends before its boundary line fails
    // ("Unexpected end of multipart body"): a cut-off upload is never taken
    // for a whole one.
    std::unique_ptr<TMimePartDecoder> ReadBody(ByteSink& sink, bool& msg_end);

private:
    MultipartReader* reader_;
    TMimePartType part_type_ = TMimePartType::EndOfMessage;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string file_name_;
};

// A parameter of a header value such as a content type ("boundary" of
// "multipart/form-data; boundary=x"), by the HTTP rules: name without regard
// to case, a quoted value without its quotes. Empty when absent.
std::string HeaderParameter(std::string_view header_value, std::string_view name);
// The media type of a content type, lower-cased and trimmed ("multipart/form-data").
std::string MediaTypeOf(std::string_view content_type);

// The walk over a body, without the HTTP objects (ProcessMultipartFormData
// puts the request and response around it).
enum class MultipartWalkResult { Done, BadRequest };
// The part callback: (decoder in and out, end flag in and out).
using MultipartPartCallback = std::function<void(std::unique_ptr<TMimePartDecoder>&, bool&)>;
// Skips the preamble up to the first boundary line (failing with "Unexpected
// end of multipart body" when there is none), answers BadRequest for an empty
// boundary or a closing line first, and otherwise hands every text or
// attachment part to the callback until the end flag is set or no decoder is left.
MultipartWalkResult WalkMultipartParts(ByteSource& body, std::string_view boundary,
                                       const MultipartPartCallback& callback);

}  // namespace zelto::web
