/*
 * Keeps one process-wide Connection behind a recursive mutex and hands it out through leases, so a
 * thread holding a lease has the connection to itself and may lease again without deadlocking. A
 * thread-local depth counts this thread's nested leases, so only the outermost release refreshes a
 * changed session. The shared transaction parks a lease in a thread-local optional from Begin to
 * Commit or Rollback, which keeps the mutex held by that thread for the whole transaction. The
 * current user id sits under its own mutex, so reading or setting it never waits for a lease.
 */
#include "data/session/shared_connection.h"

#include <atomic>
#include <memory>
#include <optional>

namespace zelto {

namespace {

struct SharedState {
    std::recursive_mutex mutex;  // held by a lease
    std::unique_ptr<Connection> connection;
    std::atomic<bool> exists{false};  // read without waiting for a lease
    std::mutex user_mutex;
    std::string current_user_id;
};

SharedState& State() {
    // The state is never deleted, so no exit-time destructor can find the mutex already gone.
    static SharedState* state = new SharedState;  // lives until the process ends
    return *state;
}

// Requests that hold a pooled session may wait for the service-wide
// connection: it keeps its place under the cap when the server drops its
// session, or it could wait for a place they hold.
std::unique_ptr<Connection> NewSharedConnection() {
    auto connection = std::make_unique<Connection>();
    connection->KeepPlaceWhenSessionIsLost();
    return connection;
}

// The lease the shared transaction holds, on the thread that began it.
thread_local std::optional<SharedConnectionLease> transaction_lease;
// Leases this thread holds.
thread_local int lease_depth = 0;

}  // namespace

SharedConnectionLease::SharedConnectionLease(SharedConnectionLease&& other) noexcept
    : lock_(std::move(other.lock_)), connection_(other.connection_) {
    // The lock moved along with the connection, so the source's Release finds no lock and does
    // nothing.
    other.connection_ = nullptr;
}

SharedConnectionLease& SharedConnectionLease::operator=(SharedConnectionLease&& other) noexcept {
    if (this != &other) {
        Release();
        lock_ = std::move(other.lock_);
        connection_ = other.connection_;
        other.connection_ = nullptr;
    }
    return *this;
}

SharedConnectionLease::~SharedConnectionLease() { Release(); }

void SharedConnectionLease::Release() {
    if (!lock_.owns_lock()) return;
    // Only the outermost lease on this thread refreshes the session. It does so before unlocking,
    // so no other thread can take the connection in between.
    if (--lease_depth == 0 && connection_) connection_->RefreshSessionIfChanged();
    connection_ = nullptr;
    lock_.unlock();
}

SharedConnectionLease LeaseSharedConnection() {
    SharedState& s = State();
    SharedConnectionLease lease;
    lease.lock_ = std::unique_lock<std::recursive_mutex>(s.mutex);
    // The depth grows before the existence check. If the check throws, the lease's destructor
    // decrements the depth again and unlocks, and it finds no connection to refresh.
    ++lease_depth;
    if (!s.connection) throw DatabaseError(0, "The service-wide database connection does not exist");
    lease.connection_ = s.connection.get();
    return lease;
}

void OpenSharedConnection() {
    SharedState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!s.connection) {
        s.connection = NewSharedConnection();
        s.exists = true;
    }
    if (!s.connection->Connected()) ConfigureConnection(*s.connection);
}

void DisconnectSharedConnection() {
    SharedState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.connection) s.connection->Disconnect();
}

void ResetSharedConnectionForTesting() {
    SharedState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.connection.reset();
    s.exists = false;
}

bool SharedConnectionExists() { return State().exists.load(); }

SharedConnectionLease GetSharedConnection() {
    SharedState& s = State();
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        if (!s.connection) {
            s.connection = NewSharedConnection();
            s.exists = true;
        }
    }
    SharedConnectionLease lease = LeaseSharedConnection();
    // Connecting happens under the lease, so no other thread sees the connection while it is
    // connecting.
    if (!lease->Connected()) ConfigureConnection(*lease);
    return lease;
}

bool ThisThreadHoldsSharedTransaction() { return transaction_lease.has_value(); }

void BeginSharedTransaction() {
    if (transaction_lease) throw DatabaseError(0, "The shared transaction is already active on this thread");
    SharedConnectionLease lease = LeaseSharedConnection();
    if (!lease->Connected()) ConfigureConnection(*lease);
    lease->StartTransaction(IsolationLevel::kReadUncommitted);
    // Moving the lease into the thread-local slot keeps the mutex locked by this thread until
    // Commit or Rollback moves the lease out again.
    transaction_lease.emplace(std::move(lease));
}

void CommitSharedTransaction() {
    if (!transaction_lease) throw DatabaseError(0, "No shared transaction is active on this thread");
    // The lease is taken out and the slot is cleared before Commit. If Commit throws, the thread
    // no longer holds the transaction, and the local lease still releases the lock.
    SharedConnectionLease lease = std::move(*transaction_lease);
    transaction_lease.reset();
    lease->Commit();
}

void CommitSharedTransaction2() { CommitSharedTransaction(); }

void RollbackSharedTransaction() {
    if (!transaction_lease) throw DatabaseError(0, "No shared transaction is active on this thread");
    SharedConnectionLease lease = std::move(*transaction_lease);
    transaction_lease.reset();
    lease->Rollback();
}

void RollbackSharedTransactionIfOpen() {
    if (!transaction_lease) return;
    try {
        RollbackSharedTransaction();
    } catch (...) {
        // The connection is marked for a fresh session; nothing else to undo.
    }
}

std::string CurrentUserId() {
    SharedState& s = State();
    // A separate mutex, so the id is read and set without waiting for a lease.
    std::lock_guard<std::mutex> lock(s.user_mutex);
    return s.current_user_id;
}

void SetCurrentUserId(const std::string& id) {
    SharedState& s = State();
    std::lock_guard<std::mutex> lock(s.user_mutex);
    s.current_user_id = id;
}

}  // namespace zelto
