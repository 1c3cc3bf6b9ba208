// What the dashboard benchmark's server holds and its raw client asks for:
// 200,000 sales over four companies, each company's spread evenly over the
// days of the thirteen months before this one and this month so far (one in 20 cancelled, one in 50 deleted, some
// services and deliveries), 2,000 returns, 600 register openings (one in
// three still open), and a privileged manager of the first company with a
// session token.
#pragma once

namespace zelto::bench {

inline constexpr const char* kDashboardToken = "BDSH-TOK";
inline constexpr const char* kDashboardCompany = "BDSH-E1";

inline constexpr const char* kDashboardBenchRows = R"SQL(
insert into pessoa (pessoa_id, codigo, nome, cnpj)
 select concat('BDSH-P', seq), concat('BD', seq), concat('LOJA DE BANCADA ', seq), concat('1122233300018', seq)
 from seq_1_to_4;
insert into empresa (empresa_id, pessoa_id, empresa_codigo, empresa_nome, flagexcluido)
 select concat('BDSH-E', seq), concat('BDSH-P', seq), concat('B', seq), concat('LOJA DE BANCADA ', seq), '0'
 from seq_1_to_4;
insert into usuario (usuario_id, pessoa_id, empresa_id, nome, login, senha, flagprivilegiado, flagexcluido) values
 ('BDSH-U', 'P-ANA', 'BDSH-E1', 'Gerente de bancada', 'bdshger', 'x', '1', '0');
insert into usuariosessaotoken (usuariosessaotoken_id, usuario_id, aplicativo, versao, login, maquina, conn_id,
                                datahoralogin, flagwebservice, flagpersistente) values
 ('BDSH-TOK', 'BDSH-U', 'ZeltoWeb', '0', 'Gerente', '', 0, now(), '1', '1');
set @first = date_format(curdate(), '%Y-%m-01') - interval 13 month;
set @days = datediff(curdate(), @first) + 1;
insert into movimentosaida (movimentosaida_id, empresa_id, data, valordesconto, valortotal, flagtipooperacao,
                            flagservico, flagentrega, flagcancelado, flagexcluido)
 select concat('BDSH-S', seq), concat('BDSH-E', 1 + seq % 4), @first + interval (floor(seq / 4) % @days) day,
        seq % 3, 10 + seq % 500 + (seq % 100) / 100, '1', if(seq % 7 = 0, '1', '0'), if(seq % 11 = 0, '1', '0'),
        if(seq % 20 = 0, '1', '0'), if(seq % 50 = 0, '1', '0')
 from seq_1_to_200000;
insert into movimentoentrada (movimentoentrada_id, empresa_id, naturezaoperacao_id, data, valortotal, flagcancelado,
                              flagexcluido)
 select concat('BDSH-R', seq), concat('BDSH-E', 1 + seq % 4), '00000024-0000-0000-0000-000000000002',
        @first + interval (floor(seq / 4) % @days) day, 5 + seq % 50, if(seq % 10 = 0, '1', '0'), '0'
 from seq_1_to_2000;
insert into aberturacaixa (aberturacaixa_id, empresa_id, datahora, valorabertura, flagexcluido)
 select concat('BDSH-A', seq), concat('BDSH-E', 1 + seq % 4),
        @first + interval (floor(seq / 4) % @days) day + interval 8 hour, 100, '0'
 from seq_1_to_600;
insert into fechamentocaixa (fechamentocaixa_id, aberturacaixa_id, empresa_id, datahora)
 select concat('BDSH-F', seq), concat('BDSH-A', seq), concat('BDSH-E', 1 + seq % 4),
        @first + interval (floor(seq / 4) % @days) day + interval 18 hour
 from seq_1_to_600 where seq % 3 <> 0;
analyze table movimentosaida, movimentoentrada, aberturacaixa, fechamentocaixa;
)SQL";

}  // namespace zelto::bench
