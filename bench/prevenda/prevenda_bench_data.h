// What the pre-sale benchmark's server holds and its raw client asks for:
// 5,000 product summaries with every column filled, one in fifty of them a
// cola (100 rows match "COLA" by name, none by code or EAN).
#pragma once

namespace zelto::bench {

inline constexpr int kSummaryRows = 5000;

inline constexpr const char* kPreSaleBenchRows = R"SQL(
delete from produtoresumo;
insert into produtoresumo (produtoresumo_id, produto_id, produtounidademedida_id, codigo, codigoean, nome,
                           nomecomplemento, nomecompleto, categoria_id, fabricante_pessoa_id, marca_id,
                           aliquotaacrescimodesconto, valoracrescimodesconto, precotabela, precopromocional,
                           unidademedida_id, unidade, flagunidadefracionada, quantidadeunidade)
 select concat('BPR-RES-', lpad(seq, 5, '0')), concat('BPR-', seq), concat('BPR-UN-', seq), concat('B', seq),
        concat('789', lpad(seq, 10, '0')),
        if(seq % 50 = 0, concat('REFRIGERANTE COLA 2L NUMERO ', seq), concat('PRODUTO DE BANCADA NUMERO ', seq)),
        'EMBALAGEM ECONOMICA', concat('PRODUTO DE BANCADA NUMERO ', seq, ' EMBALAGEM ECONOMICA'), 'C-BEB', 'P-EMP',
        'M-CASA', 0, 0, 10 + seq % 90 + 0.99, if(seq % 7 = 0, 9 + seq % 90 + 0.49, null), 'UN', 'UN',
        if(seq % 3 = 0, '1', '0'), 1
 from seq_1_to_5000;
)SQL";

}  // namespace zelto::bench
