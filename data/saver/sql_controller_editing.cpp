// The table controller's editing side: new record, edit, cancel, save,
// navigation, soft delete with its justification, cascades and audit rows.
#include <vector>

#include "data/dataset/sql_literals.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/saver/sql_controller.h"
#include "data/saver/sql_controller_prompt.h"
#include "data/saver/sql_controller_sql.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "data/session/table_sql.h"
#include "util/command_line.h"
#include "util/message_dialog.h"
#include "util/text.h"

namespace zelto {

// ---------------------------------------------------------------- text prompt

namespace {

TextPrompt& InstalledPrompt() {
    // Function-local static: it is empty until SetTextPrompt installs a prompt, and it lasts for
    // the whole process.
    static TextPrompt prompt;
    return prompt;
}

bool IsEditing(const DataSet& d) { return d.State() == DataSetState::kEdit || d.State() == DataSetState::kInsert; }

// The visible rows' ids, so a walk that posts and deletes still visits each once.
std::vector<uint32_t> RowIds(const DataSet& d) {
    std::vector<uint32_t> rows;
    rows.reserve(d.RecordCount());
    // Row() is the stable id that WriteBatch later passes to GotoBookmark. The ids cover only the
    // rows that are visible now, which is why WriteBatch turns the filter off first.
    for (size_t i = 0; i < d.RecordCount(); ++i) rows.push_back(d.RowAt(i).Row());
    return rows;
}

}  // namespace

void SetTextPrompt(TextPrompt prompt) { InstalledPrompt() = std::move(prompt); }

std::string AskText(std::string_view caption, std::string_view prompt, std::string_view default_text) {
    const TextPrompt& installed = InstalledPrompt();
    // With no prompt installed the default text comes back unchanged, so Excluir receives "" and
    // refuses the delete.
    if (!installed) return std::string(default_text);
    return installed(caption, prompt, default_text);
}

// ---------------------------------------------------------------- select and navigation

std::string TSQLController::StoredCondition(std::string_view extra) const {
    if (where_.empty()) return std::string(extra);
    if (extra.empty()) return where_;
    // Neither part is put in parentheses: where_ "ativo=1" with extra "id > 5" gives "ativo=1 AND
    // id > 5".
    return where_ + " AND " + std::string(extra);
}

void TSQLController::OpenSelect(const std::string& condition, const std::string& order, bool keep_when_empty) {
    const std::string sql = ControllerOpenSql(select_, condition, order);
    // Clears the layout cache so Layout rebuilds even when the reopened dataset has the same field
    // count.
    layout_for_ = nullptr;
    if (!keep_when_empty) return OpenQuery(*cds_, sql, conexao_);
    // Stepping past the first or last record leaves the current one in place.
    DataSet found;
    OpenQuery(found, sql, conexao_);
    // An empty result leaves the current content and cursor as they were.
    if (found.Active() && !found.IsEmpty()) cds_->ReplaceContent(std::move(found));
}

namespace {

// One record, by the order field, when the dataset holds one record at a time.
std::string OrderClause(const std::string& field, bool descending) {
    // With no order field there is no ordering and no limit, so the whole selection is loaded.
    if (field.empty()) return {};
    // For field "codigo" and descending this gives " order by codigo DESC  limit 1".
    return " order by " + field + (descending ? " DESC " : "") + " limit 1";
}

}  // namespace

std::string TSQLController::OrderValueLiteral() {
    Field field = cds_->FieldByName(campo_ordem_);
    switch (FTipoCampoOrdem) {
        // The literal follows the field type, so the comparisons in Anterior and Proximo are
        // numeric or by date rather than by text.
        case TTipoCampo::tcInteger: return SqlInteger(field.AsInt());
        case TTipoCampo::tcCurrency:
        case TTipoCampo::tcNumeric: return SqlDecimal(field.AsMoney());
        case TTipoCampo::tcDate: return SqlDateTime(field.AsDateTime(), true);
        case TTipoCampo::tcAlfa: break;
    }
    return SqlQuoted(field.AsString());
}

void TSQLController::Refresh() {
    OpenSelect(StoredCondition(""), "", false);
    // The reopened dataset has lost the filter, so rows flagged "D" are hidden again here.
    SetFiltroOperacao(true);
}

void TSQLController::Localiza(std::string_view pWhere) { OpenSelect(StoredCondition(pWhere), "", false); }

void TSQLController::Primeiro() {
    if (carrega_registros_) return cds_->First();
    OpenSelect(StoredCondition(""), OrderClause(campo_ordem_, false), false);
}

void TSQLController::Ultimo() {
    if (carrega_registros_) return cds_->Last();
    OpenSelect(StoredCondition(""), OrderClause(campo_ordem_, true), false);
}

void TSQLController::Anterior() {
    DataSet& d = *cds_;
    if (!d.Active() || d.IsEmpty()) return;
    // OrderMin is compared as text against the current order value; when they are equal, the
    // cursor stays put.
    if (!campo_ordem_.empty() && !OrderMin.empty() && d.FieldByName(campo_ordem_).AsString() == OrderMin) return;
    if (carrega_registros_ || campo_ordem_.empty()) return d.Prior();
    // The previous record is the highest order value below the current one; at the first record
    // the query comes back empty and nothing changes.
    OpenSelect(StoredCondition(campo_ordem_ + " < " + OrderValueLiteral()), OrderClause(campo_ordem_, true), true);
}

void TSQLController::Proximo() {
    DataSet& d = *cds_;
    if (!d.Active() || d.IsEmpty()) return;
    if (!campo_ordem_.empty() && !OrderMax.empty() && d.FieldByName(campo_ordem_).AsString() == OrderMax) return;
    if (carrega_registros_ || campo_ordem_.empty()) return d.Next();
    OpenSelect(StoredCondition(campo_ordem_ + " > " + OrderValueLiteral()), OrderClause(campo_ordem_, false), true);
}

// ---------------------------------------------------------------- new record, edit, cancel

void TSQLController::GenerateKey() {
    Field key = cds_->FieldByName(key_field_);
    // Integer keys come from the counter with 0 digits, so they get no padding; a key of any other
    // kind gets GUID text.
    if (IsIntegerKind(key.Kind()) || key.Kind() == FieldKind::kInt64)
        key.SetString(NextSequenceValue(tabela_, key_field_, 0, nullptr));
    else
        key.SetString(NewGuidKey());
}

void TSQLController::NewRecord() {
    if (GeraChave) GenerateKey();
    if (cds_->HasField(kRowStateField)) cds_->FieldByName(kRowStateField).SetString("I");
    estado_ = TTipoEstado::teInserindo;
}

void TSQLController::AfterEditRecord() {
    DataSet& d = *cds_;
    if (d.HasField(kRowStateField)) {
        Field flag = d.FieldByName(kRowStateField);
        const std::string current = flag.AsString();
        // New and deleted rows keep their flag; every other row becomes "E".
        if (current != "I" && current != "D") flag.SetString("E");
    }
    // A row being inserted stays in the inserting state, so WriteCurrent still issues an insert.
    if (estado_ != TTipoEstado::teInserindo) estado_ = TTipoEstado::teEditando;
}

void TSQLController::Novo() {
    // Puts the master into edit mode as well, so the master's Gravar does not return early and
    // still saves this detail.
    if (SQLControllerMaster) SQLControllerMaster->Editar();
    DataSet& d = *cds_;
    if (IsEditing(d)) return;
    d.Append();
    if (onNewRecord) onNewRecord(d);
    if (attached_) NewRecord();
}

void TSQLController::Editar() {
    if (SQLControllerMaster) SQLControllerMaster->Editar();
    DataSet& d = *cds_;
    if (!d.Active() || d.IsEmpty()) return;
    d.Edit();
    if (AfterEdit) AfterEdit(d);
    if (attached_) AfterEditRecord();
    // This runs even when the controller is detached; unlike AfterEditRecord, it also turns a "D"
    // row into "E".
    if (d.HasField(kRowStateField) && d.FieldByName(kRowStateField).AsString() != "I")
        d.FieldByName(kRowStateField).SetString("E");
}

void TSQLController::Cancelar(bool pRefresh) {
    estado_ = TTipoEstado::teNavegando;
    // Details are cancelled first, without a refresh, and then this dataset's changes are dropped.
    for (TSQLController* detail : details_) detail->Cancelar(false);
    cds_->Cancel();
    if (pRefresh) Refresh();
}

// ---------------------------------------------------------------- saving

void TSQLController::WriteBatch() {
    DataSet& d = *cds_;
    const int flag_field = d.FindFieldIndex(kRowStateField);
    // Without the row-state column there is nothing to tell which rows changed, so nothing is
    // written.
    if (flag_field < 0) return;
    auto flag_of = [&] { return d.FieldAt(static_cast<size_t>(flag_field)).AsString(); };
    // The filter is turned off so that rows flagged "D" are included in the ids and in the walk.
    d.SetFiltered(false);
    const std::vector<uint32_t> rows = RowIds(d);
    const DateTime now = DateTime::Now();
    // The first pass stamps and posts every pending row before any statement runs. It uses the
    // local clock and leaves dataalterado untouched.
    for (uint32_t id : rows) {
        if (!d.GotoBookmark(id)) continue;
        const std::string flag = flag_of();
        if (flag != "I" && flag != "E") continue;
        SetRowStamps(d, now, false);
        d.Post();
    }
    for (uint32_t id : rows) {
        if (!d.GotoBookmark(id)) continue;
        const std::string flag = flag_of();
        if (flag == "E" || flag == "I") {
            // Edit mode is needed because the flag is changed after the statement runs; "N" makes
            // the next Gravar skip this row.
            d.Edit();
            Executar(flag == "E" ? TTipoExec::teUpdate : TTipoExec::teInsert, false);
            d.FieldAt(static_cast<size_t>(flag_field)).SetString("N");
            d.Post();
        } else if (flag == "D") {
            // Executar is given false, so this code removes the row from the dataset itself;
            // walking by id keeps the remaining rows in step.
            Executar(TTipoExec::teDelete, false);
            d.Delete();
        }
    }
    d.SetFiltered(true);
}

void TSQLController::WriteCurrent() {
    if (estado_ == TTipoEstado::teNavegando) return;
    DataSet& d = *cds_;
    // Uses server time, and all three stamp columns are set.
    SetRowStamps(d, ServerNow(true));
    // The editing state writes an update; the inserting state writes an insert.
    Executar(estado_ == TTipoEstado::teEditando ? TTipoExec::teUpdate : TTipoExec::teInsert, false);
    SetValFlag("N");
}

void TSQLController::Gravar() {
    DataSet& d = *cds_;
    if (!d.Active()) return;
    SharedConnectionLease lease;
    Connection* connection = conexao_;
    // A lease is taken only when a transaction is wanted; otherwise each statement runs on
    // conexao_, which may be null.
    if (!connection && UsaTransacao) {
        lease = LeaseSharedConnection();
        connection = lease.get();
    }
    {
        Transaction transaction;
        if (UsaTransacao) transaction = BeginConnectionTransaction(*connection);
        // A row in edit with a null key gets a key before anything is written.
        if (GeraChave && IsEditing(d) && d.FieldByName(key_field_).IsNull()) GenerateKey();
        if (carrega_registros_) WriteBatch();
        else WriteCurrent();
        // Details save inside this transaction, because AddLista cleared their UsaTransacao.
        GravaRelacionamentos();
        if (UsaTransacao) transaction.Commit();
    }
    // The state, flag and post are updated only after the commit has succeeded.
    estado_ = TTipoEstado::teNavegando;
    SetValFlag("N");
    d.Post();
}

void TSQLController::GravaRelacionamentos() {
    for (TSQLController* detail : details_) detail->Gravar();
}

void TSQLController::AddLista(TSQLController& detail) {
    detail.SQLControllerMaster = this;
    detail.UsaTransacao = false;
    details_.push_back(&detail);
}

// ---------------------------------------------------------------- soft delete, cascades, audit

void TSQLController::Excluir() {
    DataSet& d = *cds_;
    if (!d.Active() || d.IsEmpty()) return;
    // The "-exc" switch turns the delete into a recovery, which writes flag "0" instead of "1".
    const bool recover = HasCommandLineSwitch("-exc");
    if (!AskConfirmation(std::string("Deseja realmente ") + (recover ? "recuperar" : "excluir") + " este registro " +
                             "?",
                         "Confirmar"))
        return;
    const std::string justification = AskText("Justificativa de ação", "Justificativa", "");
    // Counts characters of the trimmed text, not bytes: a justification of 14 characters padded
    // with spaces is refused.
    if (Utf8Length(Trim(justification)) < 15) {
        ShowMessageDialog("A justificativa para exclusão deve ter no mínimo 15 caracteres", "Aviso",
                          DialogType::Warning, {DialogButton::Ok}, 0, ModalResult::Ok, kPlaceOnWorkArea, 5);
        return;
    }
    const std::string flag = recover ? "0" : "1";
    const std::string key_value = d.FieldByName(key_field_).AsString();
    // The soft delete, its audit row and the cascades all run in the shared transaction and are
    // committed together.
    SharedTransactionScope transaction;
    ExecuteSQL(SoftDeleteSql(tabela_, key_field_, flag, key_value), nullptr);
    SetAuditoriaExclusao(tabela_, key_field_, justification, key_value);
    ExcluiCascade(flag, justification);
    transaction.Commit();
    // The row leaves the dataset only after the commit; a recovered row is removed from the
    // dataset too.
    d.Delete();
}

void TSQLController::AddCascade(std::string pCampoOrigem, std::string pTabelaDestino, std::string pCampoDestino) {
    cascades_.push_back({std::move(pCampoOrigem), std::move(pTabelaDestino), std::move(pCampoDestino)});
}

void TSQLController::AuditAndFlagCascades(std::string_view flag, std::string_view just, bool update_rows) {
    for (const TExclusaoCascade& rule : cascades_) {
        DataSet ids;
        OpenQuery(ids,
                  CascadeIdsSql(rule.TabelaDestino, rule.CampoDestino, rule.CampoOrigem,
                                cds_->FieldByName(rule.CampoOrigem).AsString()),
                  nullptr);
        // A rule whose id query did not open is skipped; the other rules still run.
        if (!ids.Active()) continue;
        const size_t id_field = ids.FieldIndex("id");
        for (size_t i = 0; i < ids.RecordCount(); ++i) {
            const std::string id = ids.RowAt(i).AsString(id_field);
            // When update_rows is false, only audit rows are written and the flag is not used.
            if (update_rows)
                ExecuteSQL(SoftDeleteSql(rule.TabelaDestino, rule.CampoDestino, flag, id), nullptr);
            SetAuditoriaExclusao(rule.TabelaDestino, rule.CampoDestino, just, id);
        }
    }
}

void TSQLController::ExcluiCascade(std::string_view pFlag, std::string_view pJust) {
    AuditAndFlagCascades(pFlag, pJust, true);
}

void TSQLController::SetAuditoriaExclusaoCascade(std::string_view pJust) { AuditAndFlagCascades("", pJust, false); }

void TSQLController::SetAuditoriaExclusao(std::string_view pTabela, std::string_view pCampoChave,
                                          std::string_view pJust, std::string_view pID) {
    DataSet audit;
    // The empty table is opened only to get its column layout for the new audit row.
    OpenEmptyTable(audit, "auditoriaexclusao", nullptr);
    audit.Append();
    // Flag "I" makes the saver treat this row as a new row to insert.
    audit[kRowStateField].SetString("I");
    audit["auditoriaexclusao_id"].SetString(NewGuidKey());
    audit["usuario_id"].SetString(CurrentUserId());
    audit["idmodulo"].SetInt(IDModulo);
    audit["tabela"].SetString(pTabela);
    audit["campochave"].SetString(pCampoChave);
    audit["id"].SetString(pID);
    audit["justificativa"].SetString(pJust);
    // The audit time is the server's time, or the local clock when there is no shared connection.
    audit["datahora"].SetDateTime(ServerNow(true));
    audit.Post();
    SaveDataSetToTable(audit, "auditoriaexclusao", false, nullptr, true, false);
}

}  // namespace zelto
