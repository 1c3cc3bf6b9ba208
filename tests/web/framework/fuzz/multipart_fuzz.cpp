// libFuzzer target for the multipart walk: the first byte picks the boundary
// length and the read size, the rest is the boundary and the body. Every
// failure must be a clean exception; the decoder must never hand out more
// bytes than the body holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "web/multipart_decoder.h"

namespace {

class SmallReads : public zelto::web::ByteSource {
public:
    SmallReads(std::string_view bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    size_t Read(char* buffer, size_t size) override {
        size_t n = std::min({size, chunk_, bytes_.size() - pos_});
        for (size_t i = 0; i < n; ++i) buffer[i] = bytes_[pos_ + i];
        pos_ += n;
        return n;
    }

private:
    std::string_view bytes_;
    size_t chunk_;
    size_t pos_ = 0;
};

class Counter : public zelto::web::ByteSink {
public:
    void Write(std::string_view bytes) override { total += bytes.size(); }
    size_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t boundary_length = data[0] & 0x0f;
    size_t chunk = 1 + (data[0] >> 4) * 97;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (boundary_length > rest.size()) return 0;
    std::string_view boundary = rest.substr(0, boundary_length);
    std::string_view body = rest.substr(boundary_length);
    SmallReads source(body, chunk);
    Counter sink;
    int parts = 0;
    try {
        zelto::web::WalkMultipartParts(source, boundary, [&](auto& decoder, bool& end) {
            ++parts;
            (void)decoder->FieldName();
            (void)decoder->FileName();
            decoder = decoder->ReadBody(sink, end);
        });
    } catch (const std::exception&) {
    }
    if (sink.total > body.size()) std::abort();
    return 0;
}
