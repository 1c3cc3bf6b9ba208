// What the employee-app benchmark's server holds and its raw client asks
// for: 2,000 products stocked in the fixed warehouse, spread over a category
// tree of 13 nodes (a root, three children, three grandchildren each), and
// bruno's device with two new messages today.
#pragma once

namespace zelto::bench {

// Must equal the company literal in produtoestoque below, which is where the stock rows are
// placed.
inline constexpr const char* kWarehouseCompany = "9093BBCA-39BC-40D2-859F-17E1FC18B726";
// Must equal the stock literal in produtoestoque below.
inline constexpr const char* kWarehouseStock = "00000008-0000-0000-0000-000000000001";
// Root of the category tree: three children BCAT-1..3, each with children BCAT-p-c.
inline constexpr const char* kRootCategory = "BCAT-R";
// Same IMEI as in the delete and insert below. The delete runs first so the device row is the only
// one with that IMEI.
inline constexpr const char* kDeviceImei = "356938035643809";

// A product's category comes from seq: seq % 13 of 0 is the root, 1 to 3 a child, anything else a
// grandchild BCAT-(1+seq%3)-(1+seq%7%3). For seq 17: 17%13 is 4, 1+17%3 is 3, and 17%7%3 is 0, so
// BCAT-3-1. Every fifth product has no image. The barcode is 789 followed by seq padded to ten
// digits. Stock quantities run from 1 to 40.
inline constexpr const char* kJobsBenchRows = R"SQL(
insert into categoria (categoria_id, codigo, nome, parent_id, hierarquia_nome, flagexcluido) values
 ('BCAT-R', '90', 'BENCH', null, 'BENCH', '0');
insert into categoria (categoria_id, codigo, nome, parent_id, hierarquia_nome, flagexcluido)
 select concat('BCAT-', seq), concat('9', seq), concat('BENCH ', seq), 'BCAT-R', concat('BENCH > ', seq), '0'
 from seq_1_to_3;
insert into categoria (categoria_id, codigo, nome, parent_id, hierarquia_nome, flagexcluido)
 select concat('BCAT-', p.seq, '-', c.seq), concat(p.seq, c.seq), concat('BENCH ', p.seq, '.', c.seq),
        concat('BCAT-', p.seq), concat('BENCH > ', p.seq, ' > ', c.seq), '0'
 from seq_1_to_3 p, seq_1_to_3 c;
insert into produto (produto_id, codigo, nome, eantributavel, categoria_id, tpreco01, flagexcluido, imagem_id)
 select concat('BPR-', seq), concat('B', seq), concat('PRODUTO DE BANCADA NUMERO ', seq), concat('789', lpad(seq, 10, '0')),
        case seq % 13 when 0 then 'BCAT-R' when 1 then 'BCAT-1' when 2 then 'BCAT-2' when 3 then 'BCAT-3'
             else concat('BCAT-', 1 + seq % 3, '-', 1 + seq % 7 % 3) end,
        10 + seq % 90, '0', if(seq % 5 = 0, null, concat('IMG-B', seq))
 from seq_1_to_2000;
insert into produtoestoque (produtoestoque_id, produto_id, empresa_id, estoque_id, quantidade)
 select concat('BPE-', seq), concat('BPR-', seq), '9093BBCA-39BC-40D2-859F-17E1FC18B726',
        '00000008-0000-0000-0000-000000000001', 1 + seq % 40
 from seq_1_to_2000;
delete from aparelho where imei = '356938035643809';
insert into aparelho (aparelho_id, imei, nome, pessoa_id, empresa_id) values
 ('BAP-1', '356938035643809', 'Coletor bancada', 'P-BRU', 'E1');
insert into notificacao (notificacao_id, integracao, datacadastro, datamensagem, mensagem,
                         destinatario_usuario_id, remetente_usuario_id, flaglida) values
 ('BNT-1', 900001, now(), now(), 'Conferir a gondola 3', 'U-BRU', 'U-ANA', '0'),
 ('BNT-2', 900002, now(), now(), 'Repor o estoque de bebidas', 'U-BRU', 'U-ANA', '0');
)SQL";

}  // namespace zelto::bench
