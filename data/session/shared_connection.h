// The service-wide connection and the shared transaction.
//
// The service start opens the connection, the service stop disconnects it,
// and request threads use it through a lease: holding a lease gives the
// thread the connection to itself (other threads wait), and a thread may take
// further leases while it holds one. The shared transaction holds a lease from
// BeginSharedTransaction to its commit or rollback, so no other request sees
// or ends it. Query helpers called without a connection lease it for the call.
#pragma once

#include <mutex>
#include <string>

#include "data/session/connection.h"

namespace zelto {

class SharedConnectionLease {
public:
    SharedConnectionLease() = default;
    SharedConnectionLease(SharedConnectionLease&& other) noexcept;
    SharedConnectionLease& operator=(SharedConnectionLease&& other) noexcept;
    // The thread's last lease ends: a session that the leases changed (user
    // variable, temporary table, failed statement...) is swapped for a clean
    // one, so nothing of one request reaches the next.
    ~SharedConnectionLease();

    Connection* get() const { return connection_; }
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_; }
    explicit operator bool() const { return connection_ != nullptr; }

private:
    friend SharedConnectionLease LeaseSharedConnection();
    void Release();
    std::unique_lock<std::recursive_mutex> lock_;
    Connection* connection_ = nullptr;
};

// The service start: creates the connection when missing and connects it
// from section DADOS of Config.ini; raises when the connect fails.
void OpenSharedConnection();
// The service stop: disconnects it (it stays, and the next
// GetSharedConnection connects it again).
void DisconnectSharedConnection();
bool SharedConnectionExists();
// Tests only: back to the state at process start (no service-wide connection).
void ResetSharedConnectionForTesting();

// The service-wide connection, connected: returned as it is when connected
// (Config.ini is not read), else connected with the current DADOS settings,
// created first when it does not exist yet.
SharedConnectionLease GetSharedConnection();
// The service-wide connection as it is (possibly disconnected). Raises
// DatabaseError when it does not exist yet.
SharedConnectionLease LeaseSharedConnection();

// The shared transaction on the service-wide connection (isolation level
// read uncommitted). Begin on a thread that already holds it raises;
// Commit and Rollback on a thread that does not hold it raise.
void BeginSharedTransaction();
void CommitSharedTransaction();
void CommitSharedTransaction2();
void RollbackSharedTransaction();
bool ThisThreadHoldsSharedTransaction();
// Rolls back the shared transaction when this thread left it open (for the
// end of a request, so a failure never leaves it behind).
void RollbackSharedTransactionIfOpen();

// Begins the shared transaction and rolls it back when it goes out of scope
// without a commit.
class SharedTransactionScope {
public:
    SharedTransactionScope() { BeginSharedTransaction(); }
    ~SharedTransactionScope() { RollbackSharedTransactionIfOpen(); }
    SharedTransactionScope(const SharedTransactionScope&) = delete;
    SharedTransactionScope& operator=(const SharedTransactionScope&) = delete;
    void Commit() { CommitSharedTransaction(); }
    void Rollback() { RollbackSharedTransaction(); }
};

// The user id written into audit rows; nothing in this service sets it.
std::string CurrentUserId();
void SetCurrentUserId(const std::string& id);

}  // namespace zelto
