#include "services/jobs/field_sql.h"

#include "data/dataset.h"
#include "data/query.h"
#include "data/sql_literals.h"

namespace zelto::jobs::field {

namespace {

// A value read from a row: null when empty, so a missing company or user is
// stored as missing.
std::string QuotedOrNull(std::string_view value) { return value.empty() ? "null" : SqlQuoted(value); }

}  // namespace

// ---- delivery manifests and reports ----

std::string DeviceOwnerPersonSql(std::string_view imei) {
    return "select a.pessoa_id from aparelho a where a.imei = " + SqlQuoted(imei) + " order by a.aparelho_id";
}

std::string ManifestSql(std::string_view ocorrenciaproduto_id) {
    return "select o.ocorrenciaproduto_id, o.codigo, o.tabela_id, o.obs, o.empresa_id, o.pessoa_id,"
           " o.flagfinalidade, o.flagretirado, o.flagexcluido from ocorrenciaproduto o"
           " where o.ocorrenciaproduto_id = " + SqlQuoted(ocorrenciaproduto_id);
}

std::string MarkManifestCollectedSql(std::string_view ocorrenciaproduto_id, DateTime today) {
    return "update ocorrenciaproduto set flagretirado = '1', dataretirado = " + SqlDate(today) +
           " where ocorrenciaproduto_id = " + SqlQuoted(ocorrenciaproduto_id) +
           " and coalesce(flagretirado,'0') <> '1'";
}

std::string DeliveryControlSql(std::string_view controleentrega_id) {
    return "select c.* from controleentrega c where c.controleentrega_id = " + SqlQuoted(controleentrega_id);
}

std::string ManifestItemsSql(std::string_view ocorrenciaproduto_id) {
    return "select i.* from ocorrenciaprodutoitem i where i.ocorrenciaproduto_id = " +
           SqlQuoted(ocorrenciaproduto_id) + " order by i.numero_item, i.ocorrenciaprodutoitem_id";
}

// A delivery is still open while no outcome (reason) is recorded for it.
std::string PendingDeliveriesSql(std::string_view imei) {
    return "select c.* from controleentrega c left join aparelho a on (a.aparelho_id = c.aparelho_id)"
           " where c.razaodeentrega_id is null and a.imei = " + SqlQuoted(imei) +
           " order by c.datacadastro, c.controleentrega_id";
}

std::string DeliveryReasonsSql() {
    return "select r.* from razaodeentrega r where coalesce(r.flagexcluido,'0') = '0' order by r.razaodeentrega_id";
}

std::string DeviceCompanyCnpjSql(std::string_view imei) {
    return "select pe.cnpj from aparelho a inner join empresa e on (a.empresa_id = e.empresa_id)"
           " inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where a.imei = " + SqlQuoted(imei) + " order by a.aparelho_id";
}

// ---- positions and tracks ----

// Each registered device's newest position: the newest row of each IMEI
// among the rows of a registered device (ties go to the greater id), then one
// row per device, the newest, so a device whose IMEI changed shows once. The
// name and picture are those of the person of the first device registered
// with that IMEI, or the device's own name.
// The newest row of an IMEI is read down its (imei, datacadastro) index from
// the top, one IMEI at a time, so a call reads a few rows per device however
// long the history grows; "<=>" keeps the rows without an IMEI as one IMEI of
// their own, as a partition by the IMEI does.
std::string CollaboratorPositionsSql() {
    return "select d.*, case when d.datacadastro < curdate() then 'off' else 'on' end status_day,"
           " coalesce(p.nome, ap.nome) nome, coalesce(p.imagem_id, 'semimagem') imagem_id"
           " from (select y.deviceextrainfo_id, row_number() over (partition by y.aparelho_id"
           "        order by y.datacadastro desc, y.deviceextrainfo_id desc) newest_of_device"
           "       from (select (select z.deviceextrainfo_id from deviceextrainfo z"
           "                     inner join aparelho a on (a.aparelho_id = z.aparelho_id)"
           "                     where z.imei <=> i.imei"
           "                     order by z.datacadastro desc, z.deviceextrainfo_id desc limit 1) newest_of_imei"
           "             from (select distinct x.imei from deviceextrainfo x) i) n"
           "       inner join deviceextrainfo y on (y.deviceextrainfo_id = n.newest_of_imei)) k"
           " inner join deviceextrainfo d on (d.deviceextrainfo_id = k.deviceextrainfo_id)"
           " left join aparelho ap on (ap.aparelho_id = (select min(x.aparelho_id) from aparelho x"
           "                                             where x.imei = d.imei))"
           " left join pessoa p on (p.pessoa_id = ap.pessoa_id)"
           " where k.newest_of_device = 1"
           " order by d.datacadastro desc, d.deviceextrainfo_id desc";
}

// Today's positions of the devices registered to the person, newest first.
// The person is a condition of the rows themselves: a user without a person
// has no track.
std::string CollaboratorTrackSql(std::string_view pessoa_id) {
    return "select d.locationlatitude, d.locationlongitude from deviceextrainfo d"
           " where d.imei in (select a.imei from aparelho a where a.pessoa_id = " + QuotedOrNull(pessoa_id) + ")"
           " and d.datacadastro >= curdate() and d.datacadastro < curdate() + interval 1 day"
           " order by d.datacadastro desc, d.deviceextrainfo_id desc";
}

// ---- cash withdrawals ----

// Each company that is not deleted, through the link of its own person with
// it: that link carries the company's withdrawal flag and credit limit.
std::string CashWithdrawalSettingsSql() {
    return "select pe.pessoaempresa_id, e.empresa_id, p.codigo, p.nome,"
           " case when pe.flagpermitesaquepdv = '1' then 'true' else 'false' end chk, pe.limitecredito"
           " from empresa e inner join pessoa p on (p.pessoa_id = e.pessoa_id)"
           " inner join pessoaempresa pe on (pe.pessoa_id = e.pessoa_id and pe.empresa_id = e.empresa_id)"
           " where coalesce(p.flagexcluido,'0') = '0' order by p.codigo, e.empresa_id, pe.pessoaempresa_id";
}

// The new value is computed from the stored one inside the statement, so two
// toggles at once are applied one after the other and neither is lost; a
// null or unknown flag becomes '0'.
std::string ToggleCashWithdrawalSql(std::string_view pessoaempresa_id) {
    return "update pessoaempresa set flagpermitesaquepdv ="
           " case when flagpermitesaquepdv = '0' then '1' else '0' end"
           " where pessoaempresa_id = " + SqlQuoted(pessoaempresa_id);
}

// ---- label and collector queues ----

std::string QueueLabelSql(std::string_view produto_id, std::string_view empresa_id) {
    return "insert into filaimpressaoetiqueta (produto_id, empresa_id) values (" + SqlQuoted(produto_id) + ", " +
           QuotedOrNull(empresa_id) + ")";
}

std::string QueueCollectedItemSql(std::string_view produto_id, std::string_view empresa_id,
                                  std::string_view usuario_id) {
    return "insert into filacoletor (produto_id, empresa_id, usuario_id) values (" + SqlQuoted(produto_id) + ", " +
           QuotedOrNull(empresa_id) + ", " + QuotedOrNull(usuario_id) + ")";
}

std::string LabelQueueCountSql() { return "select count(*) n from filaimpressaoetiqueta"; }

std::string CollectorQueueCountSql() { return "select count(*) n from filacoletor"; }

std::string LabelQueueSql(std::string_view empresa_id) {
    return "select f.* from filaimpressaoetiqueta f where f.empresa_id = " + SqlQuoted(empresa_id) +
           " order by f.filaimpressaoetiqueta_id";
}

std::string ClearLabelQueueSql(std::string_view empresa_id) {
    return "delete from filaimpressaoetiqueta where empresa_id = " + SqlQuoted(empresa_id);
}

}  // namespace zelto::jobs::field
