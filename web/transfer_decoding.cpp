/*
 * Decodes base64 and quoted-printable part bodies as a stream: each sink keeps the undecided tail
 * of one Write in its fields and completes it on the next, so chunks may split a group or an "="
 * sequence anywhere.
 */
#include "web/transfer_decoding.h"

#include "util/text.h"

namespace zelto::web {

namespace {

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    // Both the standard and the URL-safe alphabets are accepted.
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void Base64DecodingSink::Write(std::string_view bytes) {
    char out[3 * 1024];
    size_t n = 0;
    for (unsigned char c : bytes) {
        // After "=" the rest of this and every later Write is dropped.
        if (ended_) break;
        if (c == '=') {
            ended_ = true;
            break;
        }
        int v = Base64Value(c);
        if (v < 0) continue;
        bits_ = (bits_ << 6) | static_cast<uint32_t>(v);
        if (++count_ == 4) {
            out[n++] = static_cast<char>(bits_ >> 16);
            out[n++] = static_cast<char>(bits_ >> 8);
            out[n++] = static_cast<char>(bits_);
            bits_ = 0;
            count_ = 0;
            // After this flush n stays a multiple of 3 below 3072, so the up to 2 tail bytes below
            // always fit.
            if (n == sizeof out) {
                out_.Write(std::string_view(out, n));
                n = 0;
            }
        }
    }
    // The last group of a padded text: 2 or 3 characters give 1 or 2 bytes.
    if (ended_ && count_ >= 2) {
        // Shifts the partial group up to 24 bits: "QQ=" leaves bits_ 16·64+16 = 1040 with count_
        // 2, shifted by 12 to 4259840, whose top byte is 65. A single character before "=" gives
        // no byte.
        uint32_t b = bits_ << (6 * (4 - count_));
        out[n++] = static_cast<char>(b >> 16);
        if (count_ == 3) out[n++] = static_cast<char>(b >> 8);
        count_ = 0;
    }
    if (n) out_.Write(std::string_view(out, n));
}

void QuotedPrintableDecodingSink::Write(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (pending_.empty()) {
            if (c == '=') pending_ = "=";
            else out += c;
            continue;
        }
        // A line feed right after "=" is a soft break; "\r" or a hex digit waits for the next
        // character; anything else passes through with the "=".
        if (pending_ == "=") {
            if (c == '\n') pending_.clear();  // soft line break
            else if (c == '\r' || HexValue(c) >= 0) pending_ += c;
            else {
                out += pending_;
                out += c;
                pending_.clear();
            }
            continue;
        }
        // Without the "\n" of a CRLF, "=\r" and the character pass through, and a new "=" starts a
        // fresh sequence.
        if (pending_ == "=\r") {
            if (c != '\n') {
                out += pending_;
                if (c == '=') {
                    pending_ = "=";
                    continue;
                }
                out += c;
            }
            pending_.clear();
            continue;
        }
        // "=X"
        int high = HexValue(pending_[1]), low = HexValue(c);
        // pending_[1] is already a hex digit, so only the second decides: "=4" then "1" gives
        // 4·16+1 = 65.
        if (low >= 0) out += static_cast<char>(high * 16 + low);
        else {
            out += pending_;
            out += c;
        }
        pending_.clear();
    }
    if (!out.empty()) out_.Write(out);
}

void QuotedPrintableDecodingSink::Finish() {
    if (!pending_.empty()) out_.Write(pending_);
    pending_.clear();
}

// Names are compared without case after trimming; nullptr tells the caller to pass the bytes
// through.
std::unique_ptr<ByteSink> TransferDecodingSink(std::string_view transfer_encoding, ByteSink& out) {
    std::string_view encoding = TrimView(transfer_encoding);
    if (EqualsIgnoreCaseAscii(encoding, "base64")) return std::make_unique<Base64DecodingSink>(out);
    if (EqualsIgnoreCaseAscii(encoding, "quoted-printable")) return std::make_unique<QuotedPrintableDecodingSink>(out);
    return nullptr;
}

void FinishTransferDecoding(ByteSink& sink) {
    // Only the quoted-printable sink has a Finish; any other sink is left as it is.
    if (auto* qp = dynamic_cast<QuotedPrintableDecodingSink*>(&sink)) qp->Finish();
}

}  // namespace zelto::web
