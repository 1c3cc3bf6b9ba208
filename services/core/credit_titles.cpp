// Allocating a payment over open titles and writing the settlement: settled
// titles, the open remainders of titles paid in part, and their links.
#include "services/core/credit_titles.h"

#include <stdexcept>
#include <string>

#include "data/saver/record_helpers.h"
#include "data/saver/row_state_saver.h"
#include "data/saver/sequence.h"
#include "data/session/query.h"
#include "services/core/credit_sql.h"

namespace zelto::core {

namespace {

// An empty key throws runtime_error. Inside a settlement's transaction, that aborts the whole
// settlement.
std::string NewId() {
    std::string id = NewGuidKey();
    if (id.empty()) throw std::runtime_error("Não foi possível gerar um identificador");
    return id;
}

// Removes the titles that pay nothing now; the cursor ends on the first title.
void DropUnpaid(DataSet& titles) {
    titles.First();
    // The loop calls Next only when a row is kept; a row that is deleted is not followed by Next.
    while (!titles.Eof()) {
        if (titles["valorpago"].AsMoney().IsZero())
            titles.Delete();
        else
            titles.Next();
    }
    titles.First();
}

// Appends the open remainder of the current title (paid in part) to
// `remainders` under a new id; the title keeps only what it pays now.
std::string SplitRemainder(DataSet& titles, DataSet& remainders, std::string_view key) {
    // valor and pago are read before copying. For example, valor 100 with pago 30 gives a
    // remainder of 70 under a new id, and the title keeps 30.
    const Money valor = titles["valor"].AsMoney();
    const Money pago = titles["valorpago"].AsMoney();
    CopyMatchingFields(titles, remainders);
    const std::string id = NewId();
    remainders.Edit();
    remainders[key].SetString(id);
    remainders["valor"].SetMoney(valor - pago);
    remainders.Post();
    // The edit is left open on purpose; the caller's following Edit/Post posts it together with
    // the settlement stamps.
    titles.Edit();
    titles["valor"].SetMoney(pago);
    return id;
}

// After AllocatePayment, only the last title that received money can be paid in part.
bool PaidInPart(DataSet& titles) { return titles["valorpago"].AsMoney() != titles["valor"].AsMoney(); }

}  // namespace

// Sums valor rather than valoraberto, so the result is the balance before allocation. An empty set
// gives zero, and the cursor is reset to the first row.
Money OpenBalance(DataSet& titles) {
    Money sum;
    for (titles.First(); !titles.Eof(); titles.Next()) sum += titles["valor"].AsMoney();
    titles.First();
    return sum;
}

// Example: titles of 50, 80 and 40 with an amount of 100. The first is paid 50 in full. The second
// gets 50 and leaves 30 open. The loop then stops, so the third keeps valorpago 0 and flagquitar
// '0'. An amount above the total stays unspent; Allocate refuses such amounts before this runs.
void AllocatePayment(DataSet& titles, Money amount) {
    for (titles.First(); !titles.Eof() && amount > Money(); titles.Next()) {
        const Money valor = titles["valor"].AsMoney();
        const Money pago = amount >= valor ? valor : amount;
        titles.Edit();
        titles["valorpago"].SetMoney(pago);
        titles["valoraberto"].SetMoney(valor - pago);
        // A title whose valor is zero receives pago 0 and stays unflagged.
        if (pago > Money()) titles["flagquitar"].SetString("1");
        titles.Post();
        amount -= pago;
    }
    titles.First();
}

// Titles paying nothing are dropped first, so only the paying ones are written. Every stamp uses
// the same now. The settled titles are saved before their remainders.
void SettleGiftVoucherTitles(DataSet& titles, std::string_view movimentosaida_id, Connection& connection) {
    DataSet remainders;
    OpenEmptyTable(remainders, "titulovalepresente", &connection);
    DropUnpaid(titles);
    const DateTime now = DateTime::Now();
    for (titles.First(); !titles.Eof(); titles.Next()) {
        // The split happens before flagquitado is set, so the copied remainder keeps the title's
        // open flags.
        if (PaidInPart(titles)) SplitRemainder(titles, remainders, "titulovalepresente_id");
        titles.Edit();
        titles["flagquitado"].SetString("1");
        titles["movimentosaida_id"].SetString(movimentosaida_id);
        titles["datapagamento"].SetDateTime(now);
        titles.Post();
    }
    SaveDataSetToTable(titles, "titulovalepresente", false, &connection);
    SaveDataSetToTable(remainders, "titulovalepresente", false, &connection);
}

// Stamps the sale id into lotequitacao_id and also sets dataprocessamentopagamento. Each settled
// title gets its own sale link row.
void SettlePayableTitles(DataSet& titles, std::string_view movimentosaida_id, Connection& connection) {
    DataSet remainders, purchase_links, sale_links;
    OpenEmptyTable(remainders, "titulopagar", &connection);
    OpenEmptyTable(purchase_links, "titulopagarmovimentoentrada", &connection);
    OpenEmptyTable(sale_links, "titulopagarmovimentosaida", &connection);
    DropUnpaid(titles);
    const DateTime now = DateTime::Now();
    for (titles.First(); !titles.Eof(); titles.Next()) {
        // The id is read before the split; the settled part keeps the original id, and the
        // remainder gets the new one.
        const std::string paid_id = titles["titulopagar_id"].AsString();
        if (PaidInPart(titles)) {
            const std::string remainder_id = SplitRemainder(titles, remainders, "titulopagar_id");
            remainders.Edit();
            // The remainder points back to the settled part through parcial_titulopagar_id.
            remainders["parcial_titulopagar_id"].SetString(paid_id);
            remainders.Post();
            // The original's purchase links are copied under new ids to the remainder, which stays
            // tied to the same purchases. The original's own links are left in place.
            DataSet links = QueryToDataSet(PayablePurchaseLinksSql(paid_id), &connection);
            for (links.First(); !links.Eof(); links.Next()) {
                purchase_links.Append();
                purchase_links["titulopagarmovimentoentrada_id"].SetString(NewId());
                purchase_links["titulopagar_id"].SetString(remainder_id);
                purchase_links["movimentoentrada_id"].Assign(links["movimentoentrada_id"]);
                purchase_links.Post();
            }
        }
        titles.Edit();
        titles["flagquitado"].SetString("1");
        titles["lotequitacao_id"].SetString(movimentosaida_id);
        titles["datapagamento"].SetDateTime(now);
        titles["dataprocessamentopagamento"].SetDateTime(now);
        titles.Post();
        // Partially paid titles also get a sale link for the part they settle.
        sale_links.Append();
        sale_links["titulopagarmovimentosaida_id"].SetString(NewId());
        sale_links["titulopagar_id"].SetString(paid_id);
        sale_links["movimentosaida_id"].SetString(movimentosaida_id);
        sale_links.Post();
    }
    // The saves run in this order: titles, remainders, then both kinds of links, all on the
    // caller's connection.
    SaveDataSetToTable(titles, "titulopagar", false, &connection);
    SaveDataSetToTable(remainders, "titulopagar", false, &connection);
    SaveDataSetToTable(purchase_links, "titulopagarmovimentoentrada", false, &connection);
    SaveDataSetToTable(sale_links, "titulopagarmovimentosaida", false, &connection);
}

}  // namespace zelto::core
