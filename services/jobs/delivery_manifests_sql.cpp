/*
 * Builds the SQL text for the delivery routes: the device owner and its company's CNPJ by IMEI,
 * one manifest with its items, the mark that a manifest was collected, one delivery control, a
 * device's open deliveries and the reasons still in use. Each function only returns text for the
 * caller to run, and every argument passes through SqlQuoted.
 */
#include "services/jobs/delivery_manifests_sql.h"

#include "data/dataset/sql_literals.h"

namespace zelto::jobs {

std::string DeviceOwnerPersonSql(std::string_view imei) {
    // Several device rows may carry one IMEI; ordering by aparelho_id puts the earliest registered
    // device first.
    return "select a.pessoa_id from aparelho a where a.imei = " + SqlQuoted(imei) + " order by a.aparelho_id";
}

std::string ManifestSql(std::string_view ocorrenciaproduto_id) {
    return "select o.ocorrenciaproduto_id, o.codigo, o.tabela_id, o.obs, o.empresa_id, o.pessoa_id,"
           " o.flagfinalidade, o.flagretirado, o.flagexcluido from ocorrenciaproduto o"
           " where o.ocorrenciaproduto_id = " + SqlQuoted(ocorrenciaproduto_id);
}

std::string MarkManifestCollectedSql(std::string_view ocorrenciaproduto_id, DateTime today) {
    // Coalesce makes a null flag count as not collected, so such a row is marked too.
    return "update ocorrenciaproduto set flagretirado = '1', dataretirado = " + SqlDate(today) +
           " where ocorrenciaproduto_id = " + SqlQuoted(ocorrenciaproduto_id) +
           " and coalesce(flagretirado,'0') <> '1'";
}

std::string DeliveryControlSql(std::string_view controleentrega_id) {
    return "select c.* from controleentrega c where c.controleentrega_id = " + SqlQuoted(controleentrega_id);
}

std::string ManifestItemsSql(std::string_view ocorrenciaproduto_id) {
    // Rows with equal item numbers keep a fixed order by their own id.
    return "select i.* from ocorrenciaprodutoitem i where i.ocorrenciaproduto_id = " +
           SqlQuoted(ocorrenciaproduto_id) + " order by i.numero_item, i.ocorrenciaprodutoitem_id";
}

// A delivery is still open while no outcome (reason) is recorded for it.
std::string PendingDeliveriesSql(std::string_view imei) {
    // The IMEI condition in the where clause also drops deliveries whose device row is missing.
    // Rows come oldest first, with the id breaking ties.
    return "select c.* from controleentrega c left join aparelho a on (a.aparelho_id = c.aparelho_id)"
           " where c.razaodeentrega_id is null and a.imei = " + SqlQuoted(imei) +
           " order by c.datacadastro, c.controleentrega_id";
}

std::string DeliveryReasonsSql() {
    // A reason whose deletion flag is null counts as not deleted.
    return "select r.* from razaodeentrega r where coalesce(r.flagexcluido,'0') = '0' order by r.razaodeentrega_id";
}

std::string DeviceCompanyCnpjSql(std::string_view imei) {
    // Inner joins give no row for a device whose company or company person is missing.
    return "select pe.cnpj from aparelho a inner join empresa e on (a.empresa_id = e.empresa_id)"
           " inner join pessoa pe on (pe.pessoa_id = e.pessoa_id)"
           " where a.imei = " + SqlQuoted(imei) + " order by a.aparelho_id";
}

}  // namespace zelto::jobs
