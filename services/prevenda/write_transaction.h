// The transaction step every pre-sale app write ends with, and the texts the
// writes share.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "data/connection.h"

namespace zelto::prevenda {

inline constexpr std::string_view kInvalidToken = "Token Inválido";

inline constexpr unsigned kDeadlockError = 1213;
inline constexpr int kWriteAttempts = 5;

// Begins a transaction on `connection`, runs `work`, commits: empty when
// done, else the failure's message after the rollback (never empty). The
// work draws its counters inside, so a number is taken only by a row that is
// written; two first draws of a counter that does not exist yet may deadlock
// on its row, and then the whole work runs again (the server has already
// rolled the loser back), as a retry by the user would.
inline std::string RunWriteTransaction(Connection& connection, const std::function<void()>& work) {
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
                // A session lost on the way leaves the server to drop the
                // transaction with it.
            }
            if (database_error && database_error->Code() == kDeadlockError && attempt < kWriteAttempts) continue;
            // A failure must never read as success to the caller.
            return message.empty() ? std::string("Falha ao gravar") : message;
        }
    }
}

}  // namespace zelto::prevenda
