/*
 * Decodes a multipart body as a stream. MultipartReader keeps a sliding window over the ByteSource
 * in its buffer, finds boundary lines with CheckBoundaryLine and tops the window up with Fill.
 * TMimePartDecoder reads a part's header block through ReadLine and its body through
 * CopyToBoundary. WalkMultipartParts discards the preamble, then for each part points the decoder
 * at the reader, reads its header and hands text and attachment parts to the callback, which may
 * replace the decoder and set the end flag. All decoders of one walk share one reader, so parts
 * are consumed strictly in order, header before body.
 */
#include "web/multipart_decoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "util/text.h"
#include "web/transfer_decoding.h"

namespace zelto::web {

namespace {

// Each place that hits the end of the stream while a boundary line is still due ends here, so a
// cut-off body surfaces as an exception, never as a short result.
[[noreturn]] void UnexpectedEnd() { throw std::runtime_error("Unexpected end of multipart body"); }

}  // namespace

size_t StringViewSource::Read(char* buffer, size_t size) {
    // Copies at most size bytes from the current offset; once the view is used up it returns 0,
    // which the reader takes as the end of the stream.
    size_t n = std::min(size, bytes_.size() - pos_);
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

// For boundary "xyz" (delimiter "--xyz", 5 bytes) the floor is 2 * 9 + 64 = 82 bytes, so after
// Fill compacts the window there is always room for the d + 4 bytes CheckBoundaryLine waits for.
MultipartReader::MultipartReader(ByteSource& source, std::string_view boundary, size_t buffer_size)
    : boundary_(boundary), delimiter_("--" + std::string(boundary)), source_(source) {
    // Room for the longest boundary line ("--" boundary "--" CR LF) and more.
    buffer_.resize(std::max(buffer_size, 2 * (delimiter_.size() + 4) + 64));
}

void MultipartReader::Fill() {
    // Once a read has returned 0 the source is never read again.
    if (eof_) return;
    if (pos_ > 0) {
        // Slides the unread bytes [pos_, end_) to the front so the whole free tail can be read
        // into; memmove because the ranges may overlap.
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    size_t n = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) eof_ = true;
    end_ += n;
}

// At the start of a line: is it a boundary line, and how long is it with its line break?
MultipartReader::Check MultipartReader::CheckBoundaryLine(size_t& line_length) const {
    // Looks only at unread bytes and consumes nothing: No as soon as the available prefix differs
    // from the delimiter, NeedMore while fewer than d + 4 bytes are present and more may come
    // (room for "--" and CR LF), otherwise the kind of line with line_length including its break.
    const char* p = buffer_.data() + pos_;
    size_t avail = end_ - pos_;
    size_t d = delimiter_.size();
    if (std::memcmp(p, delimiter_.data(), std::min(avail, d)) != 0) return Check::No;
    if (!eof_ && avail < d + 4) return Check::NeedMore;
    if (avail < d) return Check::No;  // the stream ends inside the would-be boundary
    Check kind = Check::Opening;
    size_t q = d;
    // Example with boundary "xyz": "--xyz--\r\n" gives Closing with line_length 9, and "--xyz\n"
    // gives Opening with line_length 6.
    if (avail >= q + 2 && p[q] == '-' && p[q + 1] == '-') {
        kind = Check::Closing;
        q += 2;
    }
    if (q == avail) {  // a line that ends with the stream
        line_length = q;
        return kind;
    }
    if (p[q] == '\n') {
        line_length = q + 1;
        return kind;
    }
    // A CR without LF, or any other byte after the delimiter (as in "--xyzabc"), makes the line
    // ordinary data, so a longer boundary sharing the prefix is not taken for this one.
    if (p[q] == '\r' && q + 1 < avail && p[q + 1] == '\n') {
        line_length = q + 2;
        return kind;
    }
    return Check::No;
}

// Works line by line: at each line start it asks CheckBoundaryLine, filling until it can decide,
// and on a boundary line consumes it and returns. Any other line is streamed to the sink without
// being held whole. The break ending the previous line waits in pending_eol and is written only
// once the next line proves not to be a boundary.
MultipartReader::BoundaryLine MultipartReader::CopyToBoundary(ByteSink* sink) {
    char pending_eol[2];
    size_t pending_eol_size = 0;  // the line break before a line that may be a boundary line
    for (;;) {
        if (at_line_start_) {
            size_t line_length = 0;
            Check check;
            while ((check = CheckBoundaryLine(line_length)) == Check::NeedMore) Fill();
            if (check == Check::Opening || check == Check::Closing) {
                pos_ += line_length;
                return check == Check::Opening ? BoundaryLine::Opening : BoundaryLine::Closing;
            }
            // The line is data, so the withheld break belongs to the part after all.
            if (sink && pending_eol_size) sink->Write(std::string_view(pending_eol, pending_eol_size));
            pending_eol_size = 0;
            at_line_start_ = false;
        }
        if (pos_ == end_) {
            if (eof_) return BoundaryLine::EndOfStream;
            Fill();
            continue;
        }
        const char* start = buffer_.data() + pos_;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        if (lf) {
            size_t data = lf - start;
            // Example: "abc\r\n" writes "abc" and holds CR LF; "abc\n" writes "abc" and holds only
            // LF.
            if (data > 0 && start[data - 1] == '\r') {
                --data;
                pending_eol[0] = '\r';
                pending_eol[1] = '\n';
                pending_eol_size = 2;
            } else {
                pending_eol[0] = '\n';
                pending_eol_size = 1;
            }
            if (sink && data) sink->Write(std::string_view(start, data));
            // Steps past the LF so the next pass starts at a line start and checks for a boundary.
            pos_ += (lf - start) + 1;
            at_line_start_ = true;
            continue;
        }
        // No line break in the buffer: hand on all of it but a final CR, which
        // may turn out to be the start of the line break before a boundary.
        size_t keep = (!eof_ && buffer_[end_ - 1] == '\r') ? 1 : 0;
        // Example: unread "ab\r" with more to come writes "ab" and leaves the CR, which the next
        // pass either pairs with an LF into a held CR LF or writes as data; at the end of the
        // stream nothing is kept.
        size_t data = end_ - pos_ - keep;
        if (sink && data) sink->Write(std::string_view(start, data));
        pos_ += data;
        if (eof_) return BoundaryLine::EndOfStream;
        Fill();
    }
}

// Gathers bytes up to the next LF across refills, drops the LF and one CR before it, and marks a
// line start so a following CopyToBoundary checks for a boundary at once; on false the partial
// text is left in line.
bool MultipartReader::ReadLine(std::string& line, size_t max_length) {
    line.clear();
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        size_t take = lf ? static_cast<size_t>(lf - start) : end_ - pos_;
        // The check runs before appending and allows one byte for a CR still to be dropped, so an
        // endless line never grows past max_length + 1.
        if (line.size() + take > max_length + 1) throw std::runtime_error("Part header line too long");
        line.append(start, take);
        pos_ += take;
        if (lf) {
            ++pos_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > max_length) throw std::runtime_error("Part header line too long");
            at_line_start_ = true;
            return true;
        }
        if (eof_) return false;
        Fill();
    }
}

void TMimePartDecoder::ReadHeader() {
    headers_.clear();
    file_name_.clear();
    std::string line;
    size_t block = 0;
    for (;;) {
        // A stream ending inside the header block gives EndOfMessage, which ends the walk.
        if (!reader_->ReadLine(line, MultipartReader::kMaxHeaderLine)) {
            part_type_ = TMimePartType::EndOfMessage;
            return;
        }
        if (line.empty()) break;
        // Each line counts two bytes for its line break towards kMaxHeaderBlock.
        block += line.size() + 2;
        if (block > MultipartReader::kMaxHeaderBlock) throw std::runtime_error("Part header too long");
        // A folded line before any header is not joined and falls through to the colon check.
        if ((line[0] == ' ' || line[0] == '\t') && !headers_.empty()) {
            headers_.back().second += ' ';
            headers_.back().second += Trim(line);
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) throw std::runtime_error("Malformed part header: " + line);
        headers_.emplace_back(Trim(std::string_view(line).substr(0, colon)),
                              Trim(std::string_view(line).substr(colon + 1)));
    }
    // Content-Disposition "filename" wins; Content-Type "name" is tried only when that is empty.
    std::string name = HeaderParameter(Header("Content-Disposition"), "filename");
    if (name.empty()) name = HeaderParameter(Header("Content-Type"), "name");
    size_t slash = name.find_last_of("/\\");
    // Both "C:\x\a.jpg" and "../a.jpg" become "a.jpg"; control bytes below 32 are dropped next.
    if (slash != std::string::npos) name.erase(0, slash + 1);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }),
               name.end());
    if (name == "." || name == "..") name.clear();
    file_name_ = std::move(name);
    // A non-empty file name is the only thing that makes a part an Attachment.
    part_type_ = file_name_.empty() ? TMimePartType::Text : TMimePartType::Attachment;
}

std::string TMimePartDecoder::Header(std::string_view name) const {
    // The first header of that name wins, compared by ASCII case only; later duplicates are
    // reachable only through Headers().
    for (const auto& [n, v] : headers_)
        if (EqualsIgnoreCaseAscii(n, name)) return v;
    return {};
}

void TMimePartDecoder::SetHeader(std::string_view name, std::string value) {
    bool found = false;
    // Every header of that name gets a copy of value; only when none exists is one appended, under
    // the name as given.
    for (auto& [n, v] : headers_) {
        if (!EqualsIgnoreCaseAscii(n, name)) continue;
        v = value;
        found = true;
    }
    if (!found) headers_.emplace_back(std::string(name), std::move(value));
}

std::string TMimePartDecoder::FieldName() const { return HeaderParameter(Header("Content-Disposition"), "name"); }

std::unique_ptr<TMimePartDecoder> TMimePartDecoder::ReadBody(ByteSink& sink, bool& msg_end) {
    // With no decoding sink for the part's transfer encoding the bytes go to sink unchanged; a
    // decoding sink is finished after the boundary is reached, even before an unexpected end
    // throws.
    std::unique_ptr<ByteSink> decoding = TransferDecodingSink(Header("Content-Transfer-Encoding"), sink);
    MultipartReader::BoundaryLine line = reader_->CopyToBoundary(decoding ? decoding.get() : &sink);
    if (decoding) FinishTransferDecoding(*decoding);
    switch (line) {
        case MultipartReader::BoundaryLine::Opening:
            msg_end = false;
            // The next decoder shares this reader, which now stands at the next part's header
            // block.
            return std::make_unique<TMimePartDecoder>(*reader_);
        case MultipartReader::BoundaryLine::Closing:
            msg_end = true;
            return nullptr;
        case MultipartReader::BoundaryLine::EndOfStream:
            break;
    }
    UnexpectedEnd();
}

std::string HeaderParameter(std::string_view value, std::string_view name) {
    // Skip the first item (the media type or disposition type), then walk "; name=value" items.
    size_t i = 0;
    // Advances i to the next ';' outside quotes, or to the end, so a ';' inside a quoted value
    // does not split the item.
    auto skip_item = [&] {
        bool quoted = false;
        for (; i < value.size(); ++i) {
            char c = value[i];
            if (quoted) {
                // The same escapes the value reader takes, so an escaped
                // backslash before the closing quote ends the value here too.
                if (c == '\\' && i + 1 < value.size() && (value[i + 1] == '"' || value[i + 1] == '\\')) ++i;
                else if (c == '"') quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == ';') {
                return;
            }
        }
    };
    skip_item();
    while (i < value.size()) {
        // i stands on the ';' where skip_item stopped.
        ++i;  // the ';'
        size_t start = i;
        skip_item();
        std::string_view item = TrimView(value.substr(start, i - start));
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) continue;
        // The name before the first '=' is compared without regard to case; items without '=' are
        // skipped and the first match wins.
        if (!EqualsIgnoreCaseAscii(TrimView(item.substr(0, eq)), name)) continue;
        std::string_view raw = TrimView(item.substr(eq + 1));
        // Example: for form-data; name="f"; filename="C:\x\a.jpg" and name "filename", this gives
        // C:\x\a.jpg, since \x is no escape; a value without a closing quote runs to the item's
        // end.
        if (raw.size() >= 1 && raw.front() == '"') {
            std::string out;
            for (size_t k = 1; k < raw.size(); ++k) {
                // Browsers send folder paths with bare backslashes: only \" and \\ are escapes.
                if (raw[k] == '\\' && k + 1 < raw.size() && (raw[k + 1] == '"' || raw[k + 1] == '\\')) out += raw[++k];
                else if (raw[k] == '"') break;
                else out += raw[k];
            }
            return out;
        }
        // An unquoted value is returned trimmed, as it stands.
        return std::string(raw);
    }
    return {};
}

std::string MediaTypeOf(std::string_view content_type) {
    // Without ';' the substr takes the whole text.
    size_t semi = content_type.find(';');
    return ToLowerAscii(TrimView(content_type.substr(0, semi)));
}

MultipartWalkResult WalkMultipartParts(ByteSource& body, std::string_view boundary,
                                       const MultipartPartCallback& callback) {
    // An empty boundary is refused before any byte is read.
    if (boundary.empty()) return MultipartWalkResult::BadRequest;
    MultipartReader reader(body, boundary);
    auto decoder = std::make_unique<TMimePartDecoder>(reader);
    // The preamble goes to a null sink and is dropped; a closing line before any opening one gives
    // BadRequest.
    switch (reader.CopyToBoundary(nullptr)) {
        case MultipartReader::BoundaryLine::Opening: break;
        case MultipartReader::BoundaryLine::Closing: return MultipartWalkResult::BadRequest;
        case MultipartReader::BoundaryLine::EndOfStream: UnexpectedEnd();
    }
    bool end = false;
    do {
        // Points the current decoder, possibly one the callback left, at this walk's reader.
        decoder->SetReader(reader);
        decoder->ReadHeader();
        switch (decoder->PartType()) {
            case TMimePartType::Text:
            case TMimePartType::Attachment:
                // The callback gets the decoder by reference; a null decoder or a set end flag
                // stops the loop.
                callback(decoder, end);
                break;
            case TMimePartType::Ignore:
                // A fresh decoder takes the ignored part's place without reading its body.
                decoder = std::make_unique<TMimePartDecoder>(reader);
                break;
            case TMimePartType::EndOfMessage:
                decoder.reset();
                break;
        }
    } while (decoder && !end);
    // Done also comes when the stream ended inside a header block.
    return MultipartWalkResult::Done;
}

}  // namespace zelto::web
