// Streaming decoders for the content transfer encodings a multipart part may
// declare ("base64", "quoted-printable"): they sit between the part's raw
// bytes and the sink the reader chose, whatever the chunk boundaries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "web/multipart_decoder.h"

namespace zelto::web {

class Base64DecodingSink : public ByteSink {
public:
    explicit Base64DecodingSink(ByteSink& out) : out_(out) {}
    // Characters outside the alphabet (line breaks, blanks) are skipped; "=" ends the data.
    void Write(std::string_view bytes) override;

private:
    ByteSink& out_;
    uint32_t bits_ = 0;
    int count_ = 0;
    bool ended_ = false;
};

class QuotedPrintableDecodingSink : public ByteSink {
public:
    explicit QuotedPrintableDecodingSink(ByteSink& out) : out_(out) {}
    ~QuotedPrintableDecodingSink() override = default;
    // "=XX" is the byte XX, "=" before a line break joins the lines; a
    // malformed "=" sequence goes through as it is.
    void Write(std::string_view bytes) override;
    // Hands on a sequence that the data ended inside.
    void Finish();

private:
    ByteSink& out_;
    std::string pending_;  // "=", "=X" or "=\r" not yet decided
};

// The decoding sink for a part's "Content-Transfer-Encoding", or none when
// the bytes go through as they are ("7bit", "8bit", "binary", absent, unknown).
std::unique_ptr<ByteSink> TransferDecodingSink(std::string_view transfer_encoding, ByteSink& out);
// Ends a sink made by TransferDecodingSink.
void FinishTransferDecoding(ByteSink& sink);

}  // namespace zelto::web
