// Delivery manifests on the delivery staff's devices: collecting a manifest
// (a stock occurrence of the manifest kind) into a delivery row, the device's
// open deliveries with the outcomes it may report, and the tax id of the
// device's company.
#include "data/json/envelope.h"
#include "data/json/json_status.h"
#include "data/session/query.h"
#include "data/saver/row_state_saver.h"
#include "services/jobs/operations.h"
#include "services/jobs/delivery_manifests_sql.h"
#include "services/jobs/token_user.h"

namespace zelto::jobs {

namespace {

constexpr std::string_view kManifestKind = "20";  // ocorrenciaproduto.flagfinalidade
constexpr int64_t kCollectedReason = 2;            // razaodeentrega "COLETADO"

// Only a manifest can be collected: another kind of occurrence (a count, a
// return...) must never be marked as taken out for delivery, and neither can
// a deleted one.
bool IsCollectableManifest(DataSet& manifest) {
    if (!manifest.Active() || manifest.IsEmpty()) return false;
    manifest.First();
    return manifest["flagfinalidade"].AsString() == kManifestKind && manifest["flagexcluido"].AsString() != "1";
}

// The delivery row a collected manifest starts: the manifest's order, note,
// number, company and customer, filed under the device's owner.
void FillDeliveryRow(DataSet& row, DataSet& manifest, const std::string& owner) {
    row.Append();
    row["controleentrega_id"].Assign(manifest["ocorrenciaproduto_id"]);
    row["datacadastro"].SetDateTime(DateTime::Now());
    if (!owner.empty()) row["usuario_id"].SetString(owner);
    row["pedido_id"].Assign(manifest["tabela_id"]);
    row["obs"].Assign(manifest["obs"]);
    row["imagem_qtd"].SetInt(0);
    row["numero"].Assign(manifest["codigo"]);
    row["empresa_id"].Assign(manifest["empresa_id"]);
    row["pessoa_id"].Assign(manifest["pessoa_id"]);
    row["razaodeentrega_id"].SetInt(kCollectedReason);
    row.Post();
}

// Marks the manifest collected and writes its delivery row, both or neither.
// The mark only changes a manifest that is not collected yet: when another
// request collected it since it was read, this one writes nothing. The row
// is written by key (a delivery the app already posted under the manifest's
// id is brought up to date rather than refused). A failure rolls back when
// the transaction goes out of scope and reaches the 500 answer.
void Collect(DataSet& manifest, const std::string& owner, Connection& connection) {
    const std::string id = manifest["ocorrenciaproduto_id"].AsString();
    DataSet row;
    OpenEmptyTable(row, "controleentrega", &connection);
    FillDeliveryRow(row, manifest, owner);

    Transaction transaction = BeginConnectionTransaction(connection);
    if (connection.Execute(MarkManifestCollectedSql(id, DateTime::Now().DatePart())) == 0) return;
    SaveDataSetToTable(row, "controleentrega", false, &connection, true, false);
    transaction.Commit();
}

}  // namespace

std::string QueryFieldOnConnection(std::string_view sql, std::string_view field, Connection& connection,
                                   SqlTrace trace) {
    DataSet rows;
    OpenQuery(rows, sql, &connection, trace);
    if (!rows.Active()) return "";
    const size_t index = rows.FieldIndex(field);
    if (rows.IsEmpty()) return "";
    rows.First();
    return rows.CurrentRow().AsString(index);
}

std::string ResolveDeviceOwner(std::string_view imei) {
    auto connection = NewDatabaseConnection();
    std::string owner = QueryFieldOnConnection(DeviceOwnerPersonSql(imei), "pessoa_id", *connection);
    if (owner.empty() && !imei.empty()) {
        // The text may be a session token: its statement is traced masked.
        owner = QueryFieldOnConnection(TokenUserSql(imei), "usuario_id", *connection, SqlTrace::kSecret);
    }
    return owner;
}

// A manifest asked again after it was collected is answered the same way and
// writes nothing, so a device that lost the first answer can ask again.
std::string CollectDeliveryManifest(std::string_view imei, std::string_view romaneio) {
    if (romaneio.empty()) return JsonResultMessage(0, "Informe o código de romaneio");

    const std::string owner = ResolveDeviceOwner(imei);
    auto connection = NewDatabaseConnection();
    DataSet manifest;
    OpenQuery(manifest, ManifestSql(romaneio), connection.get());
    if (!IsCollectableManifest(manifest)) return JsonResultMessage(0, "Romaneio não encontrado");
    if (manifest["flagretirado"].AsString() != "1") Collect(manifest, owner, *connection);

    DataSet delivery, items;
    OpenQuery(delivery, DeliveryControlSql(romaneio), connection.get());
    OpenQuery(items, ManifestItemsSql(romaneio), connection.get());
    connection.reset();
    JsonValue reply = JsonValue::Object();
    AddDataSetToJson(reply, delivery, "controleentrega", true);
    AddDataSetToJson(reply, items, "ocorrenciaprodutoitem", true);
    reply["success"] = 1;
    reply["message"] = "Romaneio coletado.";
    return reply.Text();
}

std::string ListPendingDeliveries(std::string_view imei) {
    DataSet deliveries, reasons;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(deliveries, PendingDeliveriesSql(imei), connection.get());
        OpenQuery(reasons, DeliveryReasonsSql(), connection.get());
    }
    JsonValue reply = JsonValue::Object();
    AddDataSetToJson(reply, deliveries, "controleentrega", true);
    AddDataSetToJson(reply, reasons, "razaodeentrega", true);
    reply["success"] = 1;
    return reply.Text();
}

// The device's load packages are filed by its company's CNPJ; the reply is
// the bare text, empty for a device the store never registered.
std::string GetDeviceCompanyCnpj(std::string_view imei) {
    auto connection = NewDatabaseConnection();
    return QueryFieldOnConnection(DeviceCompanyCnpjSql(imei), "cnpj", *connection);
}

}  // namespace zelto::jobs
