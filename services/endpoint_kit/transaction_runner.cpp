#include "services/endpoint_kit/transaction_runner.h"

#include <exception>

#include "util/log.h"

namespace zelto {

namespace {

bool IsDeadlock(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
        return e.Code() == kDeadlockError;
    } catch (...) {
        return false;
    }
}

// The failure of the work's last run (rolled back), or null once committed.
// A failure to begin the transaction is raised: it is none of the work's.
std::exception_ptr RunAttempts(Connection& connection, const std::function<void()>& work, int deadlock_attempts) {
    for (int attempt = 1;; ++attempt) {
        Transaction transaction = BeginConnectionTransaction(connection);
        std::exception_ptr failure;
        try {
            work();
            transaction.Commit();
            return nullptr;
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            transaction.Rollback();
        } catch (...) {
        }
        if (!IsDeadlock(failure) || attempt >= deadlock_attempts) return failure;
    }
}

}  // namespace

void CommitInTransaction(Connection& connection, const std::function<void()>& work, int deadlock_attempts) {
    if (std::exception_ptr failure = RunAttempts(connection, work, deadlock_attempts))
        std::rethrow_exception(failure);
}

std::string RunInTransaction(Connection& connection, const std::function<void()>& work, int deadlock_attempts) {
    const std::exception_ptr failure = RunAttempts(connection, work, deadlock_attempts);
    if (!failure) return "";
    std::string message;
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
        // A busy database already reads as kDatabaseBusy; the server's own
        // words go to the log.
        if (IsDatabaseBusy(e.Code())) {
            try {
                WriteLog(std::string("Gravação desfeita, banco de dados ocupado: ") + e.ServerText());
            } catch (...) {
            }
        }
        message = e.what();
    } catch (const std::exception& e) {
        message = e.what();
    }
    // A failure must never read as success to the caller.
    return message.empty() ? std::string("Falha ao gravar") : message;
}

}  // namespace zelto
