// "gerarcarga": runs a load definition (table `cargapadrao`) under the load
// lock. Each package the definition asks for is generated in turn; the reply
// lists what was done and when, and goes to the log as it is answered.
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/query.h"
#include "services/bridge/operations.h"
#include "services/bridge/load_lock.h"
#include "services/bridge/loads.h"
#include "services/bridge/route_sql.h"
#include "util/datetime.h"
#include "util/log.h"

namespace zelto::bridge {

namespace {

// Tries to take the lock a few times: the lock can go between a failed take
// and the reading of its text. Empty when taken; otherwise the busy reply.
std::string TakeLoadLock() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (AcquireLoadLock()) return "";
        if (std::optional<std::string> started = ReadLoadLockText()) return "N|CARGA JA INICIADA EM " + *started;
    }
    throw std::runtime_error("A trava de geração de carga mudou durante a leitura; tente novamente");
}

// The definition, read on a connection that is freed before any load runs
// (each generator takes its own).
DataSet ReadLoadDefinition(std::string_view id) {
    auto connection = NewDatabaseConnection();
    return QueryToDataSet(LoadDefinitionSql(id), connection.get());
}

std::string RunLoadDefinition(DataSet& definition) {
    const auto text = [&definition](std::string_view field) { return definition[field].AsString(); };
    const auto on = [&text](std::string_view flag) { return text(flag) == "1"; };
    std::string reply = "Y|ACAO: " + text("codigo") + " - " + text("nome");
    if (on("flagcargapdv")) {
        GeneratePdvLoad(text("empresa_id"), text("tabelapreco_id"), text("estruturacusto_id"), text("estoque_id"),
                        "");
        reply += "|Carga de PDV gerada com sucesso";
    }
    if (on("flagcargacompleta")) {
        GenerateGeneralLoad(text("cargapadrao_id"), "");
        reply += "|Carga completa gerada com sucesso";
    }
    if (on("flagcargajson")) {
        GenerateJsonLoad(text("empresa_id"), text("tabelapreco_id"), text("estoque_id"), "");
        reply += "|Carga completa JSON gerada com sucesso";
    }
    if (on("flagcargatxt")) {
        // The scale file never throws: its failure is logged and named here,
        // and the other packages stand.
        const std::string failure = GeneratePluFile(text("tabelapreco_id"), text("estruturacusto_id"));
        reply += failure.empty() ? "|Carga completa TXT gerada com sucesso" : "|Falha ao gerar carga TXT: " + failure;
    }
    return reply;
}

}  // namespace

// A failure after the lock was taken answers "N|" and keeps the lock: the
// operator sees it on the start page and clears it with "deleteact" once the
// cause is known. Only a completed run is logged.
std::string GenerateLoads(std::string_view id) {
    const std::string busy = TakeLoadLock();
    if (!busy.empty()) return busy;
    try {
        DataSet definition = ReadLoadDefinition(id);
        if (definition.IsEmpty()) {
            ReleaseLoadLock();
            return "N|Carga padrão não encontrada";
        }
        definition.First();
        std::string reply = RunLoadDefinition(definition);
        ReleaseLoadLock();
        reply += "|" + DateTime::Now().Format("dd-mm-yyyy hh:nn");
        WriteLog(reply);
        return reply;
    } catch (const std::exception& e) {
        return "N|" + std::string(e.what());
    }
}

}  // namespace zelto::bridge
