// Customer credit through real HTTP: the credit limit, the balances of gift
// vouchers and store credit (companies that share credit, people matched by
// CPF or CNPJ), and the settlements a sale makes of them, including tills
// paying with the same credit at once. The rows are the tests' own ("H2C-").
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "services/core/operations.h"
#include "tests/services/core/core_test_support.h"
#include "util/text_format.h"

namespace zelto::test {
namespace {

using nlohmann::json;

// E1 and E2 share customer credit, E3 does not. P1 and P2 have the same CPF,
// P5 and P6 the same CNPJ; P3 and P4 have no documents (P4 a blank CPF).
constexpr const char* kRows = R"SQL(
insert into empresa (empresa_id, flaglimitecreditocompartilhado) values
 ('H2C-E1', '1'), ('H2C-E2', '1'), ('H2C-E3', '0');
insert into pessoa (pessoa_id, codigo, nome, cpf, cnpj, flagbloqueado) values
 ('H2C-P1', 'H2C1', 'CLIENTE UM', '55566677788', null, '0'),
 ('H2C-P2', 'H2C2', 'CLIENTE UM OUTRO CADASTRO', '55566677788', '', null),
 ('H2C-P3', 'H2C3', 'SEM DOCUMENTO', '', null, '0'),
 ('H2C-P4', 'H2C4', 'SEM DOCUMENTO DOIS', ' ', '', '0'),
 ('H2C-P5', 'H2C5', 'EMPRESA CLIENTE', null, '44555666000177', '0'),
 ('H2C-P6', 'H2C6', 'EMPRESA CLIENTE FILIAL', '', '44555666000177', '0'),
 ('H2C-PB', 'H2CB', 'CLIENTE BLOQUEADO', '90000000009', null, '1'),
 ('H2C-S1', 'H2CS1', 'CLIENTE VALE', '90000000001', null, '0'),
 ('H2C-S2', 'H2CS2', 'CLIENTE CONCORRIDO', '90000000002', null, '0');
insert into pessoaempresa (pessoaempresa_id, pessoa_id, empresa_id, limitecredito) values
 ('H2C-PE1', 'H2C-P1', 'H2C-E1', 500), ('H2C-PE2', 'H2C-PB', 'H2C-E1', 300),
 ('H2C-PE3', 'H2C-P5', 'H2C-E1', 50), ('H2C-PE4', 'H2C-P3', 'H2C-E1', 100.25);
insert into titulo (titulo_id, pessoa_id, empresa_id, valor, flagquitado, flagcancelado, flagexcluido) values
 ('H2C-R1', 'H2C-P1', 'H2C-E1', 100, '0', '0', '0'), ('H2C-R2', 'H2C-P1', 'H2C-E1', 20, null, null, null),
 ('H2C-R3', 'H2C-P1', 'H2C-E1', 999, '1', '0', '0'), ('H2C-R4', 'H2C-P1', 'H2C-E2', 999, '0', '0', '0'),
 ('H2C-R5', 'H2C-P5', 'H2C-E1', 80, '0', '0', '0');
insert into titulopagar (titulopagar_id, pessoa_id, empresa_id, valor, datavencimento, flagquitado,
                         flagcancelado, flagexcluido, datacadastro) values
 ('H2C-T1', 'H2C-P1', 'H2C-E1', 40, '2026-01-01', '0', '0', '0', '2026-01-01'),
 ('H2C-T2', 'H2C-P1', 'H2C-E1', 40, '2026-01-10', null, null, null, '2026-01-01'),
 ('H2C-T3', 'H2C-P1', 'H2C-E2', 25, '2026-01-05', '0', '0', '0', '2026-01-01'),
 ('H2C-T4', 'H2C-P2', 'H2C-E3', 10, '2026-01-05', '0', '0', '0', '2026-01-01'),
 ('H2C-T5', 'H2C-P3', 'H2C-E1', 15, '2026-01-05', '0', '0', '0', '2026-01-01'),
 ('H2C-T6', 'H2C-P6', 'H2C-E1', 7, '2026-01-05', '0', '0', '0', '2026-01-01'),
 ('H2C-T7', 'H2C-P1', 'H2C-E1', 500, '2026-01-05', '1', '0', '0', '2026-01-01'),
 ('H2C-T8', 'H2C-P1', 'H2C-E1', 500, '2026-01-05', '0', '1', '0', '2026-01-01'),
 ('H2C-T9', 'H2C-P1', 'H2C-E1', 500, '2026-01-05', '0', '0', '1', '2026-01-01'),
 ('H2C-TS2', 'H2C-S1', 'H2C-E3', 40, '2026-02-10', '0', '0', '0', '2026-01-01'),
 ('H2C-TS1', 'H2C-S1', 'H2C-E3', 40, '2026-02-01', '0', '0', '0', '2026-01-02');
insert into titulopagarmovimentoentrada (titulopagarmovimentoentrada_id, titulopagar_id, movimentoentrada_id) values
 ('H2C-L1', 'H2C-TS2', 'H2C-ME1'), ('H2C-L2', 'H2C-TS2', 'H2C-ME2');
insert into cupomvalepresente (cupomvalepresente_id, codigovalepresente, valor) values
 ('H2C-V1', 'H2CVALE1', 80), ('H2C-V2', 'H2CVALE2', 10);
insert into titulovalepresente (titulovalepresente_id, cupomvalepresente_id, valor, datacadastro, flagquitado,
                                flagcancelado, flagexcluido) values
 ('H2C-VT2', 'H2C-V1', 30, '2026-01-02 10:00:00', '0', '0', '0'),
 ('H2C-VT1', 'H2C-V1', 50, '2026-01-01 10:00:00', null, null, null),
 ('H2C-VT3', 'H2C-V1', 70, '2026-01-01 09:00:00', '1', '0', '0'),
 ('H2C-VT4', 'H2C-V2', 10, '2026-01-01 09:00:00', '0', '0', '0');
)SQL";

constexpr const char* kCleanup = R"SQL(
drop trigger if exists h2c_falha_vinculo;
delete from empresa where empresa_id like 'H2C-%';
delete from pessoa where pessoa_id like 'H2C-%';
delete from pessoaempresa where pessoaempresa_id like 'H2C-%';
delete from titulo where titulo_id like 'H2C-%';
delete from titulopagarmovimentoentrada where titulopagar_id in
 (select titulopagar_id from titulopagar where pessoa_id like 'H2C-%');
delete from titulopagarmovimentosaida where movimentosaida_id like 'H2C-%';
delete from titulopagar where pessoa_id like 'H2C-%';
delete from titulovalepresente where cupomvalepresente_id like 'H2C-%';
delete from cupomvalepresente where cupomvalepresente_id like 'H2C-%';
)SQL";

class CreditTest : public CoreTest {
protected:
    // Every test starts from the same rows: most of them spend credit.
    void SetUp() override { LoadOwnRows(kCleanup, kRows); }
    void TearDown() override { Sql(kCleanup); }
    static void TearDownTestSuite() { Sql(kCleanup); }

    static std::string SpendStoreCredit(const std::string& pessoa, const std::string& empresa,
                                        const std::string& sale, const std::string& valor) {
        return Post("/zelto/core/processarvale",
                    "pessoa_id=" + pessoa + "&empresa_id=" + empresa + "&movimentosaida_id=" + sale + "&valor=" + valor)
            .body;
    }
    static std::string SpendVoucher(const std::string& cupom, const std::string& sale, const std::string& valor) {
        return Post("/zelto/core/processarvalepresente",
                    "cupomvalepresente_id=" + cupom + "&movimentosaida_id=" + sale + "&valor=" + valor)
            .body;
    }
    // The "valor" of the "credito" envelope: "null" or the number with four decimals.
    static std::string Balance(const std::string& path) {
        const json reply = json::parse(GetText("/zelto/core/" + path));
        const json& valor = reply["data"]["credito"][0]["valor"];
        if (valor.is_null()) return "null";
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", valor.get<double>());
        return text;
    }
    // titulopagar rows of a person as "id valor flagquitado lote parcial" lines, by id.
    static std::string Payables(const std::string& pessoa) {
        return Scalar("select group_concat(concat_ws(' ', titulopagar_id, valor, coalesce(flagquitado, '-'), "
                      "coalesce(lotequitacao_id, '-'), coalesce(parcial_titulopagar_id, '-'), "
                      "if(datapagamento is null, 'sem-data', 'pago')) order by parcial_titulopagar_id, "
                      "titulopagar_id separator '; ') from titulopagar where pessoa_id = '" + pessoa + "'");
    }
    static std::string Count(const std::string& sql) { return Scalar("select count(*) " + sql); }
    static size_t PayableExports() {
        const std::string folder = env->Folder() + "Export/Matriz";
        if (!std::filesystem::exists(folder)) return 0;
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find("_titulopagar_") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(CreditTest, CreditLimitIsTheLimitLessOpenReceivables) {
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"limitecliente/H2C-E1/H2C-P1", "380"},  // 500 - (100 + 20); settled and other companies' titles left out
        {"limitecliente/H2C-E1/H2C-PB", "0"},    // blocked
        {"limitecliente/H2C-E1/H2C-P5", "-30"},  // receivables above the limit
        {"limitecliente/H2C-E1/H2C-NADA", "0"},  // unknown person
        {"limitecliente/H2C-E1/H2C-P3", "100,25"},
    };
    SetRegionalDecimalSeparator(',');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetText(std::string("/zelto/core/") + c.path), c.text);
    }
    SetRegionalDecimalSeparator('.');
    EXPECT_EQ(GetText("/zelto/core/limitecliente/H2C-E1/H2C-P3"), "100.25");
    SetRegionalDecimalSeparator('\0');
}

TEST_F(CreditTest, StoreCreditBalanceByCompanyAndPerson) {
    struct Case {
        const char* path;
        const char* valor;
    };
    const Case cases[] = {
        // Sharing company: every sharing company's titles, and those of the same CPF.
        {"getcreditopessoa/H2C-E1/H2C-P1", "105.0000"},
        {"getcreditopessoa/H2C-E2/H2C-P1", "105.0000"},
        // Company without sharing: its own titles only (P2's, matched by CPF).
        {"getcreditopessoa/H2C-E3/H2C-P1", "10.0000"},
        {"getcreditopessoa/H2C-E3/H2C-P2", "10.0000"},
        // No company: every company.
        {"getcreditopessoa/x/H2C-P1?empresa_id=", "115.0000"},
        // Without documents a customer matches only itself.
        {"getcreditopessoa/H2C-E1/H2C-P3", "15.0000"},
        {"getcreditopessoa/H2C-E1/H2C-P4", "null"},
        // CNPJ matches the other branch.
        {"getcreditopessoa/H2C-E1/H2C-P5", "7.0000"},
        {"getcreditopessoa/H2C-E1/H2C-NADA", "null"},
        {"getcreditopessoa/H2C-E1/H2C-P1'", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Balance(c.path), c.valor);
    }
    const json reply = json::parse(GetText("/zelto/core/getcreditopessoa/H2C-E1/H2C-P1"));
    EXPECT_EQ(reply["success"], 1);
    EXPECT_EQ(reply["metadata"]["credito"][0]["name"], "valor");
}

TEST_F(CreditTest, GiftVoucherSpentOldestTitleFirstWithRemainder) {
    EXPECT_EQ(Balance("getcreditovalepresente/H2C-V1"), "80.0000");
    EXPECT_EQ(Balance("getcreditovalepresente/H2C-NADA"), "null");

    EXPECT_EQ(SpendVoucher("H2C-V1", "H2C-MSV1", "60,00"), "Y");
    EXPECT_EQ(Scalar("select group_concat(concat_ws(' ', valor, coalesce(flagquitado, '-'), "
                     "coalesce(movimentosaida_id, '-'), if(datapagamento is null, 'aberto', 'pago'), "
                     "if(titulovalepresente_id like 'H2C-%', 'proprio', 'novo')) order by flagquitado, valor "
                     "separator '; ') from titulovalepresente where cupomvalepresente_id = 'H2C-V1' "
                     "and titulovalepresente_id <> 'H2C-VT3'"),
              "20.0000 0 - aberto novo; 10.0000 1 H2C-MSV1 pago proprio; 50.0000 1 H2C-MSV1 pago proprio");
    EXPECT_EQ(Scalar("select valor from titulovalepresente where titulovalepresente_id = 'H2C-VT2'"), "10.0000");
    EXPECT_EQ(Balance("getcreditovalepresente/H2C-V1"), "20.0000");

    // More than is left settles nothing; nothing at all answers "Y" and writes nothing.
    EXPECT_EQ(SpendVoucher("H2C-V1", "H2C-MSV2", "20.01"), "N|Saldo insuficiente");
    EXPECT_EQ(SpendVoucher("H2C-V1", "H2C-MSV2", "0"), "Y");
    EXPECT_EQ(Count("from titulovalepresente where movimentosaida_id = 'H2C-MSV2'"), "0");
    EXPECT_EQ(Balance("getcreditovalepresente/H2C-V1"), "20.0000");
    // The whole balance.
    EXPECT_EQ(SpendVoucher("H2C-V1", "H2C-MSV3", "20"), "Y");
    EXPECT_EQ(Balance("getcreditovalepresente/H2C-V1"), "null");
}

TEST_F(CreditTest, StoreCreditSettlesEarliestDueTitleAndExportsIt) {
    const size_t exports = PayableExports();
    EXPECT_EQ(SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-MS1", "40"), "Y");
    EXPECT_EQ(Payables("H2C-S1"), "H2C-TS1 40.0000 1 H2C-MS1 - pago; H2C-TS2 40.0000 0 - - sem-data");
    EXPECT_EQ(Scalar("select group_concat(titulopagar_id) from titulopagarmovimentosaida "
                     "where movimentosaida_id = 'H2C-MS1'"),
              "H2C-TS1");
    EXPECT_EQ(PayableExports(), exports + 1);

    // A payment of nothing, or above the open balance, settles and exports nothing.
    EXPECT_EQ(SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-MS2", "0"), "Y");
    EXPECT_EQ(SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-MS2", "40.0001"), "N|Saldo insuficiente");
    EXPECT_EQ(Payables("H2C-S1"), "H2C-TS1 40.0000 1 H2C-MS1 - pago; H2C-TS2 40.0000 0 - - sem-data");
    EXPECT_EQ(Count("from titulopagarmovimentosaida where movimentosaida_id = 'H2C-MS2'"), "0");
    EXPECT_EQ(PayableExports(), exports + 1);
}

TEST_F(CreditTest, PartialPayableLeavesRemainderWithPurchaseLinks) {
    EXPECT_EQ(SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-MS1", "50,5"), "Y");
    EXPECT_EQ(Payables("H2C-S1"),
              "H2C-TS1 40.0000 1 H2C-MS1 - pago; H2C-TS2 10.5000 1 H2C-MS1 - pago; "
              "" + Scalar("select titulopagar_id from titulopagar where parcial_titulopagar_id = 'H2C-TS2'") +
                  " 29.5000 0 - H2C-TS2 sem-data");
    EXPECT_EQ(Scalar("select group_concat(titulopagar_id order by titulopagar_id) from titulopagarmovimentosaida "
                     "where movimentosaida_id = 'H2C-MS1'"),
              "H2C-TS1,H2C-TS2");
    EXPECT_EQ(Scalar("select group_concat(l.movimentoentrada_id order by l.movimentoentrada_id) "
                     "from titulopagarmovimentoentrada l inner join titulopagar t on (t.titulopagar_id = "
                     "l.titulopagar_id) where t.parcial_titulopagar_id = 'H2C-TS2'"),
              "H2C-ME1,H2C-ME2");
    EXPECT_EQ(Count("from titulopagarmovimentoentrada where titulopagar_id = 'H2C-TS2'"), "2");
    EXPECT_EQ(Balance("getcreditopessoa/H2C-E3/H2C-S1"), "29.5000");
}

TEST_F(CreditTest, AmountTextsOfTheTills) {
    struct Case {
        const char* valor;
        int status;  // 200: "Y" (nothing or less spends nothing)
    };
    const Case cases[] = {{"1,5", 200}, {"1.5", 200}, {"+2", 200}, {"-5", 200}, {"0,00001", 200}, {"1.000,00", 500}, {"1,000.00", 500},
                          {"1e1", 500}, {"abc", 500}, {"", 500},
                          // Past the DECIMAL(15,4) columns: settled, it would be clamped.
                          {"100000000000", 500}, {"-100000000000", 500}, {"100000000000000000000000", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valor);
        const auto answer = Post("/zelto/core/processarvale", std::string("pessoa_id=H2C-S1&empresa_id=H2C-E3&"
                                                                          "movimentosaida_id=H2C-MSA&valor=") +
                                                                  c.valor);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        if (c.status == 200) {
            EXPECT_EQ(answer.body, "Y");
        }
    }
    EXPECT_EQ(Scalar("select sum(t.valor) from titulopagar t inner join titulopagarmovimentosaida l on "
                     "(l.titulopagar_id = t.titulopagar_id) where l.movimentosaida_id = 'H2C-MSA'"),
              "5.0000");
    EXPECT_EQ(core::ParseVoucherAmount(" 12,34 "), Money::FromRaw(123400));
    EXPECT_THROW(core::ParseVoucherAmount("12,34,5"), std::exception);
}

// The sale's id is written on every settled title: one wider than its
// column is refused, never cut into another sale's id.
TEST_F(CreditTest, ASaleIdPastItsColumnIsRefused) {
    const std::string sale(40, 'M');
    const std::string refusal = "N|\"movimentosaida_id\" tem 40 caracteres; a coluna guarda 36";
    EXPECT_EQ(SpendStoreCredit("H2C-S1", "H2C-E3", sale, "40"), refusal);
    EXPECT_EQ(SpendVoucher("H2C-V1", sale, "10"), refusal);
    EXPECT_EQ(Count("from titulopagarmovimentosaida where movimentosaida_id like 'MMMM%'"), "0");
    EXPECT_EQ(Count("from titulovalepresente where movimentosaida_id like 'MMMM%'"), "0");
    EXPECT_EQ(Balance("getcreditovalepresente/H2C-V1"), "80.0000");
}

// Tills paying with the same credit at once: each payment either gets its
// whole amount or nothing, and no more is spent than there was.
TEST_F(CreditTest, ParallelSettlementsNeverOverdraw) {
    std::string titles = "insert into titulopagar (titulopagar_id, pessoa_id, empresa_id, valor, datavencimento, "
                         "flagquitado) values ";
    for (int i = 0; i < 10; ++i)
        titles += std::string(i ? ", " : "") + "('H2C-C" + std::to_string(i) + "', 'H2C-S2', 'H2C-E3', 10, " +
                  "'2026-03-0" + std::to_string(i) + "', '0')";
    Sql(titles);
    constexpr int kTills = 8;
    std::vector<std::string> replies(kTills);
    std::vector<std::thread> tills;
    for (int i = 0; i < kTills; ++i)
        tills.emplace_back([&replies, i] {
            replies[i] = SpendStoreCredit("H2C-S2", "H2C-E3", "H2C-MSP" + std::to_string(i), "25");
        });
    for (auto& t : tills) t.join();

    int paid = 0;
    for (int i = 0; i < kTills; ++i) {
        SCOPED_TRACE(replies[i]);
        const std::string settled =
            Scalar("select coalesce(sum(t.valor), 0) from titulopagar t inner join titulopagarmovimentosaida l on "
                   "(l.titulopagar_id = t.titulopagar_id) where l.movimentosaida_id = 'H2C-MSP" +
                   std::to_string(i) + "' and t.flagquitado = '1'");
        if (replies[i] == "Y") {
            ++paid;
            EXPECT_EQ(settled, "25.0000");
        } else {
            EXPECT_EQ(replies[i].substr(0, 2), "N|");
            EXPECT_EQ(settled, "0.0000");
        }
    }
    EXPECT_EQ(paid, 4);  // 100.00 of credit, 25.00 a sale: as one after another
    EXPECT_EQ(Scalar("select sum(valor) from titulopagar where pessoa_id = 'H2C-S2' and flagquitado = '1'"),
              std::to_string(25 * paid) + ".0000");
    EXPECT_EQ(Scalar("select sum(valor) from titulopagar where pessoa_id = 'H2C-S2'"), "100.0000");
}

// Thirty tills paying 7.00 each at once with the customer's 105.00 of
// store credit (three titles of 40.00, 25.00 and 40.00 over two companies
// that share credit): a sale that waited for another one's lock spends the
// remainder that sale split off, so the tills get what they would one after
// another. Fifteen sales are paid, the others hear that the credit ran out,
// and no title is spent by two sales.
TEST_F(CreditTest, TillsPayingAtOnceSpendTheWholeCredit) {
    constexpr int kTills = 30;
    std::vector<std::string> replies(kTills);
    std::vector<std::thread> tills;
    for (int i = 0; i < kTills; ++i)
        tills.emplace_back([&replies, i] {
            replies[i] = SpendStoreCredit("H2C-P1", "H2C-E1", "H2C-MSQ" + std::to_string(i), "7,00");
        });
    for (auto& t : tills) t.join();

    int paid = 0;
    for (int i = 0; i < kTills; ++i) {
        const std::string sale = "H2C-MSQ" + std::to_string(i);
        SCOPED_TRACE(sale + " " + replies[i]);
        const std::string settled =
            Scalar("select concat_ws(' ', count(*), coalesce(sum(t.valor), 0), coalesce(sum(t.lotequitacao_id = '" +
                   sale + "' and t.flagquitado = '1'), 0)) from titulopagar t inner join titulopagarmovimentosaida "
                   "l on (l.titulopagar_id = t.titulopagar_id) where l.movimentosaida_id = '" + sale + "'");
        if (replies[i] == "Y") {
            ++paid;
            const std::string lines = settled.substr(0, settled.find(' '));
            EXPECT_EQ(settled, lines + " 7.0000 " + lines);  // every line settled by this sale, 7.00 in all
        } else {
            EXPECT_EQ(replies[i], "N|Saldo insuficiente");
            EXPECT_EQ(settled, "0 0.0000 0");
        }
    }
    EXPECT_EQ(paid, 15);
    EXPECT_EQ(Balance("getcreditopessoa/H2C-E1/H2C-P1"), "null");
    // Each title settled by one sale only, and the titles still add up to the credit there was.
    EXPECT_EQ(Scalar("select concat_ws(' ', count(*), count(distinct titulopagar_id)) from titulopagarmovimentosaida "
                     "where movimentosaida_id like 'H2C-MSQ%'"),
              Scalar("select concat_ws(' ', count(*), count(*)) from titulopagar where lotequitacao_id like "
                     "'H2C-MSQ%'"));
    EXPECT_EQ(Scalar("select concat_ws(' ', sum(valor), sum(flagquitado = '1')) from titulopagar where "
                     "lotequitacao_id like 'H2C-MSQ%'"),
              Scalar("select concat_ws(' ', '105.0000', count(*)) from titulopagar where pessoa_id = 'H2C-P1' and "
                     "empresa_id in ('H2C-E1', 'H2C-E2') and titulopagar_id not in ('H2C-T7', 'H2C-T8', 'H2C-T9')"));
}

// Tills paying with one customer's credit at once, through companies that
// share credit (E1, E2), one that does not (E3) and no company: each reads
// and locks another set of titles, which the server may find deadlocked.
// There is credit for every payment, so every till hears "Y" and every sale
// settles its own titles.
TEST_F(CreditTest, ParallelSettlementsAcrossCompaniesAllGoThrough) {
    constexpr int kTills = 12;
    const char* companies[] = {"H2C-E1", "H2C-E2", "H2C-E3", ""};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Sql("delete from titulopagarmovimentosaida where movimentosaida_id like 'H2C-MSX%';"
            "delete from titulopagar where pessoa_id = 'H2C-S2'");
        std::string titles = "insert into titulopagar (titulopagar_id, pessoa_id, empresa_id, valor, datavencimento, "
                             "flagquitado) values ";
        for (int i = 0; i < 18; ++i)
            titles += std::string(i ? ", " : "") + "('H2C-X" + std::to_string(i) + "', 'H2C-S2', '" +
                      companies[i % 3] + "', 10, '2026-04-" + std::to_string(10 + i) + "', '0')";
        Sql(titles);

        std::vector<std::string> replies(kTills);
        std::vector<std::thread> tills;
        for (int i = 0; i < kTills; ++i)
            tills.emplace_back([&replies, &companies, i] {
                replies[i] = SpendStoreCredit("H2C-S2", companies[i % 4], "H2C-MSX" + std::to_string(i), "10");
            });
        for (auto& t : tills) t.join();

        for (int i = 0; i < kTills; ++i) {
            EXPECT_EQ(replies[i], "Y") << i;
            EXPECT_EQ(Scalar("select coalesce(sum(t.valor), 0) from titulopagar t inner join titulopagarmovimentosaida l"
                             " on (l.titulopagar_id = t.titulopagar_id) where l.movimentosaida_id = 'H2C-MSX" +
                             std::to_string(i) + "' and t.flagquitado = '1'"),
                      "10.0000")
                << i;
        }
        EXPECT_EQ(Scalar("select count(*) from titulopagar where pessoa_id = 'H2C-S2' and flagquitado = '1'"), "12");
        EXPECT_EQ(Scalar("select count(distinct titulopagar_id) from titulopagarmovimentosaida"
                         " where movimentosaida_id like 'H2C-MSX%'"),
                  "12");
    }
}

TEST_F(CreditTest, FailingWriteLeavesEverythingAsItWas) {
    Sql("create trigger h2c_falha_vinculo before insert on titulopagarmovimentosaida for each row "
        "begin if new.movimentosaida_id = 'H2C-FALHA' then "
        "signal sqlstate '45000' set message_text = 'vinculo recusado'; end if; end");
    const std::string before = Payables("H2C-S1");
    EXPECT_EQ(SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-FALHA", "50"), "N|vinculo recusado");
    EXPECT_EQ(Payables("H2C-S1"), before);
    EXPECT_EQ(Count("from titulopagarmovimentoentrada where titulopagar_id like 'H2C-%' or titulopagar_id in "
                    "(select titulopagar_id from titulopagar where pessoa_id = 'H2C-S1')"),
              "2");
    Sql("drop trigger h2c_falha_vinculo");
    EXPECT_EQ(SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-MS9", "50"), "Y");
}

// The till splits the reply on "|" and by lines: a database message (it may
// quote a statement or a stored value) is one field of the "N|" reply.
TEST_F(CreditTest, AFailureMessageAddsNoFieldOrLineToTheReply) {
    Sql("create trigger h2c_falha_vinculo before insert on titulopagarmovimentosaida for each row "
        "begin declare m varchar(64) default concat('vinculo|Y', char(13), char(10), 'recusado'); "
        "if new.movimentosaida_id = 'H2C-FALHA' then signal sqlstate '45000' set message_text = m; end if; end");
    const std::string before = Payables("H2C-S1");
    const std::string reply = SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-FALHA", "50");
    Sql("drop trigger h2c_falha_vinculo");
    EXPECT_EQ(reply, "N|vinculo Y  recusado");
    EXPECT_EQ(Payables("H2C-S1"), before);
}

// The credit is spent once the transaction commits: a head-office export that
// fails then is logged, and the till still hears "Y".
TEST_F(CreditTest, ExportFailureAfterCommitIsLogged) {
    const std::filesystem::path folder = env->Folder() + "Export/Matriz";
    const std::filesystem::path aside = env->Folder() + "Export/Matriz.h2c";
    std::filesystem::create_directories(folder);
    std::filesystem::rename(folder, aside);
    std::ofstream(folder.string()) << "not a folder";
    const std::string reply = SpendStoreCredit("H2C-S1", "H2C-E3", "H2C-MS1", "40");
    std::filesystem::remove(folder);
    std::filesystem::rename(aside, folder);
    EXPECT_EQ(reply, "Y");
    EXPECT_EQ(Scalar("select flagquitado from titulopagar where titulopagar_id = 'H2C-TS1'"), "1");
    const auto lines = env->LogLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("H2C-TS1") != std::string::npos;
    }));
}

}  // namespace
}  // namespace zelto::test
