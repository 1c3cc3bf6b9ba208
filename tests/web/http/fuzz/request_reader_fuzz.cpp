// libFuzzer target for the request reader: every input is read as a stream of
// pipelined requests, once whole and once cut in two at a place chosen by the
// input, and both readings must agree. Built with -DZELTO_FUZZ=ON under clang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/http/request.h"
#include "web/http/request_reader.h"
#include "web/http/server.h"

using namespace zelto::http;

namespace {

struct Reading {
    std::string summary;  // states, failures, paths and bodies, in order
};

// Reads requests one after another as a connection does, offering the bytes in
// the pieces given.
Reading ReadAll(const ServerSettings& settings, std::string_view bytes, size_t cut) {
    Reading reading;
    RequestReader reader(settings);
    Request request;
    reader.Begin(request);
    std::string pending;
    size_t pieces[2] = {cut, bytes.size()};
    size_t taken = 0;
    for (size_t end : pieces) {
        pending.append(bytes.substr(taken, end - taken));
        taken = end;
        for (;;) {
            size_t used = 0;
            RequestReader::State state = reader.Offer(pending, used);
            if (used > pending.size()) std::abort();
            pending.erase(0, used);
            if (state == RequestReader::State::kFailed) {
                reading.summary += "F" + std::to_string(reader.failure_status()) + ";";
                return reading;
            }
            if (state == RequestReader::State::kDone) {
                reading.summary += "D" + std::string(request.method()) + " " + request.path() + " " +
                                   std::to_string(request.body().size()) + " " + std::to_string(request.params().size()) + ";";
                for (const auto& field : request.headers()) (void)request.header(field.name);
                reader.Begin(request);
                continue;
            }
            if (used == 0 || pending.empty()) break;
        }
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ServerSettings settings = [] {
        ServerSettings s;
        s.max_header_bytes = 4096;
        s.max_header_lines = 64;
        s.max_body_bytes = 65536;
        return s;
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Reading whole = ReadAll(settings, bytes, 0);
    size_t cut = size == 0 ? 0 : (data[0] * 131u + size / 2) % size;
    Reading split = ReadAll(settings, bytes, cut);
    if (whole.summary != split.summary) std::abort();
    return 0;
}
