#include "web/http/kept_bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace zelto::http {

namespace {

// Rooms come in whole steps; the first is one (most unfinished headers are a
// few hundred bytes).
constexpr size_t kStep = 1024;

size_t RoundUp(size_t bytes) { return (bytes + kStep - 1) / kStep * kStep; }

}  // namespace

bool KeptBytes::Append(std::string_view bytes) {
    if (bytes.empty()) return true;
    const size_t needed = size() + bytes.size();
    if (needed > room_) {
        // Doubling, or when the budget has no room for that, just what is
        // needed; whole steps either way, so that the few bytes that end a
        // header seldom need a new room.
        size_t room = RoundUp(std::max({needed, std::min(room_ * 2, max_room_), kStep}));
        if (!share_.Grow(room)) {
            room = RoundUp(needed);
            if (!share_.Grow(room)) return false;
        }
        std::unique_ptr<char[]> data;
        try {
            data = std::make_unique_for_overwrite<char[]>(room);
        } catch (...) {
            share_.Shrink(room);
            throw;
        }
        if (!empty()) std::memcpy(data.get(), data_.get() + begin_, size());
        end_ = size();
        begin_ = 0;
        data_ = std::move(data);
        share_.Shrink(room_);
        room_ = room;
    } else if (end_ + bytes.size() > room_) {
        std::memmove(data_.get(), data_.get() + begin_, size());
        end_ = size();
        begin_ = 0;
    }
    std::memcpy(data_.get() + end_, bytes.data(), bytes.size());
    end_ += bytes.size();
    return true;
}

void KeptBytes::Consume(size_t count) {
    begin_ += std::min(count, size());
    if (empty()) Clear();
}

void KeptBytes::Clear() {
    data_.reset();
    share_.Release();
    room_ = begin_ = end_ = 0;
}

}  // namespace zelto::http
