// The core endpoint on a throw-away copy of the demo database with the test
// fixture, 5,000 more products and people, the benchmark's product (code,
// tax barcode, box barcode) and person (CPF), that person's credit and the
// pre-sales to invoice. Prints "port <n> database <name>" and serves until it
// is stopped (SIGINT/SIGTERM).
#include <string>

#include "bench/core/core_bench_data.h"
#include "bench/support/bench_server.h"
#include "services/core/server.h"
#include "web/app_context.h"

using namespace zelto;
using namespace zelto::bench;

namespace {

// A limit at E1, receivables open at E1 and E2 (which share credit) and one
// settled, store credit at both companies and one title already spent.
std::string CreditRows() {
    const std::string company = kCreditCompany, customer = kCreditCustomer;
    // Both companies are flagged as sharing credit. Open receivables come to 120 + 80.5 + 45 =
    // 245.5 across E1 and E2, because BENCH-R4 is settled. The open store-credit titles add up to
    // 40 + 25 + 15 = 80, because BENCH-T4 is settled.
    return "insert into empresa (empresa_id, flaglimitecreditocompartilhado) values ('" + company +
           "', '1'), ('BENCH-E2', '1');\n"
           "insert into pessoaempresa (pessoaempresa_id, pessoa_id, empresa_id, limitecredito) values"
           " ('BENCH-PE', '" + customer + "', '" + company + "', 1500);\n"
           "insert into titulo (titulo_id, pessoa_id, empresa_id, valor, flagquitado, flagcancelado, flagexcluido)"
           " values ('BENCH-R1', '" + customer + "', '" + company + "', 120, '0', '0', '0'),"
           " ('BENCH-R2', '" + customer + "', '" + company + "', 80.5, '0', '0', '0'),"
           " ('BENCH-R3', '" + customer + "', 'BENCH-E2', 45, '0', '0', '0'),"
           " ('BENCH-R4', '" + customer + "', '" + company + "', 300, '1', '0', '0');\n"
           "insert into titulopagar (titulopagar_id, pessoa_id, empresa_id, valor, datavencimento, flagquitado,"
           " flagcancelado, flagexcluido, datacadastro) values"
           " ('BENCH-T1', '" + customer + "', '" + company + "', 40, '2026-01-01', '0', '0', '0', '2026-01-01'),"
           " ('BENCH-T2', '" + customer + "', '" + company + "', 25, '2026-01-10', '0', '0', '0', '2026-01-01'),"
           " ('BENCH-T3', '" + customer + "', 'BENCH-E2', 15, '2026-01-05', '0', '0', '0', '2026-01-01'),"
           " ('BENCH-T4', '" + customer + "', '" + company + "', 90, '2026-01-05', '1', '0', '0', '2026-01-01');\n";
}

// Builds three multi-row inserts in one loop. With 3,000 pre-sales of 20 items, the items
// statement alone carries 60,000 rows. Pre-sale 7 gets items BENCH-PV-7-I1 to -I20 and payment
// BENCH-PV-7-G, all for the credit customer at the credit company. Every pre-sale is flagged
// unprocessed.
std::string PreSaleRows() {
    std::string sales = "insert into prevenda (prevenda_id, numero, empresa_id, pessoa_id, data, datahora,"
                        " flagquitado, flagprocessado) values ";
    std::string items = "insert into prevendaproduto (prevendaproduto_id, prevenda_id, numeroitem, codigoproduto,"
                        " quantidade) values ";
    std::string payments = "insert into prevendapagamento (prevendapagamento_id, prevenda_id, valor) values ";
    for (int n = 1; n <= kPreSales; ++n) {
        const std::string id = PreSaleId(n), sep = n == 1 ? "" : ",";
        sales += sep + "('" + id + "', 'BPV" + std::to_string(n) + "', '" + kCreditCompany + "', '" +
                 kCreditCustomer + "', CURDATE(), NOW(), '1', '0')";
        for (int k = 1; k <= kPreSaleItems; ++k) {
            const std::string item = std::to_string(k);
            // A comma goes before every item except the first item of the first pre-sale.
            if (n > 1 || k > 1) items += ',';
            items.append("('").append(id).append("-I").append(item).append("', '").append(id).append("', ");
            // Item k names filler product code F<k>, so only F1 to F20 appear. Its quantity is k %
            // 3 + 1, which cycles 2, 3, 1.
            items.append(item).append(", 'F").append(item).append("', ").append(std::to_string(k % 3 + 1)).append(")");
        }
        payments += sep + "('" + id + "-G', '" + id + "', 98.7)";
    }
    return sales + ";\n" + items + ";\n" + payments + ";\n";
}

// Fillers share codes F<i> between products and people. Filler 1 has barcode 7800000000001 and cpf
// 10000000001, clear of the benchmark's own barcodes and CPF. The benchmark's product, its box
// packaging, its customer, the credit rows and the pre-sales follow in the same string.
std::string Rows() {
    std::string products = "insert into produto (produto_id, codigo, eantributavel, nome, flagexcluido) values ";
    std::string people = "insert into pessoa (pessoa_id, codigo, nome, cpf, flagexcluido) values ";
    for (int i = 1; i <= kFillerRows; ++i) {
        const std::string n = std::to_string(i);
        const std::string sep = i == 1 ? "" : ",";
        products += sep + "('BENCH-PR-" + n + "', 'F" + n + "', '" + std::to_string(7800000000000LL + i) +
                    "', 'Produto " + n + "', '0')";
        people += sep + "('BENCH-PS-" + n + "', 'F" + n + "', 'Pessoa " + n + "', '" +
                  std::to_string(10000000000LL + i) + "', '0')";
    }
    return products + ";\n" + people + ";\n" +
           "insert into produto (produto_id, codigo, eantributavel, nome, imagem_url, flagexcluido) values"
           " ('BENCH-PR', '" + kProductCode + "', '" + kTaxBarcode + "', 'Refrigerante Cola 2L', null, '0');\n"
           "insert into produtounidademedida (produtounidademedida_id, produto_id, eancomercial, complemento,"
           " quantidade) values ('BENCH-PU', 'BENCH-PR', '" + kPackagingBarcode + "', ' CX 6', 6);\n"
           "insert into pessoa (pessoa_id, codigo, nome, cpf, flagcliente, flagexcluido) values"
           " ('BENCH-PS', 'C1', 'Cliente do Caixa', '" + kPersonCpf + "', '1', '0');\n" + CreditRows() +
           PreSaleRows();
}

}  // namespace

int main() {
    return bench::ServeUntilStopped("benchcore", Rows(),
                                    [](web::TWebAppContext& context) { context.Add<TCoreServer>("/core/*"); });
}
