// Query helpers over a real database: result kinds, empty tables, single
// values, the metadata cache, subtrees, permissions, HTML pages, trace files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>

#include "data/json/html_page.h"
#include "data/saver/record_helpers.h"
#include "data/saver/table_metadata.h"
#include "data/session/query.h"
#include "data/session/shared_connection.h"
#include "data/session/sql_trace.h"
#include "tests/support/data_env.h"
#include "util/command_line.h"
#include "util/files.h"

namespace zelto {
namespace {

using test::DataEnv;

// Tests the query and record helpers against a real database built once for the suite.
// SetUpTestSuite creates tables of every column type, a category tree, a three-row parent loop,
// users, system permissions and permission rows, then opens the shared connection that the helpers
// called without a connection run on. Each test checks one helper: the field kinds and texts
// OpenQuery gives, empty tables and single values, exact decimals, ChildIds order,
// UserHasPermission, the metadata cache file, the HTML page, CopyMatchingFields, LoadTextFile and
// the SQL trace files. Tests that pass a connection open their own with NewDatabaseConnection.
class HelpersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        env_ = new DataEnv("dhelp", true);
        env_->Db().Execute(
            "create table tipos (id int not null auto_increment primary key, pequeno tinyint, grande bigint,"
            " preco decimal(15,4), taxa decimal(20,8), fator double, dia date, hora time, momento datetime,"
            " carimbo timestamp null, nome varchar(40), texto text, dados blob, bit1 bit(1));"
            "create table categoria (categoria_id varchar(36) primary key, parent_id varchar(36));"
            "insert into categoria values ('A', null), ('B', 'A'), ('C', 'B'), ('D', 'A'), ('E', 'C');"
            "create table ciclo (ciclo_id varchar(36) primary key, parent_id varchar(36));"
            "insert into ciclo values ('X', 'Z'), ('Y', 'X'), ('Z', 'Y');"
            "create table usuario (usuario_id varchar(36) primary key, perfil_id varchar(36), flagprivilegiado char(1));"
            "insert into usuario values ('chefe', null, '1'), ('caixa', 'perfil1', '0'), ('sozinho', null, '0');"
            "create table permissaosistema (permissaosistema_id varchar(36) primary key, formname varchar(100),"
            " compname varchar(100), numero int, categoria varchar(60), caption varchar(120));"
            "insert into permissaosistema values ('p1', '4002', 'actAcessar', 1, 'c', 'x'), ('p2', '4002', 'actOutro', 2, 'c', 'y');"
            "create table permissao (permissao_id varchar(36) primary key, usuario_id varchar(36), modulo varchar(60),"
            " compname varchar(100), ukey varchar(100), formname varchar(100), flag char(1));"
            "insert into permissao values ('q1', 'perfil1', null, 'actAcessar', null, '4002', '1'),"
            " ('q2', 'sozinho', null, 'actAcessar', null, '4002', '0')");
        // Opened before the inserts below, since ExecuteSQL is called here without a connection.
        OpenSharedConnection();
        // Accented text goes through the service's own latin1 boundary.
        ExecuteSQL("insert into tipos values (null, -3, 12345678901, 1234.5600, 0.12345678, 0.125, '2024-03-05',"
                   " '14:07:09', '2024-03-05 14:07:09', '2024-03-05 14:07:09', 'Ação', 'linha1\\nlinha2', x'00FF41', b'1')");
        // A second row with every column but id left NULL, read back as all nulls further down.
        ExecuteSQL("insert into tipos (id) values (null)");
    }
    static void TearDownTestSuite() { delete env_; }
    static DataEnv* env_;
};
DataEnv* HelpersTest::env_ = nullptr;

TEST_F(HelpersTest, QueryResultKindsAndValues) {
    auto c = NewDatabaseConnection();
    DataSet ds;
    OpenQuery(ds, "select * from tipos order by id", c.get());
    struct Expect { const char* field; FieldKind kind; std::string_view text; };
    // The blob holds a zero byte, so its expected text is built with an explicit length of 3; a
    // bit(1) holding 1 reads as "True".
    const Expect cases[] = {
        {"id", FieldKind::kAutoInc, "1"},          {"pequeno", FieldKind::kInt8, "-3"},
        {"grande", FieldKind::kInt64, "12345678901"}, {"preco", FieldKind::kDecimal, "1234.56"},
        {"taxa", FieldKind::kDecimal, "0.12345678"}, {"fator", FieldKind::kFloat, "0.125"},
        {"dia", FieldKind::kDate, "2024-03-05"},   {"hora", FieldKind::kTime, "14:07:09"},
        {"momento", FieldKind::kDateTime, "2024-03-05 14:07:09"},
        {"carimbo", FieldKind::kTimeStamp, "2024-03-05 14:07:09"},
        {"nome", FieldKind::kText, "Ação"},        {"texto", FieldKind::kMemo, "linha1\\nlinha2"},
        {"dados", FieldKind::kBlob, std::string_view("\0\xFF" "A", 3)}, {"bit1", FieldKind::kBoolean, "True"},
    };
    ds.First();
    for (const Expect& e : cases) {
        EXPECT_EQ(ds[e.field].Kind(), e.kind) << e.field;
        EXPECT_EQ(ds[e.field].AsString(), e.text) << e.field;
    }
    // The text field keeps the width of its varchar(40).
    EXPECT_EQ(ds["nome"].Size(), 40);
    // Money keeps four implied decimals: 1234.56 is the raw 1234.56 × 10000 = 12345600.
    EXPECT_EQ(ds["preco"].AsMoney(), Money::FromRaw(12345600));
    ds.Next();
    // Field 0 is the id, which auto_increment filled in, so the null check starts at field 1.
    for (size_t f = 1; f < ds.FieldCount(); ++f) EXPECT_TRUE(ds.FieldAt(f).IsNull()) << ds.FieldDefAt(f).name;
}

TEST_F(HelpersTest, EmptyTableAndSingleValues) {
    DataSet ds;
    OpenEmptyTable(ds, "categoria");
    // The row-state flag field comes first, then the table's two columns: 1 + 2 = 3.
    ASSERT_EQ(ds.FieldCount(), 3u);
    EXPECT_EQ(ds.FieldDefAt(0).name, "myflagoperacao");
    EXPECT_EQ(ds.FieldDefAt(1).name, "categoria_id");
    EXPECT_TRUE(ds.IsEmpty());
    // The field name is matched regardless of case: "PARENT_ID" finds parent_id.
    EXPECT_EQ(QueryFieldValue("select parent_id from categoria where categoria_id = 'B'", "PARENT_ID"), "A");
    // No row gives an empty string, not an error; a field the query lacks does throw.
    EXPECT_EQ(QueryFieldValue("select parent_id from categoria where 1=0", "parent_id"), "");
    EXPECT_THROW(QueryFieldValue("select parent_id from categoria", "nada"), DataSetError);
}

// Decimals of up to four places load as exact fixed-point values, read by
// the loader's own digit reader: signs, scales from none to four, the
// largest a decimal(15,4) holds.
TEST_F(HelpersTest, DecimalsLoadAsExactFixedPoint) {
    // raw is always the value × 10000, whatever the column's scale: 5.5 from decimal(10,2) gives
    // 55000, -7 from decimal(12,0) gives -70000.
    struct Case { const char* literal; const char* type; int64_t raw; } cases[] = {
        {"0", "decimal(15,4)", 0},
        {"-0.0001", "decimal(15,4)", -1},
        {"1234.56", "decimal(15,4)", 12345600},
        {"-99999999999.9999", "decimal(15,4)", -999999999999999},
        {"99999999999.9999", "decimal(15,4)", 999999999999999},
        {"5.5", "decimal(10,2)", 55000},
        {"-7", "decimal(12,0)", -70000},
        {"0.125", "decimal(8,3)", 1250},
        {"123456789012", "decimal(14,0)", 1234567890120000},
    };
    auto c = NewDatabaseConnection();
    for (const Case& k : cases) {
        DataSet ds;
        OpenQuery(ds, std::string("select cast('") + k.literal + "' as " + k.type + ") v", c.get());
        EXPECT_EQ(ds["v"].AsMoney(), Money::FromRaw(k.raw)) << k.literal << " " << k.type;
    }
}

TEST_F(HelpersTest, ChildIdsDepthFirstAndLoopSafe) {
    // Depth first: A, then B's whole subtree B, C, E, and only then D. In ciclo, X's child is Y,
    // Y's is Z and Z's is X again; the walk stops at the X it already met.
    EXPECT_EQ(ChildIds("categoria", "A"), "('A','B','C','E','D')");
    EXPECT_EQ(ChildIds("categoria", "E"), "('E')");
    EXPECT_EQ(ChildIds("ciclo", "X"), "('X','Y','Z')");
}

TEST_F(HelpersTest, UserPermissions) {
    auto c = NewDatabaseConnection();
    const struct { const char* user; const char* component; bool allowed; } cases[] = {
        {"chefe", "nao_listado", true},   // privileged
        {"caixa", "actAcessar", true},    // through the profile
        {"caixa", "actOutro", false},     // no permission row
        {"sozinho", "actAcessar", false}, // flag 0
        {"caixa", "nao_listado", false},  // component not listed
    };
    // The cases cover the privileged flag, a grant through the user's profile, a component with no
    // permission row, a row whose flag is 0 and a component missing from permissaosistema.
    for (auto& k : cases) EXPECT_EQ(UserHasPermission(k.user, 4002, k.component, c.get()), k.allowed) << k.user << k.component;
}

TEST_F(HelpersTest, MetadataCacheFileIsUsedWhileItExists) {
    env_->Db().Execute("create table cadastro (cadastro_id varchar(36) primary key, nome varchar(20))");
    auto c = NewDatabaseConnection();
    DataSet meta;
    LoadTableMetadata("cadastro", meta, c.get());
    ASSERT_EQ(meta.RecordCount(), 2u);
    // Loading writes the cache file under mapeamento in the environment's folder.
    ASSERT_TRUE(std::filesystem::exists(env_->Folder() + "mapeamento/cadastro.xml"));
    meta.First();
    EXPECT_EQ(meta["Field"].AsString(), "cadastro_id");
    EXPECT_EQ(meta["Key"].AsString(), "PRI");

    // The table changes, but the cache file still exists, so the next load must return the old two
    // columns.
    env_->Db().Execute("alter table cadastro add column extra int");
    DataSet cached;
    LoadTableMetadata("cadastro", cached, c.get());
    EXPECT_EQ(cached.RecordCount(), 2u);
    EXPECT_EQ(cached.Fields().size(), meta.Fields().size());
    cached.First();
    EXPECT_EQ(cached["Key"].AsString(), "PRI");
    // A NULL Default survives the round trip through the file.
    EXPECT_TRUE(cached["Default"].IsNull());

    // Without the file the metadata is read from the server again and shows the new third column.
    std::filesystem::remove(env_->Folder() + "mapeamento/cadastro.xml");
    DataSet fresh;
    LoadTableMetadata("cadastro", fresh, c.get());
    EXPECT_EQ(fresh.RecordCount(), 3u);
}

TEST_F(HelpersTest, HtmlPageEscapesNamesAndValues) {
    DataSet ds;
    ds.AddField("<b>nome</b>", FieldKind::kText, 40);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldAt(0).SetString("<script>alert('x')</script> & \"y\"");
    ds.Post();
    std::string page = DataSetToHtmlPage(ds, "Zelto - Últimas Cargas", "<h3>rodapé</h3>");
    EXPECT_NE(page.find("<th>&lt;b&gt;nome&lt;/b&gt;</th>"), std::string::npos);
    // Names and values both escape <, >, &, double quotes and single quotes.
    EXPECT_NE(page.find("<td>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;y&quot;</td>"), std::string::npos);
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("<h1>Zelto - Últimas Cargas</h1> <br /> "), std::string::npos);
    EXPECT_NE(page.find("<div class=\"table-responsive\"><h3>rodapé</h3></div>"), std::string::npos);
    EXPECT_NE(page.find("<tbody><tr><td>"), std::string::npos);
    // Building the page walks the dataset to its end and leaves it there.
    EXPECT_TRUE(ds.Eof());
}

TEST_F(HelpersTest, CopyMatchingFieldsCopiesNullsToo) {
    DataSet a, b;
    a.AddField("id", FieldKind::kInt32);
    a.AddField("nome", FieldKind::kText, 10);
    a.AddField("so_a", FieldKind::kText, 10);
    a.CreateDataSet();
    a.Append();
    a["id"].SetInt(5);
    a["so_a"].SetString("x");
    a.Post();
    b.AddField("NOME", FieldKind::kText, 10);
    b.AddField("id", FieldKind::kText, 10);
    b.CreateDataSet();
    b.Append();
    b["nome"].SetString("antes");
    b.Post();
    // Fields match by name regardless of case (NOME and nome), so_a has no match and is left out,
    // and the text id takes the integer 5 as "5".
    CopyMatchingFields(a, b);
    // Copying appends a row after "antes"; the current row is the new one, where the NULL nome
    // from a was copied too.
    EXPECT_EQ(b.RecordCount(), 2u);
    EXPECT_EQ(b["id"].AsString(), "5");
    EXPECT_TRUE(b["nome"].IsNull());
}

TEST_F(HelpersTest, LoadTextFileEndsEveryLineWithCrLf) {
    // LF and bare CR both become CRLF, and a last line without an end gets one; the UTF-8
    // signature is dropped, and UTF-16 little-endian and unmarked Windows-1252 input give the same
    // text; an empty file stays empty.
    const struct { std::string bytes; std::string text; } cases[] = {
        {"um\ndois", "um\r\ndois\r\n"},
        {"\xEF\xBB\xBF" "a\xC3\xA7\r\nb\r\n", "aç\r\nb\r\n"},
        {"a\xE7" "\rb", "aç\r\nb\r\n"},  // Windows-1252 without a signature
        {std::string("\xFF\xFE" "a\0\xE7\0", 6), "aç\r\n"},
        {"", ""},
    };
    for (auto& c : cases) {
        std::string path = env_->Folder() + "texto.txt";
        // Written in binary so the bytes land unchanged; trunc lets every case reuse the one path.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(LoadTextFile(path), c.text);
    }
    EXPECT_THROW(LoadTextFile(env_->Folder() + "nao_existe.txt"), std::runtime_error);
}

TEST_F(HelpersTest, TraceFilesNeverHoldPasswords) {
    const char* argv[] = {"zelto", "-logsql"};
    // -logsql turns on tracing for statements run while it is set.
    SetCommandLine(2, argv);
    ExecuteSQL("update usuario set perfil_id = perfil_id where usuario_id = 'caixa'");
    // Marked secret, the statement must not reach the trace at all.
    ExecuteSQL("update usuario set perfil_id = 'oculto' where usuario_id = 'ninguem'", nullptr, SqlTrace::kSecret);
    DataSet ds;
    // Its selected literal must appear in the trace as '***'.
    OpenQuery(ds, "select 'segredo123' senha from usuario limit 1");
    const char* plain[] = {"zelto"};
    // Back to a plain command line, the next statement must not be traced.
    SetCommandLine(1, plain);
    ExecuteSQL("update usuario set perfil_id = perfil_id where usuario_id = 'sem_trace'");

    std::string all;
    for (auto& file : ListFiles(env_->Folder() + "sql", "/*.txt", true)) {
        std::ifstream in(file, std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Traced statements end in CRLF.
    EXPECT_NE(all.find("usuario_id = 'caixa'\r\n"), std::string::npos);
    EXPECT_EQ(all.find("oculto"), std::string::npos);
    EXPECT_EQ(all.find("segredo123"), std::string::npos);
    EXPECT_NE(all.find("select '***' senha"), std::string::npos);
    EXPECT_EQ(all.find("sem_trace"), std::string::npos);
    // The last part given to FromParts shows with at least two digits: 5 gives "05", 123 gives
    // "123".
    EXPECT_EQ(TraceFileName(DateTime::FromParts(2024, 3, 5, 14, 7, 9, 5)->Days()), "2024030514070905.txt");
    EXPECT_EQ(TraceFileName(DateTime::FromParts(2024, 3, 5, 14, 7, 9, 123)->Days()), "20240305140709123.txt");
}

}  // namespace
}  // namespace zelto
