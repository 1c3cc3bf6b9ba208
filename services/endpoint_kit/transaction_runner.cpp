#include "services/endpoint_kit/transaction_runner.h"

#include <exception>

namespace zelto {

namespace {
constexpr unsigned kDeadlockError = 1213;
}  // namespace

std::string RunInTransaction(Connection& connection, const std::function<void()>& work, int deadlock_attempts) {
    for (int attempt = 1;; ++attempt) {
        Transaction transaction = BeginConnectionTransaction(connection);
        try {
            work();
            transaction.Commit();
            return "";
        } catch (const std::exception& e) {
            const auto* database_error = dynamic_cast<const DatabaseError*>(&e);
            std::string message = e.what();
            try {
                transaction.Rollback();
            } catch (...) {
            }
            if (database_error && database_error->Code() == kDeadlockError && attempt < deadlock_attempts) continue;
            // A failure must never read as success to the caller.
            return message.empty() ? std::string("Falha ao gravar") : message;
        }
    }
}

}  // namespace zelto
