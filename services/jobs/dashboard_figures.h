// The figures of the sales dashboard and the builder that reads them from the
// ERP's documents and writes the reply the employee app's home screen shows.
// A builder lives for one request: the route operation creates it on the
// pooled session, sets the period and the company, runs Execute and
// answers GetJSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/json/json_value.h"
#include "data/session/connection.h"
#include "util/datetime.h"
#include "util/money.h"

namespace zelto::jobs {

// The history lists the whole months before the current one, this many.
inline constexpr int kDashboardHistoryMonths = 13;

// The figures of one dashboard. Every figure starts at 0; a sum over no
// documents stays 0.
struct TResultadoDasboard {
    Money Entregas;               // delivery sales in the period
    Money VendaBruta;             // gross sales in the period
    Money Cancelamentos;          // cancelled sales in the period
    Money Devolucoes;             // returns (incoming documents of return operations) in the period
    int32_t QuantidadeVendas = 0; // sales documents in the period
    int32_t CaixasAbertos = 0;    // register openings in the period without a closing
    Money TicketMedio;            // VendaBruta / QuantidadeVendas
    Money Descontos;              // discounts in the period
    Money Servicos;               // service sales in the period
    Money VendaMes;               // sales of the current calendar month
    Money VendaAno;               // sales since 1 January of the current year
    Money VendaMesAnt;            // sales of the previous calendar month
    Money PartVendaBruta;         // VendaBruta / VendaMes, four places
    Money ProjecaoVenda;          // VendaMes projected to the month's end

    // Every figure under its own name, in the order above.
    JsonValue AsJSONObject() const;
    std::string AsJSON() const;
};

class TZeltoDashBoardMobile {
public:
    // `today` (its date part) fixes the calendar month, the previous month,
    // the year and the thirteen months of the history; the period starts as
    // today alone. The connection is not owned and must stay connected.
    TZeltoDashBoardMobile(Connection& connection, DateTime today);

    // Set by the caller before Execute: the period (dates) and the company
    // ("" for all companies).
    DateTime DataIni, DataFim;
    std::string Empresa_id;

    // Reads the title, every figure and the monthly sales the history is
    // written from.
    void Execute();
    // The reply: success, then the menu with the company, the server's time,
    // the title, the figures and the history.
    std::string GetJSON() const;
    // {"vendatotalmes":[{"nome_mes":...,"valor":...},...]} newest month
    // first, or {} when none of the thirteen months before this one sold.
    // Written from the monthly sales Execute read (read now when it has not
    // run).
    std::string GetJSONAno() const;

    const std::string& Titulo() const { return titulo_; }
    const std::string& CNPJ() const { return cnpj_; }
    const TResultadoDasboard& Resultado() const { return resultado_; }
    DateTime DataMes() const { return data_mes_; }
    DateTime DataFimMes() const { return data_fim_mes_; }
    DateTime DataAno() const { return data_ano_; }

    // The builder's inputs, dates, title and figures, member by member.
    JsonValue AsJSONObject() const;
    std::string AsJSON() const;

    // The sales of one calendar month that are not cancelled.
    struct MonthSales {
        int ano = 0, mes = 0;
        Money valor;
    };

private:
    std::vector<MonthSales> ReadMonthlySales() const;
    void ReadTitle();
    void ReadPeriodSales();
    void ReadCalendarTotals(const std::vector<MonthSales>& months);
    void ReadOpenRegisters();
    void ReadReturns();
    void Derive();

    Connection& connection_;
    uint16_t ano_, mes_, dia_;  // today, local clock
    DateTime data_mes_, data_fim_mes_, data_ano_;
    std::string titulo_;
    std::string cnpj_;
    TResultadoDasboard resultado_;
    std::optional<std::vector<MonthSales>> months_;
};

}  // namespace zelto::jobs
