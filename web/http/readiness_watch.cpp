#include "web/http/readiness_watch.h"

#include <unistd.h>

#include <boost/asio/detail/reactor_op.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <utility>

namespace zelto::http {

namespace {

using boost::asio::detail::reactor_op;

// The queued wait. Tried at once when the reactor has seen an edge since the
// last completed try, otherwise at the next edge: either way it is done, and
// "exhausted", so that the reactor tries the next wait only after a new edge.
// The first wait of each direction after the registration is not tried at
// once: the reactor counts the registration itself as an edge, but the kernel
// reports a socket that is ready already when it is registered (or, for
// writing, when writes are first watched), so that try would only wake the
// caller for nothing.
class ReadinessOp final : public reactor_op {
public:
    ReadinessOp(ReadinessWatch::Callback callback, void* target, bool first)
        : reactor_op(boost::system::error_code(), &Perform, &Complete),
          callback_(callback),
          target_(target),
          skip_try_(first) {}

private:
    static status Perform(reactor_op* base) {
        auto* op = static_cast<ReadinessOp*>(base);
        if (op->skip_try_) {
            op->skip_try_ = false;
            return not_done;
        }
        return done_and_exhausted;
    }

    // `owner` is null when the reactor is torn down with the wait queued:
    // the wait is only freed.
    static void Complete(void* owner, boost::asio::detail::operation* base, const boost::system::error_code&,
                         std::size_t) {
        auto* op = static_cast<ReadinessOp*>(base);
        ReadinessWatch::Callback callback = op->callback_;
        void* target = op->target_;
        boost::system::error_code error = op->ec_;
        delete op;
        if (owner != nullptr) callback(target, error);
    }

    ReadinessWatch::Callback callback_;
    void* target_;
    bool skip_try_;
};

}  // namespace

ReadinessWatch::ReadinessWatch(boost::asio::io_context& context)
    : reactor_(boost::asio::use_service<boost::asio::detail::reactor>(context)) {
    // The io_context runs the reactor only once an I/O object has asked for
    // it (as Asio's own do when they are made).
    reactor_.init_task();
}

ReadinessWatch::~ReadinessWatch() { Close(); }

void ReadinessWatch::Register(int fd, bool shared) {
    if (int error = reactor_.register_descriptor(fd, data_)) {
        throw boost::system::system_error(error, boost::system::system_category(), "registering a socket");
    }
    fd_ = fd;
    shared_ = shared;
    first_wait_[0] = first_wait_[1] = true;
}

void ReadinessWatch::Wait(bool for_write, Callback callback, void* target, bool ready_now) {
    auto* op = new ReadinessOp(callback, target, std::exchange(first_wait_[for_write], false));
    if (ready_now) return reactor_.post_immediate_completion(op, /*is_continuation=*/true);
    // A continuation: completed at once, it waits in this thread's own queue.
    reactor_.start_op(for_write ? boost::asio::detail::reactor::write_op : boost::asio::detail::reactor::read_op, fd_,
                      data_, op, /*is_continuation=*/true, /*allow_speculative=*/true);
}

void ReadinessWatch::Cancel() {
    if (fd_ >= 0) reactor_.cancel_ops(fd_, data_);
}

void ReadinessWatch::Close() {
    if (fd_ < 0) return;
    // A socket of this descriptor only leaves the kernel's watch list as it
    // closes. (A process being started may hold it a moment longer: until
    // that one runs its program, the socket can still report readiness,
    // which wakes whatever reuses the registration for nothing.)
    reactor_.deregister_descriptor(fd_, data_, /*closing=*/!shared_);
    ::close(fd_);
    reactor_.cleanup_descriptor_data(data_);
    fd_ = -1;
}

}  // namespace zelto::http
