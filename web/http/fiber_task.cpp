#include "web/http/fiber_task.h"

#include <thread>

namespace zelto::http {

namespace {

thread_local FiberTask* current_task = nullptr;

}  // namespace

FiberTask::FiberTask(boost::asio::io_context& context, Step body, Step done, void* target)
    : context_(context), body_(body), done_(done), target_(target), fiber_(&FiberTask::Run, this), timer_(context) {}

FiberTask::~FiberTask() {
    // The sockets are their owners' (a database session): they only leave the reactor.
    for (auto& watch : watches_) watch->Release();
}

void FiberTask::Start(boost::asio::io_context& context, Step body, Step done, void* target) {
    (new FiberTask(context, body, done, target))->Continue();
}

FiberTask* FiberTask::Current() { return current_task; }

void FiberTask::Run(void* task) {
    auto* self = static_cast<FiberTask*>(task);
    self->body_(self->target_);
}

void FiberTask::Continue() {
    FiberTask* outer = current_task;
    current_task = this;
    bool ended = fiber_.Resume();
    current_task = outer;
    if (!ended) return;
    Step done = done_;
    void* target = target_;
    delete this;
    done(target);
}

ReadinessWatch& FiberTask::WatchOf(int fd) {
    for (auto& watch : watches_)
        if (watch->fd() == fd) return *watch;
    auto watch = std::make_unique<ReadinessWatch>(context_);
    watch->Register(fd, /*shared=*/true);
    watches_.push_back(std::move(watch));
    return *watches_.back();
}

int FiberTask::WaitForSocket(int fd, int wait_for, unsigned timeout_ms) {
    int for_socket = wait_for & (kWaitRead | kWaitWrite | kWaitExcept);
    ReadinessWatch* watch = nullptr;
    if (for_socket != 0) {
        watch = &WatchOf(fd);
        // Exceptional data is not something the reactor tells apart: a read
        // wait covers it (the client's next call finds what came).
        watch->Wait((for_socket & kWaitWrite) != 0 && (for_socket & (kWaitRead | kWaitExcept)) == 0,
                    &FiberTask::SocketReady, this);
    }
    ++wait_number_;
    if (wait_for & kWaitTimeout) {
        timer_.expires_after(std::chrono::milliseconds(timeout_ms));
        timer_.async_wait([this, number = wait_number_](const boost::system::error_code& error) {
            if (error || !waiting_ || number != wait_number_) return;
            if (waiting_on_) waiting_on_->Cancel();  // its completion is ignored
            Wake(kWaitTimeout);
        });
    }
    waiting_on_ = watch;
    asked_ = for_socket;
    happened_ = 0;
    waiting_ = true;
    fiber_.Suspend();
    return happened_;
}

void FiberTask::Pause(std::chrono::milliseconds pause) {
    ++wait_number_;
    timer_.expires_after(pause);
    timer_.async_wait([this, number = wait_number_](const boost::system::error_code& error) {
        if (error || !waiting_ || number != wait_number_) return;
        Wake(kWaitTimeout);
    });
    waiting_on_ = nullptr;
    asked_ = 0;
    waiting_ = true;
    fiber_.Suspend();
}

void FiberTask::SocketReady(void* task, const boost::system::error_code& error) {
    auto* self = static_cast<FiberTask*>(task);
    // Cancelled: the time-out came first and has woken the fiber.
    if (error == boost::asio::error::operation_aborted || !self->waiting_) return;
    self->timer_.cancel();
    self->Wake(self->asked_);
}

void FiberTask::Wake(int happened) {
    waiting_ = false;
    waiting_on_ = nullptr;
    happened_ = happened;
    Continue();  // may free this task
}

int FiberWaits::WaitForSocket(int fd, int wait_for, unsigned timeout_ms) {
    if (FiberTask* task = FiberTask::Current()) return task->WaitForSocket(fd, wait_for, timeout_ms);
    return PollSocket(fd, wait_for, timeout_ms);
}

void FiberWaits::Pause(std::chrono::milliseconds pause) {
    if (FiberTask* task = FiberTask::Current()) return task->Pause(pause);
    std::this_thread::sleep_for(pause);
}

}  // namespace zelto::http
