// The sales screens' SQL: the product mix, items per sale, the largest sales
// and the daily series of the month.
#include "services/jobs/results_sales_sql.h"

#include "services/jobs/results_terms_sql.h"

namespace zelto::jobs {

namespace {

// A document `m` of this month that was neither cancelled nor deleted and
// whose own operation kind, when set, is a sale.
std::string OpenSaleOfMonth() {
    return FlagUnset("m.flagcancelado") + " and " + FlagUnset("m.flagexcluido") +
           " and coalesce(m.flagtipooperacao, '1') = '1' and " + InCurrentMonth("m.data");
}

}  // namespace

// The month's goods are gathered from the sales lines' index alone, once each;
// one pass over the products' flags index then counts the catalogue and looks
// each product up among them, so no product row is read.
std::string ProductMixSql() {
    return "select t.* , Cast((t.mix_vendido/t.mix_total)*100 as Decimal(15,2)) part"
           " from (select straight_join count(case when " + FlagUnset("p.flagservico") +
           " then v.produto_id end) mix_vendido,"
           " count(case when " + FlagUnset("p.flagexcluido") + " then 1 end) mix_total"
           " from produto p"
           " left join (select straight_join distinct mp.produto_id from movimentosaida m"
           " inner join naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id)"
           " inner join movimentosaidaproduto mp on (mp.movimentosaida_id = m.movimentosaida_id)"
           " where " + FlagUnset("mp.flagcancelado") + " and " + FlagUnset("m.flagcancelado") + " and " +
           FlagUnset("m.flagexcluido") + " and coalesce(n.flagtipooperacao, '1') = '1' and " +
           InCurrentMonth("m.data") + " and " + IsGoalCompany("m.empresa_id") + ") v"
           " on (v.produto_id = p.produto_id)) t";
}

std::string ItemsPerSaleSql() {
    return "select s.qtd_produto_venda, s.qtd_venda, (s.qtd_produto_venda / s.qtd_venda) media_qtd_itens"
           " from (select"
           " (select count(mp.movimentosaidaproduto_id) from movimentosaidaproduto mp"
           " inner join movimentosaida m on (m.movimentosaida_id = mp.movimentosaida_id)"
           " where " + FlagUnset("mp.flagcancelado") + " and " + OpenSaleOfMonth() + ") qtd_produto_venda,"
           " (select count(m.movimentosaida_id) from movimentosaida m where " + OpenSaleOfMonth() + ") qtd_venda) s";
}

std::string LargestSalesSql() {
    // Each company's largest sale is one document: its seller, number, date
    // and time are that sale's. Among equal totals the one recorded first
    // wins (then the lower id), so the answer does not change between calls.
    return "select m.empresa_id, pe.codigo codigo_empresa, pe.nome nome_empresa, pv.nome nome_vendedor,"
           " m.valortotal valor_venda, m.numeromovimento, m.data, time(m.datacadastro) hora,"
           " u.login nome_usuario, coalesce(p.imagem_id, 'semimagem') imagem_id"
           " from (select v.*, row_number() over (partition by v.empresa_id"
           " order by v.valortotal desc, v.datacadastro, v.movimentosaida_id) posicao"
           " from movimentosaida v"
           " left join naturezaoperacao n on (n.naturezaoperacao_id = v.naturezaoperacao_id)"
           " where n.flagtipooperacao = 1 and " + FlagUnset("v.flagcancelado") + " and " +
           InCurrentMonth("v.data") + " and " + IsGoalCompany("v.empresa_id") + ") m"
           " left join empresa e on (e.empresa_id = m.empresa_id)"
           " left join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " left join pessoa pv on (pv.pessoa_id = m.vendedor_pessoa_id)"
           " left join usuario u on (u.usuario_id = m.usuario_id)"
           " left join pessoa p on (p.pessoa_id = u.pessoa_id)"
           " where m.posicao = 1 order by 5 desc, m.empresa_id limit 3";
}

std::string DailySalesSql(std::string_view empresa_id) {
    return "select Day(m.data) dia, cast(sum(m.valortotal)/10000 as decimal(15,0)) valor from movimentosaida m"
           " inner join naturezaoperacao n on (n.naturezaoperacao_id = m.naturezaoperacao_id)"
           " where (1=1) and " + InCurrentMonth("m.data") + " and " + ValidSale("m", "n") +
           CompanyFilter("m.empresa_id", empresa_id) + " GROUP BY m.data order by m.data";
}

}  // namespace zelto::jobs
