// A socket's registration with its I/O thread's reactor, and the one wait at
// a time a connection makes on it: "tell me when the socket may be read (or
// written)". Internal to the server.
//
// Why not Asio's own `async_wait`: the reactor registers each socket once,
// edge-triggered, and remembers an edge that came while nothing waited. A
// descriptor's `async_wait` cannot use that memory (it has no operation to
// try), so each wait re-arms the registration with the kernel: one
// `epoll_ctl` per request on every kept-alive connection. The wait here is
// an operation the reactor may "try" at once: it is done when an edge came
// since the last one it completed on (the socket may have bytes: the caller
// reads until it would block), and otherwise queued until the next edge,
// with no system call. A wait may thus complete when nothing is there after
// all (the bytes of an edge were read before the wait began); the caller's
// read then finds nothing and waits again.
//
// The caller's side of that bargain: a completed wait has used up its edge.
// A caller that leaves bytes in the socket (it stopped reading before the
// socket said it would block) gets no new edge for them, so its next wait
// must say the socket is ready already (`ready_now`).
//
// Built on the reactor beneath the io_context (Asio's detail layer, stable
// within the Boost release the build pins): registration, cancel and close
// are the same calls Asio's stream descriptor makes.
#pragma once

// The io_context first: the reactor's header needs its scheduler.
#include <boost/asio/io_context.hpp>

#include <boost/asio/detail/reactor.hpp>
#include <boost/system/error_code.hpp>

namespace zelto::http {

class ReadinessWatch {
public:
    // Called on the reactor's thread when the wait completes: cancelled
    // (boost::asio::error::operation_aborted), or the socket is ready (or
    // failed: the caller's next read or write finds out).
    using Callback = void (*)(void* target, const boost::system::error_code& error);

    explicit ReadinessWatch(boost::asio::io_context& context);
    // Closes the socket when it was registered.
    ~ReadinessWatch();
    ReadinessWatch(const ReadinessWatch&) = delete;
    ReadinessWatch& operator=(const ReadinessWatch&) = delete;

    bool registered() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Registers `fd` with the reactor (throws boost::system::system_error).
    // From here the watch owns the descriptor: Close closes it. `shared`:
    // another descriptor names the same socket (a duplicate), so closing
    // this one does not end its registration, which Close then removes
    // first; otherwise closing the descriptor removes it.
    void Register(int fd, bool shared = false);
    // Queues the wait; `callback(target, error)` runs once, on the reactor's
    // thread, never from within this call; soon, without an edge, when
    // `ready_now`. Throws std::bad_alloc.
    void Wait(bool for_write, Callback callback, void* target, bool ready_now = false);
    // A queued wait completes now, cancelled.
    void Cancel();
    // Cancels the wait, leaves the reactor and closes the descriptor.
    void Close();

private:
    boost::asio::detail::reactor& reactor_;
    boost::asio::detail::reactor::per_descriptor_data data_{};
    int fd_ = -1;
    bool shared_ = false;
    bool first_wait_[2] = {true, true};  // reading, writing
};

}  // namespace zelto::http
