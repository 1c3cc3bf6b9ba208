// The transaction step every pre-sale app write ends with, and the texts the
// writes share.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/connection.h"
#include "services/endpoint_kit/transaction_runner.h"

namespace zelto::prevenda {

inline constexpr std::string_view kInvalidToken = "Token Inválido";

inline constexpr int kWriteAttempts = 5;

// Begins a transaction on `connection`, runs `work`, commits: empty when
// done, else the failure's message after the rollback (never empty). The
// work draws its counters inside, so a number is taken only by a row that is
// written; two first draws of a counter that does not exist yet may deadlock
// on its row, and then the whole work runs again.
inline std::string RunWriteTransaction(Connection& connection, const std::function<void()>& work) {
    return RunInTransaction(connection, work, kWriteAttempts);
}

}  // namespace zelto::prevenda
