// Writing the dashboard: the reply the app's home screen reads, the
// thirteen-month history, and the plain member-by-member forms of the
// builder and its figures.
#include <array>
#include <string_view>

#include "data/json/json_writer.h"
#include "data/saver/sequence.h"
#include "services/jobs/dashboard_figures.h"

namespace zelto::jobs {

namespace {

// Indexed by month minus one; GetJSONAno skips rows whose month lies outside 1 to 12 before it
// indexes, so the index always falls within the twelve names.
constexpr std::array<std::string_view, 12> kMonthNames = {"Janeiro", "Fevereiro", "Março",    "Abril",
                                                          "Maio",    "Junho",     "Julho",    "Agosto",
                                                          "Setembro", "Outubro",  "Novembro", "Dezembro"};

// The app draws its small charts from these series; they are fixed figures
// it has always been sent.
constexpr std::array<std::string_view, 8> kDetailSeries = {
    "detailvdabruta",        "detailvdaservico",          "detailvdaentraga", "detailvdaticketmedio",
    "detailvdapromorelampago", "detailvdatroca", "detailvdacancelamento", "detailvdadesconto"};
// Each series in kDetailSeries gets this same list of seventeen numbers, whatever figures Execute
// read.
constexpr std::array<int, 17> kDetailFigures = {6, 4, 8, 6, 5, 6, 7, 8, 3, 5, 9, 5, 8, 4, 3, 6, 8};

// Writes the "vendas" object in the key order the app reads. "detail" is nested last inside it, so
// the first closing EndObject ends detail and the second ends vendas.
void WriteSales(JsonWriter& w, const TResultadoDasboard& r) {
    w.Key("vendas").BeginObject();
    w.Key("vdabruta").Money(r.VendaBruta);
    w.Key("vdaacumuladames").Money(r.VendaMes);
    w.Key("partvdabruta").Money(r.PartVendaBruta);
    w.Key("vdamesant").Money(r.VendaMesAnt);
    w.Key("vdaacumuladaano").Money(r.VendaAno);
    w.Key("vdaservico").Money(r.Servicos);
    w.Key("vdaentraga").Money(r.Entregas);
    w.Key("vdaticketmedio").Money(r.TicketMedio);
    w.Key("vdapromorelampago").Int(0);  // no flash sales are recorded
    w.Key("vdatroca").Money(r.Devolucoes);
    w.Key("vdacancelamento").Money(r.Cancelamentos);
    w.Key("vdadesconto").Money(r.Descontos);
    w.Key("vdacxaberto").Int(r.CaixasAbertos);
    w.Key("vdaprojecao").Money(r.ProjecaoVenda);
    w.Key("detail").BeginObject();
    for (std::string_view series : kDetailSeries) {
        w.Key(series).BeginArray();
        for (int figure : kDetailFigures) w.Int(figure);
        w.EndArray();
    }
    w.EndObject();
    w.EndObject();
}

}  // namespace

// The history is built first, by its own writer, and spliced in whole with Raw. When Execute has
// not run, GetJSONAno queries the database before this writer starts.
std::string TZeltoDashBoardMobile::GetJSON() const {
    const std::string history = GetJSONAno();
    std::string out;
    JsonWriter w(out);
    w.BeginObject().Key("success").Int(1);
    w.Key("dashboardmenu").BeginObject();
    w.Key("empresa_id").String(Empresa_id);
    w.Key("cnpjcpf").String(cnpj_);
    w.Key("data").DateTime(ServerNow());
    w.Key("titulo").String(titulo_);
    WriteSales(w, resultado_);
    w.Key("vendasano").Raw(history);
    w.EndObject();
    w.EndObject();
    return out;
}

std::string TZeltoDashBoardMobile::GetJSONAno() const {
    // The whole months before the current one, which is still running and
    // has its own figure; each month's sum cut (not rounded) at two places.
    const std::vector<MonthSales> months = months_ ? *months_ : ReadMonthlySales();
    // Year and month become one month index, so comparisons cross year boundaries. For March 2024
    // the index is 2024*12+2 = 24290, and the history keeps 24277 to 24289, which is February 2023
    // through February 2024.
    const int current = ano_ * 12 + (mes_ - 1);
    std::string out;
    JsonWriter w(out);
    bool any = false;
    for (const MonthSales& m : months) {  // newest first
        const int index = m.ano * 12 + (m.mes - 1);
        // "index >= current" drops the running month and any month dated ahead, since the monthly
        // rows have no upper bound. "index < current - 13" drops months older than the thirteen.
        if (index >= current || index < current - kDashboardHistoryMonths || m.mes < 1 || m.mes > 12) continue;
        // The object and array open only at the first month kept. When no month is kept, the
        // writer's output is discarded and "{}" is returned.
        if (!any) w.BeginObject().Key("vendatotalmes").BeginArray();
        any = true;
        w.BeginObject();
        w.Key("nome_mes").String(std::string(kMonthNames[m.mes - 1]) + "-" + std::to_string(m.ano));
        // Integer division cuts the four-place raw value to two places rather than rounding it.
        // For example, 1234.5678 is raw 12345678 and becomes 12345600, which is 1234.56; a
        // negative sum is cut toward zero.
        w.Key("valor").Money(Money::FromRaw(m.valor.Raw() / 100 * 100));
        w.EndObject();
    }
    if (!any) return "{}";
    w.EndArray().EndObject();
    return out;
}

// The keys repeat the member names here, unlike the app's short keys in WriteSales.
JsonValue TResultadoDasboard::AsJSONObject() const {
    JsonValue o = JsonValue::Object();
    o["Entregas"] = Entregas;
    o["VendaBruta"] = VendaBruta;
    o["Cancelamentos"] = Cancelamentos;
    o["Devolucoes"] = Devolucoes;
    o["QuantidadeVendas"] = QuantidadeVendas;
    o["CaixasAbertos"] = CaixasAbertos;
    o["TicketMedio"] = TicketMedio;
    o["Descontos"] = Descontos;
    o["Servicos"] = Servicos;
    o["VendaMes"] = VendaMes;
    o["VendaAno"] = VendaAno;
    o["VendaMesAnt"] = VendaMesAnt;
    o["PartVendaBruta"] = PartVendaBruta;
    o["ProjecaoVenda"] = ProjecaoVenda;
    return o;
}

std::string TResultadoDasboard::AsJSON() const { return AsJSONObject().Text(); }

// Adds the builder's inputs and calendar dates around the nested figures. Unlike GetJSON, it reads
// no database and carries neither the history nor the server's time.
JsonValue TZeltoDashBoardMobile::AsJSONObject() const {
    JsonValue o = JsonValue::Object();
    o["pTitulo"] = titulo_;
    o["vAno"] = ano_;
    o["vMes"] = mes_;
    o["vDia"] = dia_;
    o["DataIni"] = DataIni;
    o["DataFim"] = DataFim;
    o["DataMes"] = data_mes_;
    o["DataFimMes"] = data_fim_mes_;
    o["DataAno"] = data_ano_;
    o["Empresa_id"] = Empresa_id;
    o["CNPJ"] = cnpj_;
    o["Resultado"] = resultado_.AsJSONObject();
    return o;
}

std::string TZeltoDashBoardMobile::AsJSON() const { return AsJSONObject().Text(); }

}  // namespace zelto::jobs
