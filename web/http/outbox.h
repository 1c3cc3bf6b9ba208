// What one connection still has to send: the pieces of its answer in order
// (bytes it owns, a file it streams from the descriptor, a stream it reads a
// chunk at a time). A worker fills it while it builds the answer; the worker
// itself sends an answer of bytes the socket takes at once, else the
// connection's I/O thread writes it as the socket takes bytes, never
// waiting. Exactly one of the two holds it at a time (connection.h).
//
// What it holds is bounded by the answer itself: bytes the handler produced
// (moved in, not copied), a file's descriptor (never its contents), and at
// most one chunk of a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/file_descriptor.h"

namespace zelto::http {

class Outbox {
public:
    enum class Progress {
        kDone,     // everything went out
        kBlocked,  // the socket is full: wait until it takes more
        kFailed,   // the peer left, or a file or stream ended before its length
    };

    Outbox() = default;
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    bool empty() const { return next_ == pieces_.size(); }
    // Whether it holds only bytes (no file, no stream).
    bool only_bytes() const;
    // Bytes written to the socket since the last Clear.
    uint64_t sent() const { return sent_; }

    // A buffer for bytes at the end (the head, small bodies): appended to in place.
    std::string& Tail();
    void Append(std::string_view bytes) { Tail().append(bytes); }
    // Bytes the outbox takes over without copying.
    void AppendOwned(std::string bytes);
    // `size` bytes of an open file from `offset`, sent with sendfile().
    void AppendFile(FileDescriptor file, uint64_t offset, uint64_t size);
    // `size` bytes of a stream from where it stands, read a chunk at a time.
    void AppendStream(std::unique_ptr<std::istream> stream, uint64_t size);

    // Writes what the socket takes now (non-blocking).
    Progress SendTo(int socket);

    // Drops everything (sent or not) and frees what the outbox holds, so an
    // idle connection keeps no buffers. Append only to an outbox being built
    // or cleared, never while it is being sent.
    void Clear();

private:
    struct Piece {
        std::string bytes;  // owned bytes; for a stream, its current chunk
        size_t begin = 0;   // of bytes not sent yet
        FileDescriptor file;
        uint64_t offset = 0;
        uint64_t left = 0;  // of a file or stream, not counting `bytes`
        std::unique_ptr<std::istream> stream;
    };

    Progress SendBytes(int socket);
    Progress SendFile(int socket, Piece& piece);
    bool Refill(Piece& piece);

    std::vector<Piece> pieces_;
    size_t next_ = 0;  // the first piece not sent whole
    uint64_t sent_ = 0;
};

}  // namespace zelto::http
