#include "data/saver/sql_controller.h"

#include <optional>

#include "data/saver/saver_parameters.h"
#include "data/saver/sequence.h"
#include "data/saver/sql_controller_sql.h"
#include "data/saver/table_metadata.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "util/text.h"

namespace zelto {

namespace {
constexpr unsigned kDuplicateKeyError = 1062;  // the server's ER_DUP_ENTRY
}  // namespace

void SetRowStamps(DataSet& d, DateTime now, bool with_dataalterado) {
    d.Edit();
    const int created = d.FindFieldIndex("datacadastro");
    if (created >= 0) {
        Field field = d.FieldAt(static_cast<size_t>(created));
        if (field.IsNull() || field.AsDateTime().IsEmpty()) field.SetDateTime(now);
    }
    const int changed = with_dataalterado ? d.FindFieldIndex("dataalterado") : -1;
    if (changed >= 0) d.FieldAt(static_cast<size_t>(changed)).SetDateTime(now);
    const int altered = d.FindFieldIndex("dataalteracao");
    if (altered >= 0) d.FieldAt(static_cast<size_t>(altered)).SetDateTime(now);
}

TSQLController::TSQLController(std::string pTabela, std::string pCampoOrdem, DataSet* pDataSource,
                               Connection* pDatabase, bool pGeraSelect, std::string pWhere, bool pCarregaRegistros)
    : tabela_(std::move(pTabela)),
      campo_ordem_(std::move(pCampoOrdem)),
      where_(std::move(pWhere)),
      conexao_(pDatabase),
      carrega_registros_(pCarregaRegistros) {
    LoadTableMetadata(tabela_, metadata_, conexao_);
    key_field_ = BuildSaverLayout(tabela_, metadata_, DataSet()).key_field;
    if (pDataSource) {
        cds_ = pDataSource;
    } else {
        own_cds_ = std::make_unique<DataSet>();
        cds_ = own_cds_.get();
    }
    select_ = ControllerSelectSql(tabela_);
    if (pGeraSelect) OpenSelect(StoredCondition(""), "", false);
    SetFiltroOperacao(true);
    estado_ = TTipoEstado::teNavegando;
}

TSQLController::~TSQLController() = default;

void TSQLController::SetCds(DataSet& dataset) {
    cds_ = &dataset;
    layout_for_ = nullptr;
}

const SaverLayout& TSQLController::Layout() {
    // Rebuilt when the dataset was swapped or reopened with other fields.
    if (layout_for_ != cds_ || layout_field_count_ != cds_->FieldCount()) {
        layout_ = BuildSaverLayout(tabela_, metadata_, *cds_);
        layout_for_ = cds_;
        layout_field_count_ = cds_->FieldCount();
    }
    return layout_;
}

void TSQLController::WithConnection(const std::function<void(Connection&)>& work) {
    if (conexao_) return work(*conexao_);
    SharedConnectionLease lease = LeaseSharedConnection();
    work(*lease);
}

void TSQLController::RunStatement(const std::string& sql) {
    BoundSql bound = BindSqlParameters(sql);
    if (bound.names.empty()) return ExecuteSQL(sql, conexao_);
    WithConnection([&](Connection& c) { ExecuteWithFieldParameters(c, sql, cds_->CurrentRow()); });
}

bool TSQLController::RowExists(std::string_view column, std::string_view value) {
    DataSet found;
    OpenQuery(found, BuildExistsSql(tabela_, column, value), conexao_);
    return found.Active() && found.RecordCount() > 0;
}

void TSQLController::RefuseUnidentifiedWrite(std::string_view what) {
    const SaverLayout& layout = Layout();
    if (layout.KeyIdentifiesRow()) return;
    if (!layout.table_has_primary_key)
        throw RowStateSaverError("A tabela " + tabela_ + " não tem chave primária: " + std::string(what) +
                                 " atingiria todas as linhas e foi recusada");
    throw RowStateSaverError("Os dados gravados em " + tabela_ + " não têm a coluna de chave " +
                             layout.missing_key_columns.front() + ": " + std::string(what) + " foi recusada");
}

void TSQLController::Executar(TTipoExec TipoComando, bool pDeleteDataSet) {
    DataSet& d = *cds_;
    // A dataset without the key column fails here, before any statement of the row.
    (void)d.FieldIndex(key_field_);
    TTipoExec kind = TipoComando;
    std::string restriction_value;
    if (kind == TTipoExec::teInsertOrUpdate) {
        if (FCampoRestricaoIOU.empty()) FCampoRestricaoIOU = key_field_;
        restriction_value = d.FieldByName(FCampoRestricaoIOU).AsString();
        kind = RowExists(FCampoRestricaoIOU, restriction_value) ? TTipoExec::teUpdate : TTipoExec::teInsert;
    }
    const bool update_if_taken = TipoComando == TTipoExec::teInsertOrUpdate && kind == TTipoExec::teInsert;
    if (kind == TTipoExec::teUpdate) RefuseUnidentifiedWrite("a alteração");
    if (kind == TTipoExec::teDelete) RefuseUnidentifiedWrite("a exclusão");

    const bool editing = d.State() == DataSetState::kEdit || d.State() == DataSetState::kInsert;
    std::optional<std::string> code_before;  // set when the insert drew a code
    if (kind == TTipoExec::teInsert && GeraCodigo && editing && d.HasField(FCampoCodigo) &&
        TrimView(d.FieldByName(FCampoCodigo).AsString()).empty()) {
        code_before = d.FieldByName(FCampoCodigo).AsString();
        d.FieldByName(FCampoCodigo).SetString(NextSequenceValue(tabela_, FCampoCodigo, 6, nullptr));
    }

    const SaverLayout& layout = Layout();
    std::string sql;
    switch (kind) {
        case TTipoExec::teInsert:
        case TTipoExec::teInsertOnly: sql = BuildInsertSql(layout, d.CurrentRow()); break;
        case TTipoExec::teUpdate: sql = BuildUpdateSql(layout, d.CurrentRow()); break;
        case TTipoExec::teDelete: sql = BuildDeleteSql(layout, d.CurrentRow()); break;
        case TTipoExec::teInsertOrUpdate: break;
    }
    if (update_if_taken && !sql.empty()) {
        try {
            RunStatement(sql);
        } catch (const DatabaseError& e) {
            // Another writer stored the key between the look and the insert
            // (its insert had not committed when we looked). The failed
            // insert took back only itself, so the caller's transaction goes
            // on and the row becomes the update an existing key gets. A clash
            // on another unique column leaves the key free: that stays the
            // failure it is. The failed insert keeps a shared lock on the
            // key, so two writers that both failed it can deadlock on the
            // update: the server ends one transaction as a deadlock's victim,
            // for its caller to run again.
            if (e.Code() != kDuplicateKeyError || !RowExists(FCampoRestricaoIOU, restriction_value)) throw;
            if (code_before) d.FieldByName(FCampoCodigo).SetString(*code_before);
            RefuseUnidentifiedWrite("a alteração");
            const std::string update = BuildUpdateSql(Layout(), d.CurrentRow());
            if (!update.empty()) RunStatement(update);
        }
    } else if (!sql.empty()) {
        RunStatement(sql);
    }

    if (kind == TTipoExec::teDelete && pDeleteDataSet && !carrega_registros_) {
        // The current row is the one just deleted; removing it directly (not
        // the first row that shares its key) keeps duplicates of a key apart.
        d.Delete();
    }
}

std::string TSQLController::GetValFlag() {
    DataSet& d = *cds_;
    if (!d.Active() || d.IsEmpty() || !d.HasField(kRowStateField)) return {};
    return d.FieldByName(kRowStateField).AsString();
}

void TSQLController::SetValFlag(std::string_view Val) {
    DataSet& d = *cds_;
    if (!d.Active() || d.IsEmpty() || !d.HasField(kRowStateField)) return;
    d.Edit();
    Field flag = d.FieldByName(kRowStateField);
    const std::string current = flag.AsString();
    if (current == "I" && Val == "E") return;
    if (current == "X") {
        flag.SetString("I");
        if (onNewRecord) onNewRecord(d);
        if (attached_) NewRecord();
        return;
    }
    flag.SetString(Val);
}

void TSQLController::SetFiltroOperacao(bool pFiltro) {
    DataSet& d = *cds_;
    const int flag = d.FindFieldIndex(kRowStateField);
    if (flag < 0) return;
    const size_t field = static_cast<size_t>(flag);
    d.SetFilter([field](const RowView& row) { return row.TextView(field) != "D"; });
    d.SetFiltered(pFiltro);
}

std::string TSQLController::GetValCampoStr(std::string_view pNomeCampo) {
    return cds_->FieldByName(pNomeCampo).AsString();
}

int64_t TSQLController::GetValCampoInt(std::string_view pNomeCampo) { return cds_->FieldByName(pNomeCampo).AsInt(); }

Money TSQLController::GetValCampoCurr(std::string_view pNomeCampo) {
    return cds_->FieldByName(pNomeCampo).AsMoney();
}

}  // namespace zelto
