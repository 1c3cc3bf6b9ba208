// A text written from start to end (a large answer, say) that costs a
// bounded memory whatever its size: it is held in memory up to a limit, and
// past it goes to a temporary file without a name, which disappears when its
// descriptor closes (on every path: no file is left behind).
//
// The writer appends to Tail() and calls Spill() now and then (after each
// batch of rows): what the tail holds goes to the file once the text no
// longer fits the limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "util/file_descriptor.h"

namespace zelto {

// A finished text: in memory, or (when `file` is open) in that file from its
// start, `text` then empty.
struct SpooledText {
    std::string text;
    FileDescriptor file;
};

class TextSpool {
public:
    static constexpr size_t kDefaultMemoryLimit = 1u << 20;

    // `folder`: where the file goes (empty: the system's temporary folder).
    explicit TextSpool(size_t memory_limit = kDefaultMemoryLimit, std::string folder = {});

    // The end of the text, to append to.
    std::string& Tail() { return tail_; }
    // Writes the tail to the file when the text no longer fits in memory
    // (and, once in a file, whenever the tail holds a block's worth). Throws
    // std::system_error when the file cannot be made or written.
    void Spill();
    // The whole text; the spool is empty afterwards.
    SpooledText Finish();
    // Bytes written so far, in memory and in the file.
    size_t size() const { return written_ + tail_.size(); }

private:
    void WriteTail();

    size_t memory_limit_;
    std::string folder_;
    std::string tail_;
    FileDescriptor file_;
    size_t written_ = 0;  // bytes in the file
};

}  // namespace zelto
