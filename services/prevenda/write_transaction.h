// The transaction step every pre-sale app write ends with, and the texts the
// writes share.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "data/dataset/dataset.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/session/connection.h"
#include "services/endpoint_kit/transaction_runner.h"

namespace zelto::prevenda {

inline constexpr int kWriteAttempts = 5;

// Begins a transaction on `connection`, runs `work`, commits: empty when
// done, else the failure's message after the rollback (never empty). The
// work draws its counters inside, so a number is taken only by a row that is
// written; two first draws of a counter that does not exist yet may deadlock
// on its row, and then the whole work runs again.
inline std::string RunWriteTransaction(Connection& connection, const std::function<void()>& work) {
    return RunInTransaction(connection, work, kWriteAttempts);
}

// Sets each named column of the row being edited to its text, as the app
// sent it.
inline void SetTextColumns(DataSet& row, std::initializer_list<std::pair<std::string_view, std::string_view>> texts) {
    for (const auto& [column, text] : texts) row[column].SetString(text);
}

// Writes the single row of `record` to `table` in one write transaction; a
// new row first draws its six-digit `codigo` inside that transaction, so a
// code is taken only by a row that is written.
inline std::string SaveRecordWithNewCode(Connection& connection, DataSet& record, const std::string& table,
                                         bool is_new) {
    return RunWriteTransaction(connection, [&] {
        if (is_new) {
            const std::string codigo = NextSequenceValue(table, "codigo", 6, &connection);
            record.Edit();
            record["codigo"].SetString(codigo);
            record.Post();
        }
        SaveDataSetToTable(record, table, false, &connection, true, false);
    });
}

}  // namespace zelto::prevenda
