// The envelope of a real query result on a throw-away database, and the same
// text read back into a dataset.
#include <gtest/gtest.h>

#include "data/json/envelope.h"
#include "data/session/connection.h"
#include "data/session/query.h"
#include "tests/support/test_database.h"

namespace zelto {
namespace {

TEST(EnvelopeOfAQuery, WritesTheResultOfARealQuery) {
    test::TestDatabase db("envq", true);
    db.Execute("create table produto (id int not null auto_increment primary key, codigo varchar(20),"
               " preco decimal(15,2), fator double, grande bigint, dia date, momento datetime, texto text,"
               " foto blob, ativo int)");
    // The settings are copied from the test server and the throw-away database's name, so the
    // connection reaches the table just created.
    ConnectionSettings settings;
    settings.host = db.Server().host;
    settings.port_text = std::to_string(db.Server().port);
    settings.user = db.Server().user;
    settings.password = db.Server().password;
    settings.database = db.Name();
    Connection connection(settings);
    connection.Connect();
    // The first row fills every column, including a UTF-8 text with quotes and a two-byte blob;
    // the second sets only the id, so every other column reads null.
    ExecuteSQL("insert into produto values (null, '001', 10.50, 0.123456, 12345678901, '2024-03-05',"
               " '2024-03-05 14:07:09', 'Feij\xc3\xa3o \"preto\"', x'00FF', 1)",
               &connection);
    ExecuteSQL("insert into produto (id) values (null)", &connection);

    DataSet ds;
    OpenQuery(ds, "select * from produto order by id", &connection);
    // Written with status, an empty title, nulls written as null and with metadata.
    std::string text = DataSetToJsonText(ds, "produto", true, "", true, true);
    // The decimal, double and bigint columns are all described as "float" with size 11, and fator
    // 0.123456 is written as 0.1235. The blob appears only in the metadata, never in a row. The
    // second row's text comes out as "" while its other columns are null.
    EXPECT_EQ(text,
              R"({"success":1,"metadata":{"produto":[{"name":"id","type":"int","size":11},)"
              R"({"name":"codigo","type":"string","size":20},{"name":"preco","type":"float","size":11},)"
              R"({"name":"fator","type":"float","size":11},{"name":"grande","type":"float","size":11},)"
              R"({"name":"dia","type":"datetime","size":0},{"name":"momento","type":"datetime","size":0},)"
              R"({"name":"texto","type":"memo","size":0},{"name":"foto","type":"blob","size":0},)"
              R"({"name":"ativo","type":"int","size":11}]},"data":{"produto":[{"id":1,"codigo":"001","preco":10.5,)"
              R"("fator":0.1235,"grande":12345678901,"dia":"2024-03-05T00:00:00.000",)"
              R"("momento":"2024-03-05T14:07:09.000","texto":"Feij\u00e3o \"preto\"","ativo":1},)"
              R"({"id":2,"codigo":null,"preco":null,"fator":null,"grande":null,"dia":null,"momento":null,)"
              R"("texto":"","ativo":null}]}})");
    // Writing the envelope leaves the dataset's cursor at its end.
    EXPECT_TRUE(ds.Eof());

    DataSet back;
    // The last argument true rebuilds the fields from the metadata, so back gets the same field
    // count as ds.
    JsonToDataSet(text, "produto", back, true);
    ASSERT_EQ(back.RecordCount(), 2u);
    ASSERT_EQ(back.FieldCount(), ds.FieldCount());
    back.First();
    EXPECT_EQ(back["codigo"].AsString(), "001");
    // The price is compared as Money parsed from "10.5", matching the decimal column's value.
    EXPECT_EQ(back["preco"].AsMoney(), *Money::Parse("10.5"));
    EXPECT_EQ(back["momento"].AsDateTime(), *DateTime::FromParts(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(back["texto"].AsString(), "Feij\xc3\xa3o \"preto\"");
    EXPECT_TRUE(back["foto"].IsNull());  // binary fields do not travel
    back.Next();
    // The second row's ativo is null again after the round trip.
    EXPECT_TRUE(back["ativo"].IsNull());
}

}  // namespace
}  // namespace zelto
