// The sales monitor: sales per company for a period. Whole past days come
// from the per-day summary table; the current day, which the summary does not
// hold yet, comes from the sales themselves and is added to the summary rows.
#include "data/json/envelope.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "services/secure/operations.h"
#include "services/secure/sales_monitor_sql.h"
#include "util/rounding.h"
#include "util/text.h"

namespace zelto::secure {

namespace {

// Adds the live row's value to the current summary row's field; a null on
// either side counts as zero.
void AddInto(DataSet& summary, const RowView& live, std::string_view name) {
    Field field = summary.FieldByName(name);
    const size_t source = live.Owner().FieldIndex(name);
    if (live.IsNull(source)) return;
    if (IsIntegerKind(field.Kind()))
        field.SetInt(field.AsInt() + live.AsInt(source));
    else
        field.SetFloat(field.AsFloat() + live.AsFloat(source));
}

// Average ticket and margin of every row, from its own totals.
void ComputeRatios(DataSet& rows) {
    if (!rows.Active()) return;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double total = rows.FieldByName("valortotal").AsFloat();
        const double tickets = rows.FieldByName("ticket").AsFloat();
        const double cost = rows.FieldByName("valortotalcmv").AsFloat();
        rows.Edit();
        if (tickets > 0) rows.FieldByName("ticket_medio").SetFloat(RoundHalfUp(total / tickets, 2));
        if (total > 0) rows.FieldByName("margem").SetFloat(RoundHalfUp((total - cost) / total * 100, 2));
        rows.Post();
    }
}

// Adds today's live figures to the summary row of the same company; a
// company that sold today without a summary row in the period stays out.
void MergeLiveIntoSummary(DataSet& summary, const DataSet& live) {
    if (!summary.Active() || !live.Active()) return;
    const size_t live_code = live.FieldIndex("empresa_codigo");
    for (summary.First(); !summary.Eof(); summary.Next()) {
        const std::string code = summary.FieldByName("empresa_codigo").AsString();
        for (size_t i = 0; i < live.RecordCount(); ++i) {
            const RowView row = live.RowAt(i);
            if (row.AsString(live_code) != code) continue;
            summary.Edit();
            for (std::string_view name :
                 {"meta", "valortotal", "valortotalcmv", "valorcancelamentos", "ticket", "cancelamentos"})
                AddInto(summary, row, name);
            summary.Post();
            break;
        }
    }
}

}  // namespace

std::string SalesMonitorJson(std::string_view tipo) {
    const SalesMonitorPeriod& period = SalesMonitorPeriodFor(ToUpperAscii(tipo));
    auto connection = NewDatabaseConnection();

    DataSet summary;
    if (!period.summary_where.empty()) OpenQuery(summary, SalesSummarySql(period.summary_where), connection.get());
    DataSet live;
    if (!period.live_where.empty()) {
        OpenQuery(live, SalesLiveSql(period.live_where), connection.get());
        ComputeRatios(live);
    }
    if (period.summary_where.empty())
        return DataSetToJsonText(live, "monitorvendasempresas", true, period.title, true, false);

    MergeLiveIntoSummary(summary, live);
    ComputeRatios(summary);
    return DataSetToJsonText(summary, "monitorvendasempresas", true, period.title, true, false);
}

}  // namespace zelto::secure
