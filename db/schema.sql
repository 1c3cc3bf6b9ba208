-- The ERP database as this service sees it: every table and column that the
-- routes, the load generators and the stored functions read or write.
--
-- Conventions (the stores' ERP database follows them and the service relies on them):
--   * ids are GUID texts of 36 characters, varchar(36); a few tables keep
--     whole-number keys (cargatabela, razaodeentrega, versaosistema, queues);
--   * flags are one character, '0' or '1'; a null flag reads as '0';
--   * money and quantities are decimal(15,4);
--   * `data` columns are dates, `datahora`/`datacadastro`/`dataalterado` date-times;
--   * every table is InnoDB (writes run in transactions) and latin1, like the
--     connections the service opens;
--   * every table the row-state saver writes has a real primary key, and the
--     key is its first column (the saver takes the first key column it finds).
--
-- Queries of the service name some columns without a table alias while joining
-- several tables; a column of such a name must then exist in one joined table
-- only. The notes "(only here)" below mark those columns: do not add a column
-- of that name to the other tables of the same query.
--
-- The file is plain statements, each ending with ";" at the end of a line, so
-- that both the mariadb client and a loader that splits on ";" at line ends can
-- run it.

-- ---------------------------------------------------------------- people, companies, places

CREATE TABLE pais (
  pais_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (pais_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- No `codigo` or `codigoibge` here: the people list reads the person's code
-- and the city's code next to uf.
CREATE TABLE uf (
  uf_id varchar(36) NOT NULL,
  sigla varchar(2) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  pais_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (uf_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cidade (
  cidade_id varchar(36) NOT NULL,
  nome varchar(60) DEFAULT NULL,
  codigoibge varchar(7) DEFAULT NULL,
  uf_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (cidade_id),
  KEY ix_cidade_codigoibge (codigoibge),
  KEY ix_cidade_uf (uf_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Postal codes.
CREATE TABLE enderecos (
  enderecos_id varchar(36) NOT NULL,
  cep varchar(9) DEFAULT NULL,
  endereco varchar(120) DEFAULT NULL,
  bairro varchar(60) DEFAULT NULL,
  cidade varchar(60) DEFAULT NULL,
  uf varchar(2) DEFAULT NULL,
  codigoibge varchar(7) DEFAULT NULL,
  PRIMARY KEY (enderecos_id),
  KEY ix_enderecos_cep (cep)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- People: customers, suppliers, companies, employees, carriers. The column list
-- is exactly the one the person routes and the loads select, in their order.
-- `uf` holds a state abbreviation or, when the pre-sale app registers a
-- customer, the state's name. Not here (only in other tables of the same
-- queries): flagcancelado, flagquitado, datavencimento, numero, data, datahora,
-- nomepessoa, valortotal, valor, quantidade, numeroitem, valorunitario, obs, id.
CREATE TABLE pessoa (
  pessoa_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  flagtipopessoa char(1) DEFAULT NULL,
  razaosocial varchar(120) DEFAULT NULL,
  cnpj varchar(18) DEFAULT NULL,
  inscricaoestadual varchar(20) DEFAULT NULL,
  inscricaomunicipal varchar(20) DEFAULT NULL,
  cpf varchar(14) DEFAULT NULL,
  rg varchar(20) DEFAULT NULL,
  endereco varchar(120) DEFAULT NULL,
  endereconumero varchar(30) DEFAULT NULL,
  enderecocomplemento varchar(60) DEFAULT NULL,
  enderecocep varchar(10) DEFAULT NULL,
  enderecobairro varchar(60) DEFAULT NULL,
  uf varchar(60) DEFAULT NULL,
  nomecontato varchar(60) DEFAULT NULL,
  emailcontato varchar(120) DEFAULT NULL,
  telefone varchar(20) DEFAULT NULL,
  telefonecontato varchar(20) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalteracao datetime DEFAULT NULL,
  flagempresa char(1) DEFAULT NULL,
  flagcliente char(1) DEFAULT NULL,
  flagfornecedor char(1) DEFAULT NULL,
  flagfabricante char(1) DEFAULT NULL,
  flagfuncionario char(1) DEFAULT NULL,
  flagtransportadora char(1) DEFAULT NULL,
  flagvendedor char(1) DEFAULT NULL,
  flagadministradoraconvenio char(1) DEFAULT NULL,
  imagem_id varchar(36) DEFAULT NULL,
  cidade_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  formapagamento_id varchar(36) DEFAULT NULL,
  grupotributariopessoa_id varchar(36) DEFAULT NULL,
  regimetributario_id varchar(36) DEFAULT NULL,
  apelido varchar(60) DEFAULT NULL,
  flagativo char(1) DEFAULT NULL,
  rede_id varchar(36) DEFAULT NULL,
  banco_id varchar(36) DEFAULT NULL,
  agencia varchar(10) DEFAULT NULL,
  agencia_digito varchar(2) DEFAULT NULL,
  distancia decimal(15,4) DEFAULT NULL,
  duracao decimal(15,4) DEFAULT NULL,
  duracao_desc varchar(30) DEFAULT NULL,
  distancia_desc varchar(30) DEFAULT NULL,
  conta varchar(20) DEFAULT NULL,
  conta_digito varchar(2) DEFAULT NULL,
  flagfaturamentomatriz char(1) DEFAULT NULL,
  faturamento_pessoa_id varchar(36) DEFAULT NULL,
  vendedor_pessoa_id varchar(36) DEFAULT NULL,
  flagmatriz char(1) DEFAULT NULL,
  contratocobranca_id varchar(36) DEFAULT NULL,
  mensagemfiscal_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  condicaopagamento_id varchar(36) DEFAULT NULL,
  flagbloqueado char(1) DEFAULT NULL,
  motivobloqueio varchar(255) DEFAULT NULL,
  diasvencimentoboleto int DEFAULT NULL,
  datanascimento date DEFAULT NULL,
  grupopessoapiscofins_id varchar(36) DEFAULT NULL,
  planodeconta_id varchar(36) DEFAULT NULL,
  centrodecusto_id varchar(36) DEFAULT NULL,
  comissaoplano_id varchar(36) DEFAULT NULL,
  fidelidadeplano_id varchar(36) DEFAULT NULL,
  integracao_id varchar(50) DEFAULT NULL,
  flagpermitedevolucao char(1) DEFAULT NULL,
  flagmotivodemissao char(1) DEFAULT NULL,
  sexo char(1) DEFAULT NULL,
  flagconcorrente char(1) DEFAULT NULL,
  perfil_complemento_jardinagem varchar(60) DEFAULT NULL,
  perfil_complemento_aquarismo varchar(60) DEFAULT NULL,
  matriz_pessoa_id varchar(36) DEFAULT NULL,
  flagtipofornecedor char(1) DEFAULT NULL,
  profissao varchar(60) DEFAULT NULL,
  turnocolaborador_id varchar(36) DEFAULT NULL,
  cargocolaborador_id varchar(36) DEFAULT NULL,
  colaboradorempresa_id varchar(36) DEFAULT NULL,
  flagdemissao char(1) DEFAULT NULL,
  flagtransportadorpdv char(1) DEFAULT NULL,
  PRIMARY KEY (pessoa_id),
  KEY ix_pessoa_codigo (codigo),
  KEY ix_pessoa_cpf (cpf),
  KEY ix_pessoa_cnpj (cnpj),
  KEY ix_pessoa_telefonecontato (telefonecontato),
  KEY ix_pessoa_colaboradorempresa (colaboradorempresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A contact of a person, with its own delivery address.
CREATE TABLE pessoacontato (
  pessoacontato_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  endereco varchar(120) DEFAULT NULL,
  endereconumero varchar(30) DEFAULT NULL,
  enderecocomplemento varchar(60) DEFAULT NULL,
  enderecocep varchar(10) DEFAULT NULL,
  enderecobairro varchar(60) DEFAULT NULL,
  uf varchar(60) DEFAULT NULL,
  cidade_id varchar(36) DEFAULT NULL,
  telefonecontato varchar(20) DEFAULT NULL,
  emailcontato varchar(120) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (pessoacontato_id),
  KEY ix_pessoacontato_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A company (store) of the ERP; its name and code live in its person row, and
-- in `empresa_codigo`/`empresa_nome` as well. The ten point-of-sale settings
-- from `tipotaxaentrega` to `pdv_quantidadevendassangria` exist only here (the
-- terminal company query names them unqualified next to pessoa and cidade).
-- Not here: flagcancelado, flagquitado, datavencimento, numero, data, datahora,
-- nomepessoa, valortotal, valor, valortotalcmv, meta, numeromovimento, cnpj, id.
CREATE TABLE empresa (
  empresa_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_codigo varchar(20) DEFAULT NULL,
  empresa_nome varchar(120) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  rma_estoque_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  estruturacusto_id varchar(36) DEFAULT NULL,
  crt varchar(1) DEFAULT NULL,
  flagobrigarcheckout char(1) DEFAULT NULL,
  flaglimitecreditocompartilhado char(1) DEFAULT NULL,
  mensagempromocionalpdv text,
  nfce_token varchar(60) DEFAULT NULL,
  nfce_idtoken varchar(10) DEFAULT NULL,
  flagdetalharpos char(1) DEFAULT NULL,
  tefvalorparcelaminima decimal(15,4) DEFAULT NULL,
  tefvalorparcelamentoespecial decimal(15,4) DEFAULT NULL,
  tefqtdeparcelaminima int DEFAULT NULL,
  tefqtdeparcelamentoespecial int DEFAULT NULL,
  tipotaxaentrega int DEFAULT NULL,
  taxaentrega decimal(15,4) DEFAULT NULL,
  tipotaxaservico int DEFAULT NULL,
  taxaservico decimal(15,4) DEFAULT NULL,
  flagdeduzirfcppiscofins char(1) DEFAULT NULL,
  flagdeduziricmspiscofins char(1) DEFAULT NULL,
  pdv_flagsangriaautomatica char(1) DEFAULT NULL,
  pdv_valormaximocaixa decimal(15,4) DEFAULT NULL,
  pdv_valorsaque decimal(15,4) DEFAULT NULL,
  pdv_quantidadevendassangria int DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (empresa_id),
  KEY ix_empresa_pessoa (pessoa_id),
  KEY ix_empresa_tabelapreco (tabelapreco_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Link of a person with a company: cash withdrawal permission and credit limit.
CREATE TABLE pessoaempresa (
  pessoaempresa_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  flagpermitesaquepdv char(1) DEFAULT NULL,
  limitecredito decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (pessoaempresa_id),
  KEY ix_pessoaempresa_pessoa (pessoa_id, empresa_id),
  KEY ix_pessoaempresa_empresa (empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE pessoaimagem (
  pessoaimagem_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  imagem_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (pessoaimagem_id),
  KEY ix_pessoaimagem_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE caracteristicapessoa (
  caracteristicapessoa_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (caracteristicapessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE pessoacaracteristicapessoa (
  pessoacaracteristicapessoa_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  caracteristicapessoa_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (pessoacaracteristicapessoa_id),
  KEY ix_pessoacaracteristicapessoa_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE rede (
  rede_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (rede_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE tipocontato (
  tipocontato_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (tipocontato_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE departamento (
  departamento_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (departamento_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Shifts of employees; `codigo` is "1º" to "5º".
CREATE TABLE turnocolaborador (
  turnocolaborador_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  horainicio time DEFAULT NULL,
  horafim time DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (turnocolaborador_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Staff events; `flagfinalidade` 8 is an absence.
CREATE TABLE ocorrenciacolaborador (
  ocorrenciacolaborador_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  flagfinalidade varchar(2) DEFAULT NULL,
  dataeventoinicio date DEFAULT NULL,
  dataeventofim date DEFAULT NULL,
  obs text,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (ocorrenciacolaborador_id),
  KEY ix_ocorrenciacolaborador_empresa (empresa_id, dataeventoinicio),
  KEY ix_ocorrenciacolaborador_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Weekly shift plan of a company; `data` is the week's Sunday.
CREATE TABLE escalaservico (
  escalaservico_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  descricao varchar(60) DEFAULT NULL,
  data date DEFAULT NULL,
  datafinal date DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (escalaservico_id),
  KEY ix_escalaservico_empresa (empresa_id, data)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- The plan's employees; `folga_dia` is the day off, 1 = Sunday ... 7 = Saturday.
CREATE TABLE escalaservicopessoa (
  escalaservicopessoa_id varchar(36) NOT NULL,
  escalaservico_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  turnocolaborador_id varchar(36) DEFAULT NULL,
  data date DEFAULT NULL,
  folga_dia int DEFAULT NULL,
  flagfalta char(1) DEFAULT NULL,
  PRIMARY KEY (escalaservicopessoa_id),
  KEY ix_escalaservicopessoa_escala (escalaservico_id),
  KEY ix_escalaservicopessoa_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE escalaservicopessoadia (
  escalaservicopessoadia_id varchar(36) NOT NULL,
  escalaservico_id varchar(36) DEFAULT NULL,
  escalaservicopessoa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  turnocolaborador_id varchar(36) DEFAULT NULL,
  data date DEFAULT NULL,
  PRIMARY KEY (escalaservicopessoadia_id),
  KEY ix_escalaservicopessoadia_escala (escalaservico_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A supplier's scheduled visits.
CREATE TABLE atendimento (
  atendimento_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  dataagendamento datetime DEFAULT NULL,
  obs text,
  datacadastro datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (atendimento_id),
  KEY ix_atendimento_pessoa (pessoa_id, dataagendamento)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- users, permissions, sessions

-- Users of the ERP. `senha` holds the password as typed or as its lower-case
-- MD5; `perfil_id` names the profile whose permissions the user has; a
-- privileged user (`flagprivilegiado` '1') may do everything. Not here:
-- flagcancelado, numero, data, datahora, nomepessoa, valortotal,
-- numeromovimento.
CREATE TABLE usuario (
  usuario_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  perfil_id varchar(36) DEFAULT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  login varchar(30) DEFAULT NULL,
  senha varchar(64) DEFAULT NULL,
  email varchar(120) DEFAULT NULL,
  codigologin varchar(20) DEFAULT NULL,
  descontomaximopermitido decimal(15,4) DEFAULT NULL,
  flagprivilegiado char(1) DEFAULT NULL,
  imagem_icone longblob,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (usuario_id),
  KEY ix_usuario_login (login),
  KEY ix_usuario_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Guarded actions of the ERP's programs, by form number and component name.
CREATE TABLE permissaosistema (
  permissaosistema_id varchar(36) NOT NULL,
  formname varchar(100) DEFAULT NULL,
  compname varchar(100) DEFAULT NULL,
  numero int DEFAULT NULL,
  categoria varchar(60) DEFAULT NULL,
  caption varchar(120) DEFAULT NULL,
  PRIMARY KEY (permissaosistema_id),
  KEY ix_permissaosistema_comp (compname, formname)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Permission of a user or of a profile (`usuario_id` holds either id).
CREATE TABLE permissao (
  permissao_id varchar(36) NOT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  modulo varchar(60) DEFAULT NULL,
  compname varchar(100) DEFAULT NULL,
  ukey varchar(100) DEFAULT NULL,
  formname varchar(100) DEFAULT NULL,
  flag char(1) DEFAULT NULL,
  PRIMARY KEY (permissao_id),
  KEY ix_permissao_comp (compname, formname, usuario_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Session tokens of the apps (one row per login; rows are only added).
CREATE TABLE usuariosessaotoken (
  usuariosessaotoken_id varchar(36) NOT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  aplicativo varchar(20) DEFAULT NULL,
  versao varchar(10) DEFAULT NULL,
  login varchar(100) DEFAULT NULL,
  maquina varchar(100) DEFAULT NULL,
  conn_id int DEFAULT NULL,
  datahoralogin datetime DEFAULT NULL,
  flagwebservice char(1) DEFAULT NULL,
  flagpersistente char(1) DEFAULT NULL,
  PRIMARY KEY (usuariosessaotoken_id),
  KEY ix_usuariosessaotoken_usuario (usuario_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Open sessions of the ERP's desktop program; `conn_id` is the MySQL
-- connection id of that session.
CREATE TABLE usuariosessao (
  usuariosessao_id varchar(36) NOT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  conn_id bigint DEFAULT NULL,
  aplicativo varchar(30) DEFAULT NULL,
  maquina varchar(100) DEFAULT NULL,
  datahoralogin datetime DEFAULT NULL,
  PRIMARY KEY (usuariosessao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Records that a desktop session holds open (table name and record id).
CREATE TABLE usuariosessaoregistro (
  usuariosessaoregistro_id varchar(36) NOT NULL,
  usuariosessao_id varchar(36) DEFAULT NULL,
  tabela varchar(60) DEFAULT NULL,
  id varchar(36) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  PRIMARY KEY (usuariosessaoregistro_id),
  KEY ix_usuariosessaoregistro_registro (tabela, id),
  KEY ix_usuariosessaoregistro_sessao (usuariosessao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Soft-delete audit rows of the table controller.
CREATE TABLE auditoriaexclusao (
  auditoriaexclusao_id varchar(36) NOT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  idmodulo int DEFAULT NULL,
  tabela varchar(60) DEFAULT NULL,
  campochave varchar(60) DEFAULT NULL,
  id varchar(36) DEFAULT NULL,
  justificativa varchar(255) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  PRIMARY KEY (auditoriaexclusao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Remote approval requests raised at the point of sale. `flagliberado`: '0' or
-- empty open, '1' approved, '-1' refused.
CREATE TABLE liberacaoremota (
  liberacaoremota_id varchar(36) NOT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  descontosolicitado decimal(15,4) DEFAULT NULL,
  action varchar(100) DEFAULT NULL,
  id varchar(36) DEFAULT NULL,
  mensagem text,
  mensagemoperador varchar(255) DEFAULT NULL,
  mensagemresposta varchar(255) DEFAULT NULL,
  flagliberado varchar(2) DEFAULT NULL,
  liberacao_usuario_id varchar(36) DEFAULT NULL,
  datahoraliberacao datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (liberacaoremota_id),
  KEY ix_liberacaoremota_datahora (datahora)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Messages between users. `integracao` is the growing number that orders them.
CREATE TABLE notificacao (
  notificacao_id varchar(36) NOT NULL,
  integracao bigint NOT NULL AUTO_INCREMENT,
  datacadastro datetime DEFAULT NULL,
  datamensagem datetime DEFAULT NULL,
  mensagem text,
  destinatario_usuario_id varchar(36) DEFAULT NULL,
  remetente_usuario_id varchar(36) DEFAULT NULL,
  flaglida char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (notificacao_id),
  UNIQUE KEY ux_notificacao_integracao (integracao),
  KEY ix_notificacao_destinatario (destinatario_usuario_id),
  KEY ix_notificacao_remetente (remetente_usuario_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- devices and deliveries

-- Registered handheld devices.
CREATE TABLE aparelho (
  aparelho_id varchar(36) NOT NULL,
  imei varchar(50) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (aparelho_id),
  KEY ix_aparelho_imei (imei),
  KEY ix_aparelho_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- One row per device poll: position and battery. The device sends texts.
CREATE TABLE deviceextrainfo (
  deviceextrainfo_id varchar(36) NOT NULL,
  aparelho_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  imei varchar(50) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  batteryischarging char(1) DEFAULT NULL,
  batterypercent int DEFAULT NULL,
  databaseversion varchar(20) DEFAULT NULL,
  devicetime datetime DEFAULT NULL,
  gpsprovideron char(1) DEFAULT NULL,
  locationaccuracy varchar(30) DEFAULT NULL,
  locationlatitude varchar(30) DEFAULT NULL,
  locationlongitude varchar(30) DEFAULT NULL,
  locationprovider varchar(30) DEFAULT NULL,
  locationtime datetime DEFAULT NULL,
  origem varchar(30) DEFAULT NULL,
  serverloadtime datetime DEFAULT NULL,
  PRIMARY KEY (deviceextrainfo_id),
  KEY ix_deviceextrainfo_imei (imei, datacadastro),
  KEY ix_deviceextrainfo_aparelho (aparelho_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Delivery outcomes; 2 = manifest collected.
CREATE TABLE razaodeentrega (
  razaodeentrega_id int NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (razaodeentrega_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Delivery manifests collected and deliveries reported by the devices; a row
-- whose `razaodeentrega_id` is null is a delivery still open.
CREATE TABLE controleentrega (
  controleentrega_id varchar(36) NOT NULL,
  datacadastro datetime DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  pedido_id varchar(36) DEFAULT NULL,
  deviceextrainfo_id varchar(36) DEFAULT NULL,
  aparelho_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  obs text,
  imagem_qtd int DEFAULT NULL,
  numero varchar(20) DEFAULT NULL,
  razaodeentrega_id int DEFAULT NULL,
  dataentrega datetime DEFAULT NULL,
  nomerecebedor varchar(60) DEFAULT NULL,
  documentorecebedor varchar(20) DEFAULT NULL,
  locationlatitude varchar(30) DEFAULT NULL,
  locationlongitude varchar(30) DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  PRIMARY KEY (controleentrega_id),
  KEY ix_controleentrega_aparelho (aparelho_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Pictures attached to delivery-control rows.
CREATE TABLE controleentregaarquivo (
  controleentregaarquivo_id varchar(36) NOT NULL,
  controleentrega_id varchar(36) DEFAULT NULL,
  nomearquivo varchar(255) DEFAULT NULL,
  arquivo longblob,
  datacadastro datetime DEFAULT NULL,
  PRIMARY KEY (controleentregaarquivo_id),
  KEY ix_controleentregaarquivo_controle (controleentrega_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- pictures

CREATE TABLE imagem (
  imagem_id varchar(36) NOT NULL,
  imagem longblob,
  descricao varchar(120) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  PRIMARY KEY (imagem_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE imagemurl (
  imagemurl_id varchar(36) NOT NULL,
  imagem_id varchar(36) DEFAULT NULL,
  url varchar(255) DEFAULT NULL,
  PRIMARY KEY (imagemurl_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- taxes

CREATE TABLE cfop (
  cfop_id varchar(36) NOT NULL,
  codigo varchar(4) DEFAULT NULL,
  nome varchar(255) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (cfop_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cnae (
  cnae_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(255) DEFAULT NULL,
  PRIMARY KEY (cnae_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE csticms (
  csticms_id varchar(36) NOT NULL,
  codigo varchar(3) DEFAULT NULL,
  descricao varchar(255) DEFAULT NULL,
  PRIMARY KEY (csticms_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cstpis (
  cstpis_id varchar(36) NOT NULL,
  codigo varchar(2) DEFAULT NULL,
  descricao varchar(255) DEFAULT NULL,
  PRIMARY KEY (cstpis_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cstcofins (
  cstcofins_id varchar(36) NOT NULL,
  codigo varchar(2) DEFAULT NULL,
  descricao varchar(255) DEFAULT NULL,
  PRIMARY KEY (cstcofins_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cstipi (
  cstipi_id varchar(36) NOT NULL,
  codigo varchar(2) DEFAULT NULL,
  descricao varchar(255) DEFAULT NULL,
  PRIMARY KEY (cstipi_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cesticms (
  cesticms_id varchar(36) NOT NULL,
  codigo varchar(7) DEFAULT NULL,
  descricao varchar(255) DEFAULT NULL,
  PRIMARY KEY (cesticms_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE ncm (
  ncm_id varchar(36) NOT NULL,
  codigo varchar(8) DEFAULT NULL,
  nome varchar(255) DEFAULT NULL,
  carga_trib_nac decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (ncm_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE mensagemfiscal (
  mensagemfiscal_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  mensagem text,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (mensagemfiscal_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ICMS tax group of a product; `ecf_situacaotributaria` is the letter the
-- fiscal printers use ('T', 'F', 'I', 'N').
CREATE TABLE grupotributarioproduto (
  grupotributarioproduto_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  csticms_id varchar(36) DEFAULT NULL,
  ecf_cfop_id varchar(36) DEFAULT NULL,
  ecf_situacaotributaria varchar(2) DEFAULT NULL,
  icmsaliquota decimal(15,4) DEFAULT NULL,
  aliquotaicmsfecp decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (grupotributarioproduto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupotributarioprodutoipi (
  grupotributarioprodutoipi_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  cstipi_id varchar(36) DEFAULT NULL,
  aliquotaipi decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (grupotributarioprodutoipi_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupotributarioprodutocfop (
  grupotributarioprodutocfop_id varchar(36) NOT NULL,
  grupotributarioproduto_id varchar(36) DEFAULT NULL,
  cfop_id varchar(36) DEFAULT NULL,
  uf_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (grupotributarioprodutocfop_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupotributarioprodutoex (
  grupotributarioprodutoex_id varchar(36) NOT NULL,
  grupotributarioproduto_id varchar(36) DEFAULT NULL,
  uf_id varchar(36) DEFAULT NULL,
  csticms_id varchar(36) DEFAULT NULL,
  icmsaliquota decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (grupotributarioprodutoex_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupotributarioprodutoexcfop (
  grupotributarioprodutoexcfop_id varchar(36) NOT NULL,
  grupotributarioprodutoex_id varchar(36) DEFAULT NULL,
  cfop_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (grupotributarioprodutoexcfop_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupotributariopessoa (
  grupotributariopessoa_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (grupotributariopessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupoprodutopiscofins (
  grupoprodutopiscofins_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  saida_cstpis_id varchar(36) DEFAULT NULL,
  saida_cstcofins_id varchar(36) DEFAULT NULL,
  saida_aliquotapis decimal(15,4) DEFAULT NULL,
  saida_aliquotacofins decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (grupoprodutopiscofins_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupoprodutopiscofinsex (
  grupoprodutopiscofinsex_id varchar(36) NOT NULL,
  grupoprodutopiscofins_id varchar(36) DEFAULT NULL,
  grupopessoapiscofins_id varchar(36) DEFAULT NULL,
  saida_cstpis_id varchar(36) DEFAULT NULL,
  saida_cstcofins_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (grupoprodutopiscofinsex_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE grupopessoapiscofins (
  grupopessoapiscofins_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (grupopessoapiscofins_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Kinds of operation of fiscal documents: `flagtipooperacao` '1' sale, '3'
-- return. Not here: data, numeromovimento.
CREATE TABLE naturezaoperacao (
  naturezaoperacao_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagtipooperacao char(1) DEFAULT NULL,
  flagentradasaida char(1) DEFAULT NULL,
  flagmovimentaestoque char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (naturezaoperacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- catalogue

-- Category tree through `parent_id` (null at the top). `hierarquia_parent_id`
-- lists the ids from the top-level category down to the category itself,
-- comma-separated. Not here: datacadastro, dataalterado, tpreco01 (product
-- queries name them unqualified next to categoria).
CREATE TABLE categoria (
  categoria_id varchar(36) NOT NULL,
  codigo varchar(4) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  parent_id varchar(36) DEFAULT NULL,
  expedicao_id varchar(36) DEFAULT NULL,
  hierarquia_codigo varchar(60) DEFAULT NULL,
  hierarquia_nivel int DEFAULT NULL,
  hierarquia_nome varchar(255) DEFAULT NULL,
  hierarquia_parent_id varchar(255) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (categoria_id),
  KEY ix_categoria_parent (parent_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE marca (
  marca_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (marca_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE unidademedida (
  unidademedida_id varchar(36) NOT NULL,
  abreviacao varchar(6) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagunidadefracionada char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (unidademedida_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE unidadeafericao (
  unidadeafericao_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (unidadeafericao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE unidadenegocio (
  unidadenegocio_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (unidadenegocio_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE localizacao (
  localizacao_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (localizacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Products. The columns up to `observacao` are those of the general load's
-- product export, in its order (with tcusto03, testoque02 and testoque03,
-- cached figures that updates never write). `tpreco01` is the cached price of
-- the main price table, `testoque01` the cached stock. `flagtipoproduto` '00' is a
-- normal product. Not here: hierarquia_nome, quantidade, numeroitem,
-- valorunitario.
CREATE TABLE produto (
  produto_id varchar(36) NOT NULL,
  codigo varchar(30) DEFAULT NULL,
  eantributavel varchar(14) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  integracao_id varchar(50) DEFAULT NULL,
  pesoliquido decimal(15,4) DEFAULT NULL,
  pesobruto decimal(15,4) DEFAULT NULL,
  flagservico char(1) DEFAULT NULL,
  precocustoatual decimal(15,4) DEFAULT NULL,
  precocustomedio decimal(15,4) DEFAULT NULL,
  precocustosimulado decimal(15,4) DEFAULT NULL,
  precovendasimulado decimal(15,4) DEFAULT NULL,
  imagem_id varchar(36) DEFAULT NULL,
  fabricante_pessoa_id varchar(36) DEFAULT NULL,
  marca_id varchar(36) DEFAULT NULL,
  fornecedor_pessoa_id varchar(36) DEFAULT NULL,
  unidademedida_id varchar(36) DEFAULT NULL,
  categoria_id varchar(36) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  ncm_id varchar(36) DEFAULT NULL,
  flagembalagem char(1) DEFAULT NULL,
  flagativo char(1) DEFAULT NULL,
  altura decimal(15,4) DEFAULT NULL,
  largura decimal(15,4) DEFAULT NULL,
  comprimento decimal(15,4) DEFAULT NULL,
  grupotributarioproduto_id varchar(36) DEFAULT NULL,
  grupotributarioprodutoipi_id varchar(36) DEFAULT NULL,
  grupoprodutopiscofins_id varchar(36) DEFAULT NULL,
  codigoreferencia varchar(30) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  validade int DEFAULT NULL,
  receita text,
  flagprodutokit char(1) DEFAULT NULL,
  flagcomplementardescricao char(1) DEFAULT NULL,
  flagnaopermitirmovimentar char(1) DEFAULT NULL,
  produtokit_id varchar(36) DEFAULT NULL,
  volumeunidade decimal(15,4) DEFAULT NULL,
  unidadeafericao_id varchar(36) DEFAULT NULL,
  unidadenegocio_id varchar(36) DEFAULT NULL,
  flagservicofrete char(1) DEFAULT NULL,
  flagservicofretetipo varchar(2) DEFAULT NULL,
  identificador varchar(30) DEFAULT NULL,
  garantia varchar(30) DEFAULT NULL,
  imagem_thumbnail_id varchar(36) DEFAULT NULL,
  tag varchar(255) DEFAULT NULL,
  parent_id varchar(36) DEFAULT NULL,
  flagtipoproduto varchar(2) DEFAULT NULL,
  flagvalidaestoque char(1) DEFAULT NULL,
  origem varchar(2) DEFAULT NULL,
  localizacao_id varchar(36) DEFAULT NULL,
  origemproduto varchar(2) DEFAULT NULL,
  codigoipi varchar(10) DEFAULT NULL,
  tpreco01 decimal(15,4) DEFAULT NULL,
  tpreco02 decimal(15,4) DEFAULT NULL,
  tpreco03 decimal(15,4) DEFAULT NULL,
  testoque01 decimal(15,4) DEFAULT NULL,
  testoque99 decimal(15,4) DEFAULT NULL,
  tcusto01 decimal(15,4) DEFAULT NULL,
  tcusto02 decimal(15,4) DEFAULT NULL,
  tcusto03 decimal(15,4) DEFAULT NULL,
  testoque02 decimal(15,4) DEFAULT NULL,
  testoque03 decimal(15,4) DEFAULT NULL,
  importacao_id varchar(36) DEFAULT NULL,
  quantidadeembalagem decimal(15,4) DEFAULT NULL,
  cesticms_id varchar(36) DEFAULT NULL,
  ultimo_fornecedor_pessoa_id varchar(36) DEFAULT NULL,
  valorenergetico decimal(15,4) DEFAULT NULL,
  carboidrato decimal(15,4) DEFAULT NULL,
  proteina decimal(15,4) DEFAULT NULL,
  gorduratotal decimal(15,4) DEFAULT NULL,
  gorduratrans decimal(15,4) DEFAULT NULL,
  gordurasaturada decimal(15,4) DEFAULT NULL,
  fibraalimentar decimal(15,4) DEFAULT NULL,
  sodio decimal(15,4) DEFAULT NULL,
  vd_valorenergetico decimal(15,4) DEFAULT NULL,
  vd_carboidrato decimal(15,4) DEFAULT NULL,
  vd_proteina decimal(15,4) DEFAULT NULL,
  vd_gorduratotal decimal(15,4) DEFAULT NULL,
  vd_gorduratrans decimal(15,4) DEFAULT NULL,
  vd_gordurasaturada decimal(15,4) DEFAULT NULL,
  vd_fibraalimentar decimal(15,4) DEFAULT NULL,
  vd_sodio decimal(15,4) DEFAULT NULL,
  flagdescontinuado char(1) DEFAULT NULL,
  codigoregistroms varchar(20) DEFAULT NULL,
  flagtipocontrolesngpc varchar(2) DEFAULT NULL,
  datahoradescontinuado datetime DEFAULT NULL,
  descontinuado_usuario_id varchar(36) DEFAULT NULL,
  comb_codigoanp varchar(10) DEFAULT NULL,
  perfil_tamanho varchar(60) DEFAULT NULL,
  perfil_qualidade varchar(60) DEFAULT NULL,
  perfil_complemento_jardinagem varchar(60) DEFAULT NULL,
  perfil_complemento_aquarismo varchar(60) DEFAULT NULL,
  perfil_regiao varchar(60) DEFAULT NULL,
  perfil_tipo_lojafisica varchar(60) DEFAULT NULL,
  perfil_tipo_ecommerce varchar(60) DEFAULT NULL,
  perfil_complemento_conveniencia varchar(60) DEFAULT NULL,
  flagvalepresente char(1) DEFAULT NULL,
  aplicacao text,
  observacao text,
  eancomercial varchar(14) DEFAULT NULL,
  percentualbonus decimal(15,4) DEFAULT NULL,
  imagem_url varchar(255) DEFAULT NULL,
  PRIMARY KEY (produto_id),
  KEY ix_produto_codigo (codigo),
  KEY ix_produto_eantributavel (eantributavel),
  KEY ix_produto_eancomercial (eancomercial),
  KEY ix_produto_excluido (flagexcluido, flagservico),
  KEY ix_produto_categoria (categoria_id),
  KEY ix_produto_fornecedor (fornecedor_pessoa_id),
  KEY ix_produto_localizacao (localizacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Packagings of a product (a box of 6 with its own barcode and surcharge).
CREATE TABLE produtounidademedida (
  produtounidademedida_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  unidademedida_id varchar(36) DEFAULT NULL,
  codigo varchar(30) DEFAULT NULL,
  eancomercial varchar(14) DEFAULT NULL,
  complemento varchar(60) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  aliquotaacrescimodesconto decimal(15,4) DEFAULT NULL,
  valoracrescimodesconto decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (produtounidademedida_id),
  KEY ix_produtounidademedida_produto (produto_id),
  KEY ix_produtounidademedida_ean (eancomercial),
  KEY ix_produtounidademedida_codigo (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE produtokit (
  produtokit_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  componente_produto_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  valorunitario decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (produtokit_id),
  KEY ix_produtokit_produto (produto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE produtoimagem (
  produtoimagem_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  imagem_id varchar(36) DEFAULT NULL,
  flagprincipal char(1) DEFAULT NULL,
  PRIMARY KEY (produtoimagem_id),
  KEY ix_produtoimagem_produto (produto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A supplier's own code and name of a product.
CREATE TABLE produtopessoa (
  produtopessoa_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  codigo varchar(30) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  PRIMARY KEY (produtopessoa_id),
  KEY ix_produtopessoa_produto (produto_id),
  KEY ix_produtopessoa_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE caracteristicaproduto (
  caracteristicaproduto_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagnaovender char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (caracteristicaproduto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE produtocaracteristicaproduto (
  produtocaracteristicaproduto_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  caracteristicaproduto_id varchar(36) DEFAULT NULL,
  flag char(1) DEFAULT NULL,
  PRIMARY KEY (produtocaracteristicaproduto_id),
  KEY ix_produtocaracteristicaproduto_produto (produto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Stock settings of a product per company. The columns from `dataultimavenda`
-- on exist only here.
CREATE TABLE produtoempresa (
  produtoempresa_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  dataultimavenda datetime DEFAULT NULL,
  estoqueinicial decimal(15,4) DEFAULT NULL,
  flagativo char(1) DEFAULT NULL,
  estoqueminimo decimal(15,4) DEFAULT NULL,
  estoqueseguranca decimal(15,4) DEFAULT NULL,
  classificacaoabc char(1) DEFAULT NULL,
  estoquepontopedido decimal(15,4) DEFAULT NULL,
  estoquemaximo decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (produtoempresa_id),
  KEY ix_produtoempresa_empresa (empresa_id),
  KEY ix_produtoempresa_produto (produto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A product summary per product and per packaging, rebuilt by the general load
-- and searched by the pre-sale app. Not here: tpreco01.
CREATE TABLE produtoresumo (
  produtoresumo_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  produtounidademedida_id varchar(36) DEFAULT NULL,
  codigo varchar(30) DEFAULT NULL,
  codigoean varchar(14) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  nomecomplemento varchar(60) DEFAULT NULL,
  nomecompleto varchar(200) DEFAULT NULL,
  categoria_id varchar(36) DEFAULT NULL,
  fabricante_pessoa_id varchar(36) DEFAULT NULL,
  marca_id varchar(36) DEFAULT NULL,
  aliquotaacrescimodesconto decimal(15,4) DEFAULT NULL,
  valoracrescimodesconto decimal(15,4) DEFAULT NULL,
  precotabela decimal(15,4) DEFAULT NULL,
  precopromocional decimal(15,4) DEFAULT NULL,
  unidademedida_id varchar(36) DEFAULT NULL,
  unidade varchar(6) DEFAULT NULL,
  flagunidadefracionada char(1) DEFAULT NULL,
  quantidadeunidade decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (produtoresumo_id),
  KEY ix_produtoresumo_produto (produto_id),
  KEY ix_produtoresumo_codigo (codigo),
  KEY ix_produtoresumo_codigoean (codigoean),
  KEY ix_produtoresumo_nome (nome)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- prices and costs

CREATE TABLE tabelapreco (
  tabelapreco_id varchar(36) NOT NULL,
  codigo varchar(2) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (tabelapreco_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE tabelaprecoempresa (
  tabelaprecoempresa_id varchar(36) NOT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (tabelaprecoempresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A product's price in a price table.
CREATE TABLE produtotabelapreco (
  produtotabelapreco_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  precofinal decimal(15,4) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (produtotabelapreco_id),
  KEY ix_produtotabelapreco_produto (produto_id, tabelapreco_id),
  KEY ix_produtotabelapreco_tabela (tabelapreco_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A company's own price of a product, overriding the price table (for one
-- price table, or for every table when `tabelapreco_id` is null).
CREATE TABLE produtotabelaprecoempresa (
  produtotabelaprecoempresa_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  precofinal decimal(15,4) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (produtotabelaprecoempresa_id),
  KEY ix_produtotabelaprecoempresa_produto (produto_id, empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Price history (the week's price changes).
CREATE TABLE historicoprecoproduto (
  historicoprecoproduto_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  preco decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (historicoprecoproduto_id),
  KEY ix_historicoprecoproduto_datahora (datahora),
  KEY ix_historicoprecoproduto_produto (produto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Cost structures and a product's unit cost in each.
CREATE TABLE estruturacusto (
  estruturacusto_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (estruturacusto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE estruturacustoitem (
  estruturacustoitem_id varchar(36) NOT NULL,
  estruturacusto_id varchar(36) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  percentual decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (estruturacustoitem_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE estruturacustoitemproduto (
  estruturacustoitemproduto_id varchar(36) NOT NULL,
  estruturacustoitem_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (estruturacustoitemproduto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE estruturacustoproduto (
  estruturacustoproduto_id varchar(36) NOT NULL,
  estruturacusto_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  custofinal decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (estruturacustoproduto_id),
  KEY ix_estruturacustoproduto_produto (produto_id, estruturacusto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE fichaproducao (
  fichaproducao_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  rendimento decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (fichaproducao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE fichaproducaoitem (
  fichaproducaoitem_id varchar(36) NOT NULL,
  fichaproducao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (fichaproducaoitem_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ERP variables read through getVariavel.
CREATE TABLE variavel (
  variavel_id varchar(36) NOT NULL,
  nome varchar(60) NOT NULL,
  valor varchar(255) DEFAULT NULL,
  descricao varchar(255) DEFAULT NULL,
  PRIMARY KEY (variavel_id),
  UNIQUE KEY ux_variavel_nome (nome)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- stock

-- Stocks (warehouses); `codigo` '01' is the main stock.
CREATE TABLE estoque (
  estoque_id varchar(36) NOT NULL,
  codigo varchar(2) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (estoque_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE armazem (
  armazem_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  unidadenegocio_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (armazem_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Stock of a product per company and stock. Not here: datacadastro,
-- dataalterado, localizacao_id, hierarquia_nome.
CREATE TABLE produtoestoque (
  produtoestoque_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (produtoestoque_id),
  KEY ix_produtoestoque_produto (produto_id, empresa_id, estoque_id),
  KEY ix_produtoestoque_empresa (empresa_id, estoque_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Stock movements; `flagentradasaida` 'E' entry, anything else exit.
CREATE TABLE estoquelancamento (
  estoquelancamento_id varchar(36) NOT NULL,
  produto_id varchar(36) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  flagentradasaida char(1) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  tabela varchar(60) DEFAULT NULL,
  tabela_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (estoquelancamento_id),
  KEY ix_estoquelancamento_produto (produto_id, estoque_id, empresa_id, datahora),
  KEY ix_estoquelancamento_datahora (datahora)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Stock processing runs.
CREATE TABLE estoqueprocessamento (
  estoqueprocessamento_id varchar(36) NOT NULL,
  datahora datetime DEFAULT NULL,
  PRIMARY KEY (estoqueprocessamento_id),
  KEY ix_estoqueprocessamento_datahora (datahora)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Daily stock position written by the stock processing.
CREATE TABLE tmp_estoque_dia (
  tmp_estoque_dia_id int NOT NULL AUTO_INCREMENT,
  produto_id varchar(36) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (tmp_estoque_dia_id),
  KEY ix_tmp_estoque_dia_produto (produto_id, estoque_id, empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Stock occurrences: receipts, returns, counts, delivery manifests...
-- `flagfinalidade` "0".."7" and "20"; `tabela`/`tabela_id` link the row the
-- occurrence refers to.
CREATE TABLE ocorrenciaproduto (
  ocorrenciaproduto_id varchar(36) NOT NULL,
  codigo varchar(30) DEFAULT NULL,
  numero varchar(20) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  flagfinalidade varchar(2) DEFAULT NULL,
  flagfinalizada char(1) DEFAULT NULL,
  datafinalizada datetime DEFAULT NULL,
  finalizada_usuario_id varchar(36) DEFAULT NULL,
  flagprocessada char(1) DEFAULT NULL,
  dataprocessada datetime DEFAULT NULL,
  processada_usuario_id varchar(36) DEFAULT NULL,
  encerramento_usuario_id varchar(36) DEFAULT NULL,
  tabela varchar(60) DEFAULT NULL,
  tabela_id varchar(36) DEFAULT NULL,
  log text,
  obs text,
  flagretirado char(1) DEFAULT NULL,
  dataretirado date DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (ocorrenciaproduto_id),
  KEY ix_ocorrenciaproduto_empresa (empresa_id, datacadastro),
  KEY ix_ocorrenciaproduto_tabela (tabela_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Items of an occurrence: system quantity and counted quantity.
CREATE TABLE ocorrenciaprodutoitem (
  ocorrenciaprodutoitem_id varchar(36) NOT NULL,
  ocorrenciaproduto_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  codigo varchar(30) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  flagcoletor char(1) DEFAULT NULL,
  numero_item int DEFAULT NULL,
  complemento varchar(60) DEFAULT NULL,
  obsitem varchar(255) DEFAULT NULL,
  quantidadeestoque decimal(15,4) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  quantidadeinformada decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (ocorrenciaprodutoitem_id),
  KEY ix_ocorrenciaprodutoitem_ocorrencia (ocorrenciaproduto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Print queue of product labels, and the collector queue.
CREATE TABLE filaimpressaoetiqueta (
  filaimpressaoetiqueta_id int NOT NULL AUTO_INCREMENT,
  produto_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  datacadastro datetime DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (filaimpressaoetiqueta_id),
  KEY ix_filaimpressaoetiqueta_empresa (empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE filacoletor (
  filacoletor_id int NOT NULL AUTO_INCREMENT,
  produto_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  datacadastro datetime DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (filacoletor_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Data collections of handheld devices.
CREATE TABLE coletadados (
  coletadados_id varchar(36) NOT NULL,
  codigo varchar(30) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  id varchar(20) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (coletadados_id),
  KEY ix_coletadados_codigo (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE coletadadositem (
  coletadadositem_id varchar(36) NOT NULL,
  coletadados_id varchar(36) DEFAULT NULL,
  produto_codigo varchar(30) DEFAULT NULL,
  quantidadeinformada decimal(15,4) DEFAULT NULL,
  quantidadeembalagem decimal(15,4) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (coletadadositem_id),
  KEY ix_coletadadositem_coleta (coletadados_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- purchases

CREATE TABLE pedidoentrada (
  pedidoentrada_id varchar(36) NOT NULL,
  numero varchar(20) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataprevisao date DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  flagfaturado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (pedidoentrada_id),
  KEY ix_pedidoentrada_empresa (empresa_id, datacadastro)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE pedidoentradaproduto (
  pedidoentradaproduto_id varchar(36) NOT NULL,
  pedidoentrada_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  numeroitem int DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  valorunitario decimal(15,4) DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (pedidoentradaproduto_id),
  KEY ix_pedidoentradaproduto_pedido (pedidoentrada_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Incoming documents (purchases and returns).
CREATE TABLE movimentoentrada (
  movimentoentrada_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  naturezaoperacao_id varchar(36) DEFAULT NULL,
  numero varchar(20) DEFAULT NULL,
  data date DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (movimentoentrada_id),
  KEY ix_movimentoentrada_empresa (empresa_id, data)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- sales

CREATE TABLE status (
  status_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagpermitefaturar char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (status_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Payment conditions; `tipopagamento` 1 cash, 2 card, 6 returned goods.
-- Not here: flagcancelado.
CREATE TABLE condicaopagamento (
  condicaopagamento_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  tipopagamento int DEFAULT NULL,
  dias int DEFAULT NULL,
  flagtef char(1) DEFAULT NULL,
  flagfechamentocego char(1) DEFAULT NULL,
  descontopadrao decimal(15,4) DEFAULT NULL,
  flagativo char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (condicaopagamento_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE formapagamento (
  formapagamento_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (formapagamento_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE caixafinanceiro (
  caixafinanceiro_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (caixafinanceiro_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Online stores of a company (delivery platforms).
CREATE TABLE lojavirtual (
  lojavirtual_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  integracao_id varchar(50) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (lojavirtual_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Pre-sales: baskets that the point of sale turns into sales.
-- `flagpermitefaturar` '1' closed and released to the checkout;
-- `flagprocessado` '1' taken over by the point of sale.
CREATE TABLE prevenda (
  prevenda_id varchar(36) NOT NULL,
  numero varchar(20) DEFAULT NULL,
  data date DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  pessoacontato_id varchar(36) DEFAULT NULL,
  status_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  vendedor_pessoa_id varchar(36) DEFAULT NULL,
  animal_id varchar(36) DEFAULT NULL,
  lojavirtual_id varchar(36) DEFAULT NULL,
  transportadora_id varchar(36) DEFAULT NULL,
  transportadora_nome varchar(100) DEFAULT NULL,
  transportadora_servico_id varchar(50) DEFAULT NULL,
  cpf varchar(18) DEFAULT NULL,  -- also takes the punctuated CNPJ a waiter order carries
  cnpj varchar(18) DEFAULT NULL,
  nomepessoa varchar(120) DEFAULT NULL,
  telefone varchar(20) DEFAULT NULL,
  integracao_id varchar(50) DEFAULT NULL,
  numeroserie varchar(10) DEFAULT NULL,
  documentocupom_id varchar(36) DEFAULT NULL,
  movimentosaida_id varchar(36) DEFAULT NULL,
  valorsubtotal decimal(15,4) DEFAULT NULL,
  valoracrescimo decimal(15,4) DEFAULT NULL,
  valordesconto decimal(15,4) DEFAULT NULL,
  aliquotaacrescimo decimal(15,4) DEFAULT NULL,
  aliquotadesconto decimal(15,4) DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  entrega_endereco varchar(120) DEFAULT NULL,
  entrega_endereconumero varchar(20) DEFAULT NULL,
  entrega_enderecobairro varchar(60) DEFAULT NULL,
  entrega_enderecocep varchar(10) DEFAULT NULL,
  entrega_enderecocomplemento varchar(60) DEFAULT NULL,
  entrega_enderecouf varchar(2) DEFAULT NULL,
  enderecocompleto varchar(255) DEFAULT NULL,
  flagentrega char(1) DEFAULT NULL,
  flagretira char(1) DEFAULT NULL,
  flagservico char(1) DEFAULT NULL,
  flagconferido char(1) DEFAULT NULL,
  flagquitado char(1) DEFAULT NULL,
  flagpermitefaturar char(1) DEFAULT NULL,
  flagprocessado char(1) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  PRIMARY KEY (prevenda_id),
  KEY ix_prevenda_numero (numero),
  KEY ix_prevenda_empresa (empresa_id, datahora),
  KEY ix_prevenda_usuario (usuario_id),
  KEY ix_prevenda_integracao (integracao_id),
  KEY ix_prevenda_data (data),
  KEY ix_prevenda_aberta (flagprocessado, flagcancelado, flagexcluido)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE prevendaproduto (
  prevendaproduto_id varchar(36) NOT NULL,
  prevenda_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  numeroitem int DEFAULT NULL,
  codigoproduto varchar(30) DEFAULT NULL,
  nomeproduto varchar(120) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  valorunitario decimal(15,4) DEFAULT NULL,
  valorunitariotabela decimal(15,4) DEFAULT NULL,
  valoracrescimo decimal(15,4) DEFAULT NULL,
  valordesconto decimal(15,4) DEFAULT NULL,
  aliquotaacrescimo decimal(15,4) DEFAULT NULL,
  aliquotadesconto decimal(15,4) DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  vendedor_pessoa_id varchar(36) DEFAULT NULL,
  animal_id varchar(36) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  PRIMARY KEY (prevendaproduto_id),
  KEY ix_prevendaproduto_prevenda (prevenda_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE prevendapagamento (
  prevendapagamento_id varchar(36) NOT NULL,
  prevenda_id varchar(36) DEFAULT NULL,
  condicaopagamento_id varchar(36) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  codigoautorizacao varchar(60) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  PRIMARY KEY (prevendapagamento_id),
  KEY ix_prevendapagamento_prevenda (prevenda_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Orders: restaurant tables and tabs, and orders made from pre-sales. An
-- order belongs to a table through `numeromesa` and to a tab through
-- `numerocomanda`, both texts (the waiter queries compare them as texts).
CREATE TABLE pedido (
  pedido_id varchar(36) NOT NULL,
  numero varchar(20) DEFAULT NULL,
  numeromesa varchar(10) DEFAULT NULL,
  numerocomanda varchar(10) DEFAULT NULL,
  flagmesafechada char(1) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  vendedor_pessoa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  estruturacusto_id varchar(36) DEFAULT NULL,
  naturezaoperacao_id varchar(36) DEFAULT NULL,
  nomepessoa varchar(120) DEFAULT NULL,
  cpfcnpjpessoa varchar(18) DEFAULT NULL,
  telefonepessoa varchar(20) DEFAULT NULL,
  data date DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  valortotalprodutos decimal(15,4) DEFAULT NULL,
  valoroutrasdespesas decimal(15,4) DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  flagtipooperacao char(1) DEFAULT NULL,
  flagmovimentaestoque char(1) DEFAULT NULL,
  flagtaxaservico char(1) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  flagfaturado char(1) DEFAULT NULL,
  PRIMARY KEY (pedido_id),
  KEY ix_pedido_numeromesa (numeromesa),
  KEY ix_pedido_numerocomanda (numerocomanda),
  KEY ix_pedido_numero (numero),
  KEY ix_pedido_empresa (empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Order lines. Not here: numero, data.
CREATE TABLE pedidoproduto (
  pedidoproduto_id varchar(36) NOT NULL,
  pedido_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  numeroitem int DEFAULT NULL,
  codigoproduto varchar(30) DEFAULT NULL,
  nomeproduto varchar(120) DEFAULT NULL,
  complementoproduto varchar(120) DEFAULT NULL,
  tributaria_unidademedida_id varchar(36) DEFAULT NULL,
  comercial_unidademedida_id varchar(36) DEFAULT NULL,
  quantidadecomercial decimal(15,4) DEFAULT NULL,
  quantidadetributaria decimal(15,4) DEFAULT NULL,
  valorunitariocmv decimal(15,4) DEFAULT NULL,
  valortotalcmv decimal(15,4) DEFAULT NULL,
  valorunitariofinal decimal(15,4) DEFAULT NULL,
  valorunitariocomercial decimal(15,4) DEFAULT NULL,
  valorunitariotributario decimal(15,4) DEFAULT NULL,
  valortabelapreco decimal(15,4) DEFAULT NULL,
  valortabelaoriginal decimal(15,4) DEFAULT NULL,
  valortotalproduto decimal(15,4) DEFAULT NULL,
  valoroutrasdespesas decimal(15,4) DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  vendedor_pessoa_id varchar(36) DEFAULT NULL,
  csticms_id varchar(36) DEFAULT NULL,
  cfop_id varchar(36) DEFAULT NULL,
  grupotributarioproduto_id varchar(36) DEFAULT NULL,
  grupoprodutopiscofins_id varchar(36) DEFAULT NULL,
  grupotributarioprodutoipi_id varchar(36) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  PRIMARY KEY (pedidoproduto_id),
  KEY ix_pedidoproduto_pedido (pedido_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE pedidopagamento (
  pedidopagamento_id varchar(36) NOT NULL,
  pedido_id varchar(36) DEFAULT NULL,
  condicaopagamento_id varchar(36) DEFAULT NULL,
  nomecondicaopagamento varchar(60) DEFAULT NULL,
  tipopagamento int DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  codigoautorizacao varchar(60) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  PRIMARY KEY (pedidopagamento_id),
  KEY ix_pedidopagamento_pedido (pedido_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Documents that other programs of the store print: 'requisicao', 'expedicao',
-- 'pedido', 'prevenda' and the id of the record to print.
CREATE TABLE filaimpressaodocumento (
  filaimpressaodocumento_id int NOT NULL AUTO_INCREMENT,
  documento varchar(30) DEFAULT NULL,
  id varchar(36) DEFAULT NULL,
  datarequisicao datetime DEFAULT NULL,
  flagimpresso char(1) DEFAULT NULL,
  PRIMARY KEY (filaimpressaodocumento_id),
  KEY ix_filaimpressaodocumento_id (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Outgoing documents (sales). `data` is a date (the period filters compare it
-- with dates); `flagtipooperacao` '1' is a sale.
CREATE TABLE movimentosaida (
  movimentosaida_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  vendedor_pessoa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  naturezaoperacao_id varchar(36) DEFAULT NULL,
  numeromovimento varchar(20) DEFAULT NULL,
  data date DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  valordesconto decimal(15,4) DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  valortotalcmv decimal(15,4) DEFAULT NULL,
  flagtipooperacao char(1) DEFAULT NULL,
  flagservico char(1) DEFAULT NULL,
  flagentrega char(1) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (movimentosaida_id),
  KEY ix_movimentosaida_empresa (empresa_id, data, naturezaoperacao_id, flagtipooperacao, flagcancelado, flagexcluido, valortotal),
  KEY ix_movimentosaida_data (data, empresa_id, naturezaoperacao_id, flagtipooperacao, flagcancelado, flagexcluido, valortotal)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE movimentosaidaproduto (
  movimentosaidaproduto_id varchar(36) NOT NULL,
  movimentosaida_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  numeroitem int DEFAULT NULL,
  quantidadecomercial decimal(15,4) DEFAULT NULL,
  valorunitario decimal(15,4) DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  PRIMARY KEY (movimentosaidaproduto_id),
  KEY ix_movimentosaidaproduto_movimento (movimentosaida_id, flagcancelado, produto_id),
  KEY ix_movimentosaidaproduto_produto (produto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Payments of a sale; 'TROCA' / `tipopagamento` 6 is paid with returned goods.
CREATE TABLE movimentosaidapagamento (
  movimentosaidapagamento_id varchar(36) NOT NULL,
  movimentosaida_id varchar(36) DEFAULT NULL,
  condicaopagamento_id varchar(36) DEFAULT NULL,
  nomecondicaopagamento varchar(60) DEFAULT NULL,
  tipopagamento int DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (movimentosaidapagamento_id),
  KEY ix_movimentosaidapagamento_movimento (movimentosaida_id, tipopagamento, nomecondicaopagamento, valor)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A pre-sale and the sale made from it.
CREATE TABLE movimentosaidaprevenda (
  movimentosaidaprevenda_id varchar(36) NOT NULL,
  prevenda_id varchar(36) DEFAULT NULL,
  movimentosaida_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (movimentosaidaprevenda_id),
  KEY ix_movimentosaidaprevenda_prevenda (prevenda_id),
  KEY ix_movimentosaidaprevenda_movimento (movimentosaida_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- An order and the sale made from it.
CREATE TABLE pedidomovimentosaida (
  pedidomovimentosaida_id varchar(36) NOT NULL,
  pedido_id varchar(36) DEFAULT NULL,
  movimentosaida_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (pedidomovimentosaida_id),
  KEY ix_pedidomovimentosaida_pedido (pedido_id),
  KEY ix_pedidomovimentosaida_movimento (movimentosaida_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Sales totals per company and day, kept by the ERP.
CREATE TABLE movimentosaida_resumo_dia (
  movimentosaida_resumo_dia_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  data date DEFAULT NULL,
  valortotal decimal(15,4) DEFAULT NULL,
  valortotal_canceladas decimal(15,4) DEFAULT NULL,
  quantidadevendas int DEFAULT NULL,
  quantidadevendas_canceladas int DEFAULT NULL,
  valortotalcmv decimal(15,4) DEFAULT NULL,
  meta decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (movimentosaida_resumo_dia_id),
  KEY ix_movimentosaida_resumo_dia_data (data, empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Sales goal of a company for one day, with what was realised.
CREATE TABLE metavenda (
  metavenda_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  data date DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  valor_realizado decimal(15,4) DEFAULT NULL,
  valor_realizado_troca decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (metavenda_id),
  KEY ix_metavenda_empresa (empresa_id, data),
  KEY ix_metavenda_data (data)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- cash registers

-- A register opening. Not here: flagcancelado, numerocaixa, numerolacre (the
-- register queries name them unqualified next to fechamentocaixa and
-- movimentocaixa).
CREATE TABLE aberturacaixa (
  aberturacaixa_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  valorabertura decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (aberturacaixa_id),
  KEY ix_aberturacaixa_empresa (empresa_id, datahora)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE fechamentocaixa (
  fechamentocaixa_id varchar(36) NOT NULL,
  aberturacaixa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  usuario_id varchar(36) DEFAULT NULL,
  malote_usuario_id varchar(36) DEFAULT NULL,
  numerolacre varchar(30) DEFAULT NULL,
  numerocaixa varchar(10) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  saldo decimal(15,4) DEFAULT NULL,
  vendabruta decimal(15,4) DEFAULT NULL,
  vendaliquida decimal(15,4) DEFAULT NULL,
  vendacancelada decimal(15,4) DEFAULT NULL,
  sangria decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (fechamentocaixa_id),
  KEY ix_fechamentocaixa_abertura (aberturacaixa_id),
  KEY ix_fechamentocaixa_lacre (numerolacre),
  KEY ix_fechamentocaixa_empresa (empresa_id, datahora)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Cash movements of an opened register; `flagtipo` 'C' credit, other debit.
-- `flagcancelado` exists here and not in the other tables of the register
-- status query, which names it unqualified.
CREATE TABLE movimentocaixa (
  movimentocaixa_id varchar(36) NOT NULL,
  aberturacaixa_id varchar(36) DEFAULT NULL,
  condicaopagamento_id varchar(36) DEFAULT NULL,
  flagtipo char(1) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  historico varchar(120) DEFAULT NULL,
  datahora datetime DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (movimentocaixa_id),
  KEY ix_movimentocaixa_abertura (aberturacaixa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- finance

-- Receivables.
CREATE TABLE titulo (
  titulo_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  numero varchar(20) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  datavencimento date DEFAULT NULL,
  datapagamento datetime DEFAULT NULL,
  flagquitado char(1) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  datacadastro datetime DEFAULT NULL,
  PRIMARY KEY (titulo_id),
  KEY ix_titulo_pessoa (pessoa_id, empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Payables; a customer's store credit is kept as open payables in the
-- customer's favour. A remainder of a partly paid title names its origin in
-- `parcial_titulopagar_id`.
CREATE TABLE titulopagar (
  titulopagar_id varchar(36) NOT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  numero varchar(20) DEFAULT NULL,
  historico varchar(255) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  datavencimento date DEFAULT NULL,
  flagquitado char(1) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  parcial_titulopagar_id varchar(36) DEFAULT NULL,
  lotequitacao_id varchar(36) DEFAULT NULL,
  datapagamento datetime DEFAULT NULL,
  dataprocessamentopagamento datetime DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  PRIMARY KEY (titulopagar_id),
  KEY ix_titulopagar_pessoa (pessoa_id, empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE titulopagarmovimentoentrada (
  titulopagarmovimentoentrada_id varchar(36) NOT NULL,
  titulopagar_id varchar(36) DEFAULT NULL,
  movimentoentrada_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (titulopagarmovimentoentrada_id),
  KEY ix_titulopagarmovimentoentrada_titulo (titulopagar_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE titulopagarmovimentosaida (
  titulopagarmovimentosaida_id varchar(36) NOT NULL,
  titulopagar_id varchar(36) DEFAULT NULL,
  movimentosaida_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (titulopagarmovimentosaida_id),
  KEY ix_titulopagarmovimentosaida_titulo (titulopagar_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Gift vouchers and their balance titles. Not here: flagcancelado,
-- flagquitado (the settlement query names them unqualified next to the titles).
CREATE TABLE cupomvalepresente (
  cupomvalepresente_id varchar(36) NOT NULL,
  codigovalepresente varchar(30) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  datavalidade date DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (cupomvalepresente_id),
  KEY ix_cupomvalepresente_codigo (codigovalepresente)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE titulovalepresente (
  titulovalepresente_id varchar(36) NOT NULL,
  cupomvalepresente_id varchar(36) DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  flagquitado char(1) DEFAULT NULL,
  flagcancelado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  movimentosaida_id varchar(36) DEFAULT NULL,
  datapagamento datetime DEFAULT NULL,
  PRIMARY KEY (titulovalepresente_id),
  KEY ix_titulovalepresente_cupom (cupomvalepresente_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE banco (
  banco_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (banco_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE bandeiraconvenio (
  bandeiraconvenio_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (bandeiraconvenio_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE centrodecusto (
  centrodecusto_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (centrodecusto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE planodeconta (
  planodeconta_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (planodeconta_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE statusfinanceiro (
  statusfinanceiro_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (statusfinanceiro_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE contabancaria (
  contabancaria_id varchar(36) NOT NULL,
  banco_id varchar(36) DEFAULT NULL,
  agencia varchar(10) DEFAULT NULL,
  conta varchar(20) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (contabancaria_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE contaemail (
  contaemail_id varchar(36) NOT NULL,
  nome varchar(60) DEFAULT NULL,
  email varchar(120) DEFAULT NULL,
  servidor varchar(120) DEFAULT NULL,
  porta int DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (contaemail_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE contratocobranca (
  contratocobranca_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (contratocobranca_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE contratoconvenio (
  contratoconvenio_id varchar(36) NOT NULL,
  codigo varchar(10) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  percentualdesconto decimal(15,4) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (contratoconvenio_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE contratoconvenioparcela (
  contratoconvenioparcela_id varchar(36) NOT NULL,
  contratoconvenio_id varchar(36) DEFAULT NULL,
  parcela int DEFAULT NULL,
  dias int DEFAULT NULL,
  PRIMARY KEY (contratoconvenioparcela_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- promotions and coupons

CREATE TABLE promocao (
  promocao_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  datainicio datetime DEFAULT NULL,
  datafim datetime DEFAULT NULL,
  flagfidelidade char(1) DEFAULT NULL,
  flagcategoria char(1) DEFAULT NULL,
  codigofidelidade varchar(30) DEFAULT NULL,
  cupomdesconto varchar(30) DEFAULT NULL,
  flagautorizada char(1) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (promocao_id),
  KEY ix_promocao_datafim (datafim)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A promotion switched on or off for one company.
CREATE TABLE promocaoempresa (
  promocaoempresa_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  flagativo char(1) DEFAULT NULL,
  PRIMARY KEY (promocaoempresa_id),
  KEY ix_promocaoempresa_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoitem (
  promocaoitem_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  quantidademinima decimal(15,4) DEFAULT NULL,
  precovendadia decimal(15,4) DEFAULT NULL,
  precovendanegociado decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoitem_id),
  KEY ix_promocaoitem_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoatacado (
  promocaoatacado_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  precovendadia decimal(15,4) DEFAULT NULL,
  precovendanegociado decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoatacado_id),
  KEY ix_promocaoatacado_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoitemquantidadedesconto (
  promocaoitemquantidadedesconto_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  desconto_produto_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  precovendadia decimal(15,4) DEFAULT NULL,
  percentualdesconto decimal(15,4) DEFAULT NULL,
  precofinal decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoitemquantidadedesconto_id),
  KEY ix_promocaoitemquantidadedesconto_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoitemquantidade (
  promocaoitemquantidade_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  quantidadeleve decimal(15,4) DEFAULT NULL,
  quantidadepague decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoitemquantidade_id),
  KEY ix_promocaoitemquantidade_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoitemquantidadebrinde (
  promocaoitemquantidadebrinde_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  brinde_produto_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoitemquantidadebrinde_id),
  KEY ix_promocaoitemquantidadebrinde_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoitemprogressiva (
  promocaoitemprogressiva_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  quantidadedesconto decimal(15,4) DEFAULT NULL,
  percentualdesconto decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoitemprogressiva_id),
  KEY ix_promocaoitemprogressiva_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoitemdesconto (
  promocaoitemdesconto_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  valorunitariofinal decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoitemdesconto_id),
  KEY ix_promocaoitemdesconto_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaodescontovalor (
  promocaodescontovalor_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  valorminimo decimal(15,4) DEFAULT NULL,
  percentualdesconto decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaodescontovalor_id),
  KEY ix_promocaodescontovalor_promocao (promocao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Tables of the general load with the same names as two terminal load files.
CREATE TABLE promocaodesconto (
  promocaodesconto_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  percentualdesconto decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaodesconto_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE promocaoprogressiva (
  promocaoprogressiva_id varchar(36) NOT NULL,
  promocao_id varchar(36) DEFAULT NULL,
  quantidade decimal(15,4) DEFAULT NULL,
  percentualdesconto decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (promocaoprogressiva_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Short-lived price promotions, authorised in the ERP and consumed once.
CREATE TABLE promocaorelampago (
  promocaorelampago_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  produto_id varchar(36) DEFAULT NULL,
  descricao varchar(120) DEFAULT NULL,
  precovenda decimal(15,4) DEFAULT NULL,
  precopromocional decimal(15,4) DEFAULT NULL,
  flagautorizado char(1) DEFAULT NULL,
  flagprocessado char(1) DEFAULT NULL,
  datahoraprocessamento datetime DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  PRIMARY KEY (promocaorelampago_id),
  KEY ix_promocaorelampago_codigo (codigo),
  KEY ix_promocaorelampago_empresa (empresa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cupomdesconto (
  cupomdesconto_id varchar(36) NOT NULL,
  codigodesconto varchar(30) DEFAULT NULL,
  descricao varchar(120) DEFAULT NULL,
  percentualdesconto decimal(15,4) DEFAULT NULL,
  valordesconto decimal(15,4) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  datavalidade date DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  flagprocessado char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (cupomdesconto_id),
  KEY ix_cupomdesconto_codigo (codigodesconto)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cupompromocionalpadrao (
  cupompromocionalpadrao_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  descricao varchar(120) DEFAULT NULL,
  mensagem text,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (cupompromocionalpadrao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE listapresente (
  listapresente_id varchar(36) NOT NULL,
  codigo varchar(30) DEFAULT NULL,
  nome varchar(120) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  dataevento date DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (listapresente_id),
  KEY ix_listapresente_codigo (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Settings of the CresceVendas integration.
CREATE TABLE integracaocrescevendas (
  integracaocrescevendas_id varchar(36) NOT NULL,
  nome varchar(60) DEFAULT NULL,
  url varchar(255) DEFAULT NULL,
  token varchar(255) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (integracaocrescevendas_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Cached access tokens of the delivery platform.
CREATE TABLE integracaorappitoken (
  integracaorappitoken_id varchar(36) NOT NULL,
  token text,
  expiracaotoken datetime DEFAULT NULL,
  validadetoken int DEFAULT NULL,
  PRIMARY KEY (integracaorappitoken_id),
  KEY ix_integracaorappitoken_expiracao (expiracaotoken)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- fiscal documents

-- Issued electronic invoices; `codigoretorno` '100' authorised, '101'
-- cancelled, '150' authorised late.
CREATE TABLE documentonfe (
  documentonfe_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  chv_nfe varchar(44) DEFAULT NULL,
  codigoretorno varchar(3) DEFAULT NULL,
  em_cnpj varchar(14) DEFAULT NULL,
  cod_mod varchar(2) DEFAULT NULL,
  serie varchar(3) DEFAULT NULL,
  num_doc varchar(10) DEFAULT NULL,
  dt_doc date DEFAULT NULL,
  vl_doc decimal(15,4) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (documentonfe_id),
  KEY ix_documentonfe_dt_doc (dt_doc)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE documentonfemovimento (
  documentonfemovimento_id varchar(36) NOT NULL,
  documentonfe_id varchar(36) DEFAULT NULL,
  movimentosaida_id varchar(36) DEFAULT NULL,
  PRIMARY KEY (documentonfemovimento_id),
  KEY ix_documentonfemovimento_movimento (movimentosaida_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Voided number ranges.
CREATE TABLE documentonfeinutilizacao (
  documentonfeinutilizacao_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  modelo varchar(2) DEFAULT NULL,
  serie varchar(3) DEFAULT NULL,
  numeroinicial int DEFAULT NULL,
  numerofinal int DEFAULT NULL,
  datahoraretorno datetime DEFAULT NULL,
  xmlretorno text,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (documentonfeinutilizacao_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Received invoices. Their columns (`obs`, `num_doc`, `ind_oper`...) exist
-- only here among the tables of the supplier queries.
CREATE TABLE documentonferecebido (
  documentonferecebido_id varchar(36) NOT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  dest_cnpj varchar(14) DEFAULT NULL,
  em_cnpj varchar(14) DEFAULT NULL,
  em_razaosocial varchar(120) DEFAULT NULL,
  pessoa_emitente_id varchar(36) DEFAULT NULL,
  pessoa_destinatario_id varchar(36) DEFAULT NULL,
  chv_nfe varchar(44) DEFAULT NULL,
  cod_mod varchar(2) DEFAULT NULL,
  num_doc varchar(10) DEFAULT NULL,
  dt_doc date DEFAULT NULL,
  dt_e_s datetime DEFAULT NULL,
  vl_doc decimal(15,4) DEFAULT NULL,
  ind_oper char(1) DEFAULT NULL,
  desc_nat_op varchar(120) DEFAULT NULL,
  obs text,
  flagprocessado char(1) DEFAULT NULL,
  flagconciliacaopedido char(1) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (documentonferecebido_id),
  KEY ix_documentonferecebido_emitente (pessoa_emitente_id),
  KEY ix_documentonferecebido_dt_doc (dt_doc)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE documentonferecebidofatura (
  documentonferecebidofatura_id varchar(36) NOT NULL,
  documentonferecebido_id varchar(36) DEFAULT NULL,
  numero varchar(20) DEFAULT NULL,
  datavencimento date DEFAULT NULL,
  valor decimal(15,4) DEFAULT NULL,
  PRIMARY KEY (documentonferecebidofatura_id),
  KEY ix_documentonferecebidofatura_documento (documentonferecebido_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- pets

CREATE TABLE animalraca (
  animalraca_id varchar(36) NOT NULL,
  nome varchar(60) DEFAULT NULL,
  especie varchar(60) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (animalraca_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- A customer's pet. Not here: quantidade, numeroitem, valorunitario.
CREATE TABLE animal (
  animal_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  pessoa_id varchar(36) DEFAULT NULL,
  imagem_id varchar(36) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  animalraca_id varchar(36) DEFAULT NULL,
  especie varchar(60) DEFAULT NULL,
  datanascimento date DEFAULT NULL,
  obs text,
  flagidoso char(1) DEFAULT NULL,
  flagcardiaco char(1) DEFAULT NULL,
  flaghepletico char(1) DEFAULT NULL,
  flagalergico char(1) DEFAULT NULL,
  flagoutros char(1) DEFAULT NULL,
  flaglesionado char(1) DEFAULT NULL,
  restricao varchar(255) DEFAULT NULL,
  integracao_id varchar(50) DEFAULT NULL,
  flagfalecido char(1) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  PRIMARY KEY (animal_id),
  KEY ix_animal_pessoa (pessoa_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- ---------------------------------------------------------------- settings, counters, loads

-- Settings rows by name ('EST_TABPRECOPADRAO', 'EST_OPERACAOVENDA',
-- 'MOD_RESTAURANTE_REQUISICAO'...).
CREATE TABLE configuracao (
  configuracao_id varchar(36) NOT NULL,
  nome varchar(60) NOT NULL,
  valor varchar(255) DEFAULT NULL,
  descricao varchar(255) DEFAULT NULL,
  PRIMARY KEY (configuracao_id),
  UNIQUE KEY ux_configuracao_nome (nome)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Counters per table and column; `valor` is the last value handed out, as
-- text; `prefixo` goes in front of pre-sale numbers. The pair (tabela, campo)
-- is unique: the counter upsert relies on it.
CREATE TABLE sequencia (
  sequencia_id int NOT NULL AUTO_INCREMENT,
  tabela varchar(60) NOT NULL,
  campo varchar(60) NOT NULL,
  valor varchar(20) DEFAULT NULL,
  prefixo varchar(10) DEFAULT NULL,
  PRIMARY KEY (sequencia_id),
  UNIQUE KEY ux_sequencia_tabela_campo (tabela, campo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Version records of the apps.
CREATE TABLE versaosistema (
  id int NOT NULL AUTO_INCREMENT,
  nome varchar(60) DEFAULT NULL,
  versao varchar(30) DEFAULT NULL,
  url varchar(255) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (id),
  KEY ix_versaosistema_nome (nome)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Print layouts.
CREATE TABLE layout (
  layout_id varchar(36) NOT NULL,
  iddocumento varchar(36) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  referencia varchar(60) DEFAULT NULL,
  template longtext,
  integracao_id varchar(50) DEFAULT NULL,
  flagprincipal char(1) DEFAULT NULL,
  flagprotegido char(1) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (layout_id),
  KEY ix_layout_iddocumento (iddocumento)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Status report of each point-of-sale terminal, one row per (empresa_id,
-- cnpj, numerocaixa, terminal). The values arrive as texts.
CREATE TABLE statusterminalpdv (
  statusterminalpdv_id int NOT NULL AUTO_INCREMENT,
  datahora datetime DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  cnpj varchar(18) DEFAULT NULL,
  numerocaixa varchar(10) DEFAULT NULL,
  terminal varchar(50) DEFAULT NULL,
  arquivosmatriz varchar(20) DEFAULT NULL,
  arquivosloja varchar(20) DEFAULT NULL,
  notaspendentes varchar(20) DEFAULT NULL,
  idcarga varchar(12) DEFAULT NULL,
  versao varchar(30) DEFAULT NULL,
  PRIMARY KEY (statusterminalpdv_id),
  KEY ix_statusterminalpdv_terminal (empresa_id, cnpj, numerocaixa, terminal)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Load definitions: which packages the bridge's "gerarcarga" builds for a
-- company, price table, stock and cost structure.
CREATE TABLE cargapadrao (
  cargapadrao_id varchar(36) NOT NULL,
  codigo varchar(20) DEFAULT NULL,
  nome varchar(60) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  estoque_id varchar(36) DEFAULT NULL,
  estruturacusto_id varchar(36) DEFAULT NULL,
  flagcargapdv char(1) DEFAULT NULL,
  flagcargacompleta char(1) DEFAULT NULL,
  flagcargajson char(1) DEFAULT NULL,
  flagcargatxt char(1) DEFAULT NULL,
  flaggerarprodutoresumo char(1) DEFAULT NULL,
  flagexcluido char(1) DEFAULT '0',
  PRIMARY KEY (cargapadrao_id),
  KEY ix_cargapadrao_codigo (codigo)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Tables of the general and JSON loads.
CREATE TABLE cargatabela (
  cargatabela_id int NOT NULL,
  nometabela varchar(60) DEFAULT NULL,
  flagexporta char(1) DEFAULT NULL,
  flagcargaparcial char(1) DEFAULT NULL,
  modulo varchar(30) DEFAULT NULL,
  strsqljson text,
  PRIMARY KEY (cargatabela_id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

-- Load history; `id` is the load id "yymmddhhnnss" (compared as text),
-- `tipocarga` 'PDV', 'GERAL' or 'JSON'. The control record of a load is one
-- row of this table, written also to cargapdv for terminal loads.
CREATE TABLE cargahistorico (
  cargahistorico_id varchar(36) NOT NULL,
  cargapdv_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  tipocarga varchar(5) DEFAULT NULL,
  id varchar(12) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  PRIMARY KEY (cargahistorico_id),
  KEY ix_cargahistorico_empresa (empresa_id, tipocarga, id),
  KEY ix_cargahistorico_tabelapreco (tabelapreco_id, tipocarga, id),
  KEY ix_cargahistorico_id (id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;

CREATE TABLE cargapdv (
  cargapdv_id varchar(36) NOT NULL,
  cargahistorico_id varchar(36) DEFAULT NULL,
  empresa_id varchar(36) DEFAULT NULL,
  tabelapreco_id varchar(36) DEFAULT NULL,
  tipocarga varchar(5) DEFAULT NULL,
  id varchar(12) DEFAULT NULL,
  datacadastro datetime DEFAULT NULL,
  dataalterado datetime DEFAULT NULL,
  PRIMARY KEY (cargapdv_id),
  KEY ix_cargapdv_tipo (tipocarga, id)
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
