// The generic table controller: it learns a table's columns and primary key
// from the table metadata and writes the rows of a dataset to that table as
// insert, update or delete statements (see saver_statements_sql.h for their
// text). The row-state saver (row_state_saver.h) drives it row by row; the
// editing side (new record, edit, cancel, save, navigation, soft delete with
// its justification, cascades and audit rows) serves forms that edit one
// table through a dataset.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset/dataset.h"
#include "data/saver/saver_statements_sql.h"
#include "data/session/connection.h"
#include "util/datetime.h"
#include "util/money.h"

namespace zelto {

enum class TTipoExec { teInsert, teUpdate, teDelete, teInsertOrUpdate, teInsertOnly };
enum class TTipoCampo { tcInteger, tcAlfa, tcCurrency, tcNumeric, tcDate };
enum class TTipoEstado { teNavegando, teInserindo, teEditando };

// A write the controller refuses because it cannot name the row it would
// touch (a table without a primary key, a dataset without the key columns).
class RowStateSaverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// When this table's row is soft-deleted, the rows of `TabelaDestino` whose
// `CampoOrigem` holds the same value are soft-deleted too (found and updated
// by their `CampoDestino`).
struct TExclusaoCascade {
    std::string CampoOrigem;
    std::string TabelaDestino;
    std::string CampoDestino;
};

// The row-state column the reading queries add.
inline constexpr const char* kRowStateField = "myflagoperacao";

// Row stamps of the current row, for the columns the dataset has:
// datacadastro when empty, dataalteracao always, and dataalterado always
// when `with_dataalterado`. The row is put into edit mode.
void SetRowStamps(DataSet& dataset, DateTime now, bool with_dataalterado = true);

class TSQLController {
public:
    // Loads the table's metadata on `pDatabase` (nullptr: the service-wide
    // connection). The data dataset is `pDataSource` (the caller's; it must
    // outlive the controller) or, without one, a dataset of the controller's
    // own. With `pGeraSelect` the generated select is opened into it under
    // the condition `pWhere`. `pCarregaRegistros` says the dataset holds all
    // rows, so navigation moves the cursor instead of querying.
    TSQLController(std::string pTabela, std::string pCampoOrdem = "", DataSet* pDataSource = nullptr,
                   Connection* pDatabase = nullptr, bool pGeraSelect = true, std::string pWhere = "",
                   bool pCarregaRegistros = false);
    ~TSQLController();
    TSQLController(const TSQLController&) = delete;
    TSQLController& operator=(const TSQLController&) = delete;

    // ---- writing the current row ----
    // Builds and runs the statement for the dataset's current row. Insert-or-
    // update asks the table whether a row with the row's `FCampoRestricaoIOU`
    // value exists; when its insert then meets that value stored by another
    // writer meanwhile (a duplicate key), the row is updated instead, in the
    // same transaction. A plain insert keeps failing on a duplicate. After a
    // delete with `pDeleteDataSet` the row leaves the dataset (unless the
    // controller holds all rows). An update or delete of a row the key cannot
    // identify raises RowStateSaverError; nothing runs.
    void Executar(TTipoExec TipoComando, bool pDeleteDataSet);
    const std::string& GetCampoChave() const { return key_field_; }
    // The current row's row-state flag ("" without the column or a row).
    std::string GetValFlag();
    // Flag rule: "I" stays "I" when asked for "E"; "X" becomes "I" (and the
    // new-record handler runs); any other row takes `Val`.
    void SetValFlag(std::string_view Val);
    // Hides (or shows again) the rows flagged "D".
    void SetFiltroOperacao(bool pFiltro);
    std::string GetValCampoStr(std::string_view pNomeCampo);
    int64_t GetValCampoInt(std::string_view pNomeCampo);
    Money GetValCampoCurr(std::string_view pNomeCampo);

    // ---- editing ----
    void Novo();
    void Editar();
    void Cancelar(bool pRefresh = false);
    void Gravar();
    // Soft delete of the current row after a confirmation and a justification
    // of at least 15 characters; audit rows; cascades; all in the shared
    // transaction. With "-exc" on the command line it recovers the row instead.
    void Excluir();

    // ---- navigation ----
    void Refresh();
    void Localiza(std::string_view pWhere);
    void Primeiro();
    void Anterior();
    void Proximo();
    void Ultimo();

    // ---- details, cascades, audit ----
    // Makes `detail` a detail of this controller: it saves inside this one's
    // transaction and cancels with it.
    void AddLista(TSQLController& detail);
    void GravaRelacionamentos();
    void AddCascade(std::string pCampoOrigem, std::string pTabelaDestino, std::string pCampoDestino);
    void ExcluiCascade(std::string_view pFlag, std::string_view pJust);
    void SetAuditoriaExclusao(std::string_view pTabela, std::string_view pCampoChave, std::string_view pJust,
                              std::string_view pID);
    void SetAuditoriaExclusaoCascade(std::string_view pJust);
    void Atu_Relacionamentos() {}
    void LimpaRelacionamentos() {}
    void Exportar() {}

    // ---- access ----
    DataSet& Cds() { return *cds_; }
    // Points the controller at another data dataset (the caller keeps it).
    void SetCds(DataSet& dataset);
    const std::string& Tabela() const { return tabela_; }
    const std::string& Select() const { return select_; }
    TTipoEstado Estado() const { return estado_; }
    const DataSet& Metadata() const { return metadata_; }
    // The columns of the current data dataset that the statements use.
    const SaverLayout& Layout();

    // Settings, as the forms set them.
    bool GeraCodigo = true;    // an empty code column gets the next counter on insert
    bool GeraChave = true;     // new records get a key
    bool UsaTransacao = true;  // Gravar runs in a transaction of its own
    int IDModulo = 0;          // written into audit rows
    std::string FCampoRestricaoIOU;  // decides insert or update; the key field when empty
    std::string FCampoCodigo = "codigo";
    TTipoCampo FTipoCampoOrdem = TTipoCampo::tcAlfa;
    std::string OrderMin, OrderMax;  // navigation stops at these order values
    TSQLController* SQLControllerMaster = nullptr;
    // Handlers the dataset's users had; they run before the controller's own.
    std::function<void(DataSet&)> onNewRecord;
    std::function<void(DataSet&)> AfterEdit;

private:
    friend void SaveDataSetToTable(DataSet&, std::string_view, bool, Connection*, bool, bool);

    // Runs `work` with the statement connection (leasing the service-wide one when none was given).
    void WithConnection(const std::function<void(Connection&)>& work);
    void RunStatement(const std::string& sql);
    bool RowExists(std::string_view column, std::string_view value);
    void RefuseUnidentifiedWrite(std::string_view what);
    void OpenSelect(const std::string& condition, const std::string& order, bool keep_when_empty);
    std::string StoredCondition(std::string_view extra) const;
    std::string OrderValueLiteral();
    void NewRecord();        // the controller's new-record handling
    void AfterEditRecord();  // the controller's after-edit handling
    void GenerateKey();
    void WriteBatch();       // Gravar with every row loaded
    void WriteCurrent();     // Gravar of the current row
    void AuditAndFlagCascades(std::string_view flag, std::string_view just, bool update_rows);

    std::string tabela_;
    std::string campo_ordem_;
    std::string where_;
    std::string select_;
    Connection* conexao_ = nullptr;
    bool carrega_registros_ = false;
    TTipoEstado estado_ = TTipoEstado::teNavegando;
    DataSet metadata_;
    std::unique_ptr<DataSet> own_cds_;
    DataSet* cds_ = nullptr;
    bool attached_ = true;  // the controller's own new-record and after-edit handling apply
    std::string key_field_;
    SaverLayout layout_;
    const DataSet* layout_for_ = nullptr;
    size_t layout_field_count_ = 0;
    std::vector<TSQLController*> details_;
    std::vector<TExclusaoCascade> cascades_;
};

}  // namespace zelto
