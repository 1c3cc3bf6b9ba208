#include "services/endpoint_kit/transaction_runner.h"

#include <exception>

namespace zelto {

std::string RunInTransaction(Connection& connection, const std::function<void()>& work) {
    Transaction transaction = BeginConnectionTransaction(connection);
    try {
        work();
        transaction.Commit();
        return "";
    } catch (const std::exception& e) {
        try {
            transaction.Rollback();
        } catch (...) {
        }
        std::string message = e.what();
        // A failure must never read as success to the caller.
        return message.empty() ? std::string("Falha ao gravar") : message;
    }
}

}  // namespace zelto
