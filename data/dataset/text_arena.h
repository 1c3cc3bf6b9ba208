// The block of bytes a dataset keeps its texts in: a growing buffer like a
// std::string, which can also hand out room at its end without filling it
// first. Loading a result stores every text of every row through that, so
// a store costs a bounds check and the copy of its bytes.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace zelto {

class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena& other) { *this = other; }
    TextArena& operator=(const TextArena& other) {
        if (this != &other) {
            size_ = 0;
            append(other.data(), other.size_);
        }
        return *this;
    }
    TextArena(TextArena&& other) noexcept
        : bytes_(std::move(other.bytes_)), size_(other.size_), capacity_(other.capacity_) {
        other.size_ = other.capacity_ = 0;
    }
    TextArena& operator=(TextArena&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.size_ = other.capacity_ = 0;
        return *this;
    }

    size_t size() const { return size_; }
    const char* data() const { return bytes_.get(); }
    char* data() { return bytes_.get(); }

    // Adds `n` bytes at the end, left for the caller to write, and returns
    // where they start (valid until the arena grows again). When `source`
    // points into the arena (a text copied from the same dataset), it is
    // moved along with the bytes if the arena moves.
    char* Extend(size_t n, const char** source = nullptr) {
        if (n > capacity_ - size_) Grow(size_ + n, source);
        char* at = bytes_.get() + size_;
        size_ += n;
        return at;
    }
    void append(const char* bytes, size_t n) {
        if (n == 0) return;
        char* at = Extend(n, &bytes);
        std::memcpy(at, bytes, n);
    }
    void reserve(size_t n) {
        if (n > capacity_) Grow(n, nullptr);
    }
    // Cuts the texts back to the first `n` bytes (n <= size()).
    void truncate(size_t n) { size_ = n < size_ ? n : size_; }
    void clear() { size_ = 0; }
    void shrink_to_fit() {
        if (size_ == 0) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };

    void Grow(size_t needed, const char** source) {
        size_t capacity = capacity_ < 256 ? 256 : capacity_ * 2;
        if (capacity < needed) capacity = needed;
        const char* old = bytes_.get();
        const bool inside = source && *source && old && !std::less<const char*>()(*source, old) &&
                            std::less<const char*>()(*source, old + size_);
        const size_t source_at = inside ? static_cast<size_t>(*source - old) : 0;
        char* grown = static_cast<char*>(std::realloc(bytes_.get(), capacity));
        if (!grown) throw std::bad_alloc();
        static_cast<void>(bytes_.release());
        bytes_.reset(grown);
        capacity_ = capacity;
        if (inside) *source = grown + source_at;
    }

    std::unique_ptr<char, Free> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace zelto
