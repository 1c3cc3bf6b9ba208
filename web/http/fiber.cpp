/*
 * Each fiber gets an anonymous mapping whose lowest page is made inaccessible; freed mappings go
 * back to a per-thread cache. The constructor builds a ucontext that enters Entry with the Fiber's
 * address split into two unsigned halves. Resume swaps from the caller into the fiber, and Suspend
 * swaps back. Entry runs the body, marks the fiber ended and jumps back to the caller, telling
 * ASan and TSan of every switch. For tests, stacks can be pre-filled with a mark so that the
 * destructor can record how deep each one was written.
 */
#include "web/http/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define ZELTO_FIBER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define ZELTO_FIBER_TSAN 1
#endif

namespace zelto::http {

namespace {

thread_local Fiber* current_fiber = nullptr;

size_t PageBytes() {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

// With 4096-byte pages a mapping is 262144 + 4096 = 266240 bytes.
size_t MappingBytes() { return Fiber::kStackBytes + PageBytes(); }

// Freed stacks kept for the thread's next fibers: mapping one costs system
// calls and page faults, reusing one costs neither. Bounded; the rest are
// unmapped.
constexpr size_t kCachedStacks = 64;

struct StackCache {
    std::vector<void*> stacks;
    ~StackCache() {
        for (void* stack : stacks) ::munmap(stack, MappingBytes());
    }
};

// At thread exit its destructor unmaps every stack still cached.
thread_local StackCache stack_cache;

// The stack measure of tests (Fiber::MeasureStacks).
constexpr unsigned char kStackMark = 0xA5;
std::atomic<bool> measuring{false};
std::atomic<size_t> deepest_use{0};

// The bytes of a marked stack written to: from its top down to the lowest
// byte that no longer holds the mark.
size_t StackUse(const unsigned char* bottom) {
    // The scan starts at the lowest usable byte, since the stack grows down toward it; if the
    // first 200000 bytes still hold the mark, 62144 bytes were used.
    size_t untouched = 0;
    while (untouched < Fiber::kStackBytes && bottom[untouched] == kStackMark) ++untouched;
    return Fiber::kStackBytes - untouched;
}

void* TakeStack() {
    // A cached stack already has its guard page protected, so it is returned as is.
    if (!stack_cache.stacks.empty()) {
        void* stack = stack_cache.stacks.back();
        stack_cache.stacks.pop_back();
        return stack;
    }
    void* stack = ::mmap(nullptr, MappingBytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) throw std::bad_alloc();
    // The lowest page guards against overflow: the stack grows down to it.
    if (::mprotect(stack, PageBytes(), PROT_NONE) != 0) {
        ::munmap(stack, MappingBytes());
        throw std::bad_alloc();
    }
    return stack;
}

void GiveBackStack(void* stack) {
    // push_back may throw while growing the vector; the stack is then unmapped instead, so this
    // never throws from the destructor.
    if (stack_cache.stacks.size() < kCachedStacks) {
        try {
            stack_cache.stacks.push_back(stack);
            return;
        } catch (...) {
        }
    }
    ::munmap(stack, MappingBytes());
}

// The sanitizers' view of a switch: before it, where the thread goes; after
// it, where it came from.
void StartSwitch([[maybe_unused]] void** fake_stack, [[maybe_unused]] const void* bottom,
                 [[maybe_unused]] size_t bytes) {
#ifdef ZELTO_FIBER_ASAN
    __sanitizer_start_switch_fiber(fake_stack, bottom, bytes);
#endif
}

void FinishSwitch([[maybe_unused]] void* fake_stack, [[maybe_unused]] const void** bottom,
                  [[maybe_unused]] size_t* bytes) {
#ifdef ZELTO_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, bottom, bytes);
#endif
}

}  // namespace

Fiber::Fiber(Body body, void* argument) : body_(body), argument_(argument), stack_(TakeStack()) {
    // getcontext must fill context_ before makecontext may change it.
    if (::getcontext(&context_) != 0) {
        GiveBackStack(stack_);
        throw std::bad_alloc();
    }
    if (measuring.load(std::memory_order_relaxed)) {
        // Only the usable bytes above the guard page are marked; writing to the PROT_NONE page
        // would fault.
        std::memset(static_cast<char*>(stack_) + PageBytes(), kStackMark, kStackBytes);
        measured_ = true;
    }
    context_.uc_stack.ss_sp = static_cast<char*>(stack_) + PageBytes();
    context_.uc_stack.ss_size = kStackBytes;
    context_.uc_link = nullptr;  // Entry never returns: it switches back itself
    // makecontext passes only int-sized arguments, so the pointer travels as two 32-bit halves
    // that Entry joins again.
    auto self = reinterpret_cast<uintptr_t>(this);
    ::makecontext(&context_, reinterpret_cast<void (*)()>(&Fiber::Entry), 2, static_cast<unsigned>(self >> 32),
                  static_cast<unsigned>(self & 0xffffffffu));
#ifdef ZELTO_FIBER_TSAN
    sanitizer_fiber_ = __tsan_create_fiber(0);
#endif
}

Fiber::~Fiber() {
#ifdef ZELTO_FIBER_TSAN
    if (sanitizer_fiber_) __tsan_destroy_fiber(sanitizer_fiber_);
#endif
    if (measured_) {
        size_t used = StackUse(static_cast<const unsigned char*>(stack_) + PageBytes());
        size_t seen = deepest_use.load(std::memory_order_relaxed);
        // On failure compare_exchange_weak reloads seen, so the loop stops once the recorded
        // maximum is at least used.
        while (used > seen && !deepest_use.compare_exchange_weak(seen, used, std::memory_order_relaxed)) {
        }
    }
    GiveBackStack(stack_);
}

Fiber* Fiber::Current() { return current_fiber; }

void Fiber::MeasureStacks(bool on) {
    deepest_use.store(0, std::memory_order_relaxed);
    measuring.store(on, std::memory_order_relaxed);
}

size_t Fiber::DeepestStackUse() { return deepest_use.load(std::memory_order_relaxed); }

bool Fiber::Resume() {
    // Saving the outer fiber lets a fiber resume another and find itself current again afterwards.
    Fiber* outer = current_fiber;
    current_fiber = this;
    void* fake_stack = nullptr;
    // ASan is told the thread moves onto this fiber's usable stack range.
    StartSwitch(&fake_stack, static_cast<char*>(stack_) + PageBytes(), kStackBytes);
#ifdef ZELTO_FIBER_TSAN
    caller_sanitizer_fiber_ = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(sanitizer_fiber_, 0);
#endif
    ::swapcontext(&caller_, &context_);
    // The swap returns here once the fiber has suspended or ended.
    FinishSwitch(fake_stack, nullptr, nullptr);
    current_fiber = outer;
    return ended_;
}

void Fiber::Suspend() {
    void* fake_stack = nullptr;
    // The caller's stack bounds were recorded by FinishSwitch when the fiber was entered or last
    // resumed.
    StartSwitch(&fake_stack, caller_stack_, caller_stack_bytes_);
#ifdef ZELTO_FIBER_TSAN
    __tsan_switch_to_fiber(caller_sanitizer_fiber_, 0);
#endif
    ::swapcontext(&context_, &caller_);
    // The bounds are recorded again on each return, because the next resumer's stack is the one to
    // switch back to.
    FinishSwitch(fake_stack, &caller_stack_, &caller_stack_bytes_);
}

void Fiber::Entry(unsigned high, unsigned low) {
    auto* self = reinterpret_cast<Fiber*>((static_cast<uintptr_t>(high) << 32) | low);
    // The first entry completes the switch Resume began, and records the caller's stack for
    // Suspend.
    FinishSwitch(nullptr, &self->caller_stack_, &self->caller_stack_bytes_);
    self->body_(self->argument_);
    // This is set before switching back so that Resume returns true.
    self->ended_ = true;
    // For good: the sanitizer may forget this stack's fake frames.
    StartSwitch(nullptr, self->caller_stack_, self->caller_stack_bytes_);
#ifdef ZELTO_FIBER_TSAN
    __tsan_switch_to_fiber(self->caller_sanitizer_fiber_, 0);
#endif
    ::setcontext(&self->caller_);
}

}  // namespace zelto::http
