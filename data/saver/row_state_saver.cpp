#include "data/saver/row_state_saver.h"

#include <optional>
#include <utility>
#include <vector>

#include "data/saver/row_batch_writer.h"
#include "data/saver/sequence.h"
#include "data/saver/sql_controller.h"
#include "data/session/shared_connection.h"

namespace zelto {

namespace {

TTipoExec CommandForFlag(std::string_view flag) {
    if (flag == "I") return TTipoExec::teInsert;
    if (flag == "E") return TTipoExec::teUpdate;
    if (flag == "D") return TTipoExec::teDelete;
    return TTipoExec::teInsertOrUpdate;  // "N", "X", anything else, no column
}

}  // namespace

// The controller's friend: it reaches the controller's checks and settings
// the editing side keeps to itself.
void SaveDataSetToTable(DataSet& dataset, std::string_view table, bool own_transaction, Connection* connection,
                        bool remove_deleted, bool generate_codes) {
    SharedConnectionLease lease;
    if (!connection) {
        lease = LeaseSharedConnection();
        connection = lease.get();
    }
    TSQLController controller(std::string(table), "", nullptr, connection, false, "", false);
    controller.GeraCodigo = generate_codes;
    controller.attached_ = false;  // the caller's dataset keeps its own handlers only
    controller.SetCds(dataset);

    DataSet& d = dataset;
    // Inside a transaction a failure takes back every row written so far, so
    // the dataset must take back its side too (flags, stamps, codes, the "D"
    // rows it let go, a pending edit): a retry then writes what this call
    // meant. Outside one the rows written so far stay written, and the
    // dataset keeps saying so.
    std::optional<DataSet::Checkpoint> before;
    if (d.Active() && (own_transaction || connection->InTransaction())) before = d.TakeCheckpoint();
    if (d.State() == DataSetState::kEdit || d.State() == DataSetState::kInsert) d.Post();
    const bool was_filtered = d.Filtered();
    d.SetFiltered(false);
    const int flag_field = d.FindFieldIndex(kRowStateField);
    const bool stamped = d.HasField("datacadastro") || d.HasField("dataalterado") || d.HasField("dataalteracao");
    try {
        // The rows as they stand now, so each is visited once even when
        // deletes remove rows or posting moves a row in an index order.
        std::vector<uint32_t> rows;
        rows.reserve(d.RecordCount());
        for (size_t i = 0; i < d.RecordCount(); ++i) rows.push_back(d.RowAt(i).Row());

        if (!controller.Layout().KeyIdentifiesRow()) {
            // Refuse before the first write, not half-way through the rows.
            for (uint32_t id : rows) {
                RowView row(d, id);
                std::string flag = flag_field >= 0 ? row.AsString(static_cast<size_t>(flag_field)) : "";
                TTipoExec kind = CommandForFlag(flag);
                if (kind == TTipoExec::teUpdate) controller.RefuseUnidentifiedWrite("a alteração");
                if (kind == TTipoExec::teDelete) controller.RefuseUnidentifiedWrite("a exclusão");
                if (kind != TTipoExec::teInsertOrUpdate) continue;
                if (controller.FCampoRestricaoIOU.empty()) controller.FCampoRestricaoIOU = controller.GetCampoChave();
                const std::string& column = controller.FCampoRestricaoIOU;
                if (controller.RowExists(column, row.AsString(column)))
                    controller.RefuseUnidentifiedWrite("a alteração");
            }
        }

        // Every value against its column, before the first write: the
        // server would store a number past its column clamped, a fraction
        // rounded into a whole number, a key cut (column_values.h).
        for (uint32_t id : rows) {
            RowView row(d, id);
            const TTipoExec kind =
                CommandForFlag(flag_field >= 0 ? row.AsString(static_cast<size_t>(flag_field)) : "");
            if (kind == TTipoExec::teDelete) continue;
            RequireRowFitsColumns(controller.Layout(), row, kind == TTipoExec::teUpdate);
        }

        Transaction transaction;
        if (own_transaction) transaction = BeginConnectionTransaction(*connection);
        // New rows in a transaction go many to a statement (row_batch_writer.h).
        if (before && !generate_codes && InsertNewRowsInBatches(d, rows, controller.Layout(), *connection))
            rows.clear();
        d.First();
        for (uint32_t id : rows) {
            if (d.IsEmpty()) break;
            if (d.Bookmark() != id && !d.GotoBookmark(id)) continue;
            d.Edit();
            if (stamped) SetRowStamps(d, ServerNow(true));
            const std::string flag = flag_field >= 0 ? d.FieldAt(static_cast<size_t>(flag_field)).AsString() : "";
            const TTipoExec kind = CommandForFlag(flag);
            if (kind == TTipoExec::teDelete) {
                controller.Executar(kind, remove_deleted);
                // The row that took the deleted one's place is current now.
                if (remove_deleted) continue;
            } else {
                controller.Executar(kind, false);
                controller.SetValFlag("N");
            }
            d.Post();
            d.Next();
        }
        if (own_transaction) transaction.Commit();
    } catch (...) {
        // Our own transaction has rolled back on the way here; the caller's
        // is the caller's to roll back.
        if (before) {
            d.RestoreCheckpoint(std::move(*before));
        } else {
            if (d.State() == DataSetState::kEdit) d.Cancel();
            d.SetFiltered(was_filtered);
        }
        throw;
    }
    d.SetFiltered(was_filtered);
    if (d.Active()) d.First();
}

}  // namespace zelto
