// "gerarcarga": runs a load definition (table `cargapadrao`) under the load
// lock. Each package the definition asks for is generated in turn; the reply
// lists what was done and when, and goes to the log as it is answered.
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/session/query.h"
#include "services/bridge/operations.h"
#include "services/bridge/load_lock.h"
#include "services/bridge/loads.h"
#include "services/bridge/load_generation_sql.h"
#include "services/endpoint_kit/one_line_fields.h"
#include "util/datetime.h"
#include "util/log.h"

namespace zelto::bridge {

namespace {

// The run in progress in this process. The lock file is the operator's to
// clear ("deleteact"), even while a run goes on, and a request after that
// takes the file again; but the runs build their packages from loose files
// in shared folders, so a second one must still not start beside the first
// (each would zip or delete the other's files). It is told the running one's
// start instead, and the file it took stands for that run.
class RunningGeneration {
public:
    // True when the caller now holds the run; `started` is the lock text shown
    // to the requests that find it held.
    bool TryStart(std::string started) {
        if (!run_.try_lock()) return false;
        const std::lock_guard guard(text_mutex_);
        started_ = std::move(started);
        return true;
    }
    void Finish() { run_.unlock(); }
    std::string Started() const {
        const std::lock_guard guard(text_mutex_);
        return started_;
    }

private:
    std::mutex run_;
    mutable std::mutex text_mutex_;
    std::string started_;
};

RunningGeneration running_generation;

// Holds the run for one scope.
class GenerationRun {
public:
    explicit GenerationRun(std::string started) : held_(running_generation.TryStart(std::move(started))) {}
    ~GenerationRun() {
        if (held_) running_generation.Finish();
    }
    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;
    bool Held() const { return held_; }

private:
    bool held_;
};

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
    // The definition's code and name are stored text: each one field of the reply.
    std::string reply = "Y|ACAO: " + ReplyField(text("codigo")) + " - " + ReplyField(text("nome"));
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
        reply += failure.empty() ? "|Carga completa TXT gerada com sucesso"
                                 : "|Falha ao gerar carga TXT: " + ReplyField(failure);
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
    const GenerationRun run(ReadLoadLockText().value_or(DateTime::Now().Format("dd/mm/yyyy hh:nn:ss") + "\r\n"));
    if (!run.Held()) return "N|CARGA JA INICIADA EM " + running_generation.Started();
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
        return FailureReply(e.what());
    }
}

}  // namespace zelto::bridge
