// This process's limit on open descriptors, lowered for one test: what the
// service is handed by a shell or a service manager that keeps it low.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace zelto::test {

inline rlimit OpenFileLimit() {
    rlimit limit{};
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    return limit;
}

// Sets the soft limit for its lifetime (child processes started meanwhile
// inherit it) and gives the old one back after.
class LoweredSoftFileLimit {
public:
    explicit LoweredSoftFileLimit(rlim_t soft) : saved_(OpenFileLimit()) {
        rlimit lowered = saved_;
        lowered.rlim_cur = soft;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~LoweredSoftFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    LoweredSoftFileLimit(const LoweredSoftFileLimit&) = delete;
    LoweredSoftFileLimit& operator=(const LoweredSoftFileLimit&) = delete;

private:
    rlimit saved_;
};

}  // namespace zelto::test
