#include "web/http/outbox.h"

#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

namespace zelto::http {

namespace {

constexpr size_t kStreamChunk = 64 * 1024;
// Byte pieces gathered into one sendmsg().
constexpr size_t kGather = 8;
// One sendfile() call sends at most this much, so the thread turns to its
// other connections now and then.
constexpr uint64_t kFileSlice = 1u << 20;

bool IsBytes(const auto& piece) { return !piece.file && !piece.stream; }

}  // namespace

bool Outbox::only_bytes() const {
    return std::all_of(pieces_.begin(), pieces_.end(), [](const Piece& piece) { return IsBytes(piece) && piece.left == 0; });
}

std::string& Outbox::Tail() {
    // Most answers are a head and the body moved in behind it: room for both at once.
    if (pieces_.empty()) pieces_.reserve(2);
    if (pieces_.empty() || !IsBytes(pieces_.back()) || pieces_.back().left > 0) pieces_.emplace_back();
    return pieces_.back().bytes;
}

void Outbox::AppendOwned(std::string bytes) {
    if (bytes.empty()) return;
    Piece& piece = pieces_.emplace_back();
    piece.bytes = std::move(bytes);
}

void Outbox::AppendFile(FileDescriptor file, uint64_t offset, uint64_t size) {
    if (size == 0) return;
    Piece& piece = pieces_.emplace_back();
    piece.file = std::move(file);
    piece.offset = offset;
    piece.left = size;
}

void Outbox::AppendStream(std::unique_ptr<std::istream> stream, uint64_t size) {
    if (size == 0) return;
    Piece& piece = pieces_.emplace_back();
    piece.stream = std::move(stream);
    piece.left = size;
}

Outbox::Progress Outbox::SendTo(int socket) {
    while (next_ < pieces_.size()) {
        Piece& piece = pieces_[next_];
        Progress progress;
        if (piece.file) {
            progress = SendFile(socket, piece);
        } else if (piece.begin == piece.bytes.size() && piece.left > 0) {
            if (!Refill(piece)) return Progress::kFailed;
            continue;
        } else {
            progress = SendBytes(socket);
        }
        if (progress != Progress::kDone) return progress;
    }
    return Progress::kDone;
}

Outbox::Progress Outbox::SendBytes(int socket) {
    for (;;) {
        iovec parts[kGather];
        size_t count = 0;
        bool file_follows = false;
        for (size_t i = next_; i < pieces_.size() && count < kGather; ++i) {
            Piece& piece = pieces_[i];
            if (piece.file) {
                file_follows = true;
                break;
            }
            if (piece.begin < piece.bytes.size()) {
                parts[count++] = {piece.bytes.data() + piece.begin, piece.bytes.size() - piece.begin};
            }
            if (piece.left > 0) break;  // a stream's next chunk is read first
        }
        if (count == 0) {
            // Every gathered piece is out: move past the ones finished.
            while (next_ < pieces_.size() && IsBytes(pieces_[next_]) &&
                   pieces_[next_].begin == pieces_[next_].bytes.size()) {
                ++next_;
            }
            return Progress::kDone;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        // A head before a file waits for the file's first bytes (the sockets
        // run with TCP_NODELAY), so both leave in full segments as nginx's
        // tcp_nopush sends them, not the head in a small packet of its own.
        ssize_t n = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT | (file_follows ? MSG_MORE : 0));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return Progress::kBlocked;
            return Progress::kFailed;
        }
        size_t written = static_cast<size_t>(n);
        sent_ += written;
        for (size_t i = next_; i < pieces_.size() && written > 0; ++i) {
            Piece& piece = pieces_[i];
            size_t take = std::min(written, piece.bytes.size() - piece.begin);
            piece.begin += take;
            written -= take;
        }
        // A stream piece whose chunk went out is refilled by SendTo.
        while (next_ < pieces_.size() && !pieces_[next_].file && pieces_[next_].begin == pieces_[next_].bytes.size()) {
            if (pieces_[next_].left > 0) return Progress::kDone;
            ++next_;
        }
    }
}

Outbox::Progress Outbox::SendFile(int socket, Piece& piece) {
    while (piece.left > 0) {
        off_t offset = static_cast<off_t>(piece.offset);
        ssize_t n = ::sendfile(socket, piece.file.get(), &offset, static_cast<size_t>(std::min(piece.left, kFileSlice)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Progress::kBlocked;
        if (n <= 0) return Progress::kFailed;  // the peer left, or the file shrank
        piece.offset += static_cast<uint64_t>(n);
        piece.left -= static_cast<uint64_t>(n);
        sent_ += static_cast<uint64_t>(n);
    }
    piece.file = FileDescriptor();
    ++next_;
    return Progress::kDone;
}

bool Outbox::Refill(Piece& piece) {
    piece.bytes.resize(static_cast<size_t>(std::min<uint64_t>(kStreamChunk, piece.left)));
    piece.stream->read(piece.bytes.data(), static_cast<std::streamsize>(piece.bytes.size()));
    std::streamsize got = piece.stream->gcount();
    if (got <= 0) return false;  // the stream shrank under us: the client sees a short body
    piece.bytes.resize(static_cast<size_t>(got));
    piece.begin = 0;
    piece.left -= static_cast<uint64_t>(got);
    if (piece.left == 0) piece.stream.reset();
    return true;
}

void Outbox::Clear() {
    std::vector<Piece>().swap(pieces_);
    next_ = 0;
    sent_ = 0;
}

}  // namespace zelto::http
