// The number of files the service may hold open. Each connection of a
// terminal, app or page is one descriptor, and so is each database
// connection of the pool, each log and each static file being sent; the
// soft limit a shell or an old service manager hands down (often 1024) is
// reached by a busy store long before the machine's own limit.
#pragma once

namespace zelto {

// Raises the soft limit on open descriptors (RLIMIT_NOFILE) to the hard
// limit. Called once by the service executable, before the program entry
// starts any thread or opens any connection. A refusal leaves the limit as it was: the
// service still runs, only with fewer connections at a time.
void RaiseOpenFileLimit();

}  // namespace zelto
