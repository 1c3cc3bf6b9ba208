// One pre-sale as the JSON document an outside integration reads: header,
// customer with the pet the sale is for, and lines. The integration finds its
// own pre-sale by the id it gave it (prevenda.integracao_id).
#include "data/json/json_writer.h"
#include "data/session/query.h"
#include "data/dataset/sql_literals.h"
#include "services/jobs/operations.h"
#include "services/jobs/integration_presale_sql.h"

namespace zelto::jobs {

namespace {

// The integration expects every member: a pre-sale it does not find still
// answers the whole shape, texts empty and numbers 0.
std::string Text(DataSet& rows, std::string_view field) {
    return rows.IsEmpty() ? std::string() : rows.FieldByName(field).AsString();
}

Money Amount(DataSet& rows, std::string_view field) {
    return rows.IsEmpty() ? Money() : rows.FieldByName(field).AsMoney();
}

// The customer's "id" is a number on the integration's side; an id that is not
// a whole number fails (the 500 answer) rather than being sent as another one.
int64_t WholeId(DataSet& rows) {
    const std::string id = Text(rows, "id");
    return id.empty() ? 0 : ParseSqlInteger(id);
}

void WriteAnimal(JsonWriter& w, DataSet& customer) {
    // A pet whose row is deleted has died; an unset flag is a living pet.
    const std::string deleted = Text(customer, "animal_excluido");
    w.Key("animal").BeginObject();
    w.Key("id").String(Text(customer, "animal_id"));
    w.Key("animalraca_id").String(Text(customer, "animalraca_id"));
    w.Key("nomeanimal").String(Text(customer, "nomeanimal"));
    w.Key("nomeraca").String(Text(customer, "nomeraca"));
    w.Key("codigoespecie").String(Text(customer, "codigoespecie"));
    w.Key("falecido").Int(deleted.empty() || deleted == "0" ? 0 : 1);
    w.EndObject();
}

void WriteCustomer(JsonWriter& w, DataSet& customer) {
    customer.First();
    w.Key("cliente").BeginObject();
    w.Key("id").Int(WholeId(customer));
    for (const char* field : {"codigo", "cpf", "emailcontato", "nome", "endereco", "enderecobairro", "enderecocep",
                              "cidade", "uf", "telefone"})
        w.Key(field).String(Text(customer, field));
    WriteAnimal(w, customer);
    w.EndObject();
}

void WriteLines(JsonWriter& w, DataSet& lines) {
    w.Key("itens").BeginArray();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        w.BeginObject();
        for (const char* field : {"id", "produto_id", "codigo", "nome"})
            w.Key(field).String(lines.FieldByName(field).AsString());
        for (const char* field : {"quantidade", "valorunitario", "valortotal", "valordesconto"})
            w.Key(field).Money(lines.FieldByName(field).AsMoney());
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

std::string GetIntegrationPreSaleJson(std::string_view id) {
    DataSet header, customer, lines;
    {
        auto connection = NewDatabaseConnection();
        OpenQuery(header, PreSaleHeaderSql(id), connection.get());
        OpenQuery(customer, PreSaleCustomerSql(id), connection.get());
        OpenQuery(lines, PreSaleLinesSql(id), connection.get());
    }
    header.First();
    std::string out;
    JsonWriter w(out);
    w.BeginObject();
    w.Key("id").String(Text(header, "id"));
    w.Key("codigoempresa").String(Text(header, "codigoempresa"));
    w.Key("cpf_vendedor").String(Text(header, "cpf_vendedor"));
    w.Key("valortotal").Money(Amount(header, "valortotal"));
    WriteCustomer(w, customer);
    WriteLines(w, lines);
    w.EndObject();
    return out;
}

}  // namespace zelto::jobs
