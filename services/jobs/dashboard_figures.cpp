// Reading the dashboard's figures: the title, the period's sales, the monthly
// sales the calendar totals come from, the open registers and the returns,
// then the figures derived from them in money arithmetic.
#include "services/jobs/dashboard_figures.h"

#include "data/session/query.h"
#include "services/jobs/dashboard_dates.h"
#include "services/jobs/dashboard_sql.h"
#include "util/rounding.h"

namespace zelto::jobs {

namespace {

constexpr const char* kNotConnected = "A conexão com o banco de dados não está ativa";

// The first row of the statement. A connection that is not connected would
// leave the dataset closed and every figure at 0, which the app would show as
// a day without sales: that is a failure, not a dashboard.
DataSet FirstRow(Connection& connection, const std::string& sql) {
    DataSet rows;
    OpenQuery(rows, sql, &connection);
    if (!rows.Active()) throw DatabaseError(0, kNotConnected);
    rows.First();
    return rows;
}

}  // namespace

TZeltoDashBoardMobile::TZeltoDashBoardMobile(Connection& connection, DateTime today) : connection_(connection) {
    const DateTime day = today.DatePart();
    const DateParts parts = day.Decode();
    ano_ = static_cast<uint16_t>(parts.year);
    mes_ = static_cast<uint16_t>(parts.month);
    dia_ = static_cast<uint16_t>(parts.day);
    DataIni = day;
    DataFim = day;
    data_mes_ = FirstDayOfMonth(day);
    data_fim_mes_ = LastDayOfMonth(day);
    data_ano_ = *DateTime::FromParts(parts.year, 1, 1);
}

void TZeltoDashBoardMobile::Execute() {
    resultado_ = TResultadoDasboard{};
    ReadTitle();
    ReadPeriodSales();
    months_ = ReadMonthlySales();
    ReadCalendarTotals(*months_);
    ReadOpenRegisters();
    ReadReturns();
    Derive();
}

void TZeltoDashBoardMobile::ReadTitle() {
    titulo_.clear();
    cnpj_.clear();
    if (Empresa_id.empty()) {
        titulo_ = "Todas as empresas ";
    } else {
        // A company that does not exist leaves the name and the tax id empty.
        DataSet company = FirstRow(connection_, DashboardCompanySql(Empresa_id));
        titulo_ = company["nome"].AsString();
        cnpj_ = company["cnpj"].AsString();
    }
    titulo_ += "- de " + DataIni.Format("dd/mm/yyyy") + " até " + DataFim.Format("dd/mm/yyyy");
}

void TZeltoDashBoardMobile::ReadPeriodSales() {
    DataSet sales = FirstRow(connection_, DashboardPeriodSalesSql(DataIni, DataFim, Empresa_id));
    TResultadoDasboard& r = resultado_;
    r.VendaBruta = sales["vendabruta"].AsMoney();
    r.QuantidadeVendas = static_cast<int32_t>(sales["quantidade"].AsInt());
    r.Servicos = sales["servicos"].AsMoney();
    r.Entregas = sales["entregas"].AsMoney();
    r.Descontos = sales["descontos"].AsMoney();
    r.Cancelamentos = sales["cancelamentos"].AsMoney();
}

std::vector<TZeltoDashBoardMobile::MonthSales> TZeltoDashBoardMobile::ReadMonthlySales() const {
    // From the first month of the history on: the previous month and
    // 1 January always fall inside it.
    DataSet rows;
    OpenQuery(rows, DashboardMonthlySalesSql(FirstDayOfMonth(data_mes_, -kDashboardHistoryMonths), Empresa_id),
              &connection_);
    if (!rows.Active()) throw DatabaseError(0, kNotConnected);
    std::vector<MonthSales> months;
    const size_t ano = rows.FieldIndex("ano"), mes = rows.FieldIndex("mes"), valor = rows.FieldIndex("valor");
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const RowView row = rows.CurrentRow();
        months.push_back({static_cast<int>(row.AsInt(ano)), static_cast<int>(row.AsInt(mes)), row.AsMoney(valor)});
    }
    return months;
}

void TZeltoDashBoardMobile::ReadCalendarTotals(const std::vector<MonthSales>& months) {
    const DateParts previous = FirstDayOfMonth(data_mes_, -1).Decode();
    TResultadoDasboard& r = resultado_;
    for (const MonthSales& m : months) {
        if (m.ano == ano_ && m.mes == mes_) r.VendaMes += m.valor;
        if (m.ano == previous.year && m.mes == previous.month) r.VendaMesAnt += m.valor;
        // Since 1 January with no upper bound: documents dated ahead count too.
        if (m.ano >= ano_) r.VendaAno += m.valor;
    }
}

void TZeltoDashBoardMobile::ReadOpenRegisters() {
    DataSet registers = FirstRow(connection_, DashboardOpenRegistersSql(DataIni, DataFim, Empresa_id));
    resultado_.CaixasAbertos = static_cast<int32_t>(registers["caixaaberto"].AsInt());
}

void TZeltoDashBoardMobile::ReadReturns() {
    DataSet returns = FirstRow(connection_, DashboardReturnsSql(DataIni, DataFim, Empresa_id));
    resultado_.Devolucoes = returns["devolucoes"].AsMoney();
}

void TZeltoDashBoardMobile::Derive() {
    TResultadoDasboard& r = resultado_;
    // Money quotients keep four places and round halves to even, as the
    // store's other programs compute the same figures.
    r.TicketMedio = r.QuantidadeVendas > 0 ? r.VendaBruta / Money(r.QuantidadeVendas) : Money();
    const int days_in_month = LastDayOfMonth(data_mes_).Decode().day;
    r.ProjecaoVenda = r.VendaMes / Money(dia_) * Money(days_in_month);
    r.PartVendaBruta = r.VendaMes > Money() ? RoundCurrency(r.VendaBruta / r.VendaMes, 4) : Money();
}

}  // namespace zelto::jobs
