// Jet's catalogue in the file: linked tables, saved queries, table and index
// definitions made and changed through DAO.
#include "platform/dao/dao_test_util.h"

namespace dao {
namespace {

using testing::As;
using testing::ErrorOf;
using testing::RawSql;
using testing::TempFolder;

// Each test gets its own temporary folder and a FRONT.MDB made with plain SQL, holding only the
// table LOCAL and no catalogue table, so the first catalogue write creates it.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = tmp / "FRONT.MDB";
    RawSql(file, "CREATE TABLE LOCAL (A LONG);");
  }
  // Each call opens a new Database; tests close one in an inner block and open another to check
  // what reached the file.
  Database Open() { return DBEngine::Instance().OpenDatabase(file); }
  TempFolder tmp;
  std::string file;
};

// Carries a PWD part; the test expects Connect back exactly as given.
const char* kLink = "ODBC;DRIVER=SQL Server;SERVER=SRV01;UID=sa;PWD=segredo;DATABASE=LOJA";

// The inner block closes the first Database, so everything after it is read back from the file.
TEST_F(CatalogueTest, LinkedTablesRoundTripAndAreNotOpenableYet) {
  {
    Database db = Open();
    TableDef td = db.CreateTableDef("TABELA_CONFIG", dbAttachSavePWD, "dbo.TABELA_CONFIG", kLink);
    db.TableDefs().Append(td);
    EXPECT_EQ(ErrorOf([&] {
                // A name differing only in case is refused like the same name.
                TableDef again = db.CreateTableDef("tabela_config", 0, "X", kLink);
                db.TableDefs().Append(again);
              }),
              3010);
    // The clash is also with a real table, not only with another link.
    TableDef local = db.CreateTableDef("LOCAL", 0, "LOCAL", ";DATABASE=/x.mdb");
    EXPECT_EQ(ErrorOf([&] { db.TableDefs().Append(local); }), 3010) << "a local table has the name";
  }
  Database db = Open();
  TableDef td = db.TableDefs()("tabela_config");
  EXPECT_EQ(td.Name(), "TABELA_CONFIG");
  EXPECT_EQ(td.Connect(), kLink);
  EXPECT_EQ(td.SourceTableName(), "dbo.TABELA_CONFIG");
  // The ODBC connect adds dbAttachedODBC to the flag passed at creation.
  EXPECT_EQ(td.Attributes(), dbAttachSavePWD | dbAttachedODBC);
  EXPECT_TRUE(td.IsLinked());
  // The catalogue's own table MSysQ_LinkedTables, created by the first Append, is counted among
  // the TableDefs.
  EXPECT_EQ(db.TableDefs().Count(), 3) << "LOCAL, the link, and the catalogue's own table";

  // ODBC links are catalogued but not reachable yet: a clear failure, not a wrong answer.
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("TABELA_CONFIG"); }), 3151);
  // Refreshing the link and reading its fields fail the same way as opening it.
  EXPECT_EQ(ErrorOf([&] { td.RefreshLink(); }), 3151);
  EXPECT_EQ(ErrorOf([&] { td.Fields(); }), 3151);

  // SetConnect is written at once: a new lookup sees the changed text.
  td.SetConnect("ODBC;SERVER=SRV02");
  EXPECT_EQ(db.TableDefs()("TABELA_CONFIG").Connect(), "ODBC;SERVER=SRV02");
  // Deletion finds the entry by a name in a different case.
  db.TableDefs().Delete("Tabela_Config");
  EXPECT_FALSE(db.TableDefs().Contains("TABELA_CONFIG"));
  // Once deleted, both a second delete and a lookup report 3265.
  EXPECT_EQ(ErrorOf([&] { db.TableDefs().Delete("TABELA_CONFIG"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db.TableDefs()("TABELA_CONFIG"); }), 3265);
}

// Append does not check the other file; RefreshLink does, passing when file and table exist, 3011
// when the table is missing from the file and 3024 when the file is missing. A ";DATABASE="
// connect gets dbAttachedTable.
TEST_F(CatalogueTest, LinkToAnotherDatabaseFileIsCheckedByRefreshLink) {
  std::string other = tmp / "DADOS.MDB";
  RawSql(other, "CREATE TABLE CLIENTES (C LONG);");
  Database db = Open();
  TableDef good = db.CreateTableDef("CLIENTES", 0, "CLIENTES", ";DATABASE=" + other);
  db.TableDefs().Append(good);
  EXPECT_EQ(good.Attributes(), dbAttachedTable);
  good.RefreshLink();
  TableDef noTable = db.CreateTableDef("FORN", 0, "FORNECEDORES", ";DATABASE=" + other);
  db.TableDefs().Append(noTable);
  EXPECT_EQ(ErrorOf([&] { noTable.RefreshLink(); }), 3011);
  TableDef noFile = db.CreateTableDef("SUMIU", 0, "X", ";DATABASE=" + (tmp / "SUMIU.MDB"));
  db.TableDefs().Append(noFile);
  EXPECT_EQ(ErrorOf([&] { noFile.RefreshLink(); }), 3024);
}

TEST_F(CatalogueTest, SavedQueriesRoundTripWithTheirProperties) {
  {
    Database db = Open();
    // A named QueryDef is saved as soon as it is created, with no Append: both named definitions
    // are found after reopening, and later setters are written through.
    QueryDef q = db.CreateQueryDef("ImprimeOrcamentoConsultaPadrao", "SELECT VERSAO FROM TABELA_CONFIG");
    q.SetConnect(kLink);
    q.SetReturnsRecords(true);
    q.SetODBCTimeout(270);
    q.SetSQL("SELECT * FROM TABELA_NOTA1 WHERE LINK = 5");
    // A name already used in another case is refused with 3012.
    EXPECT_EQ(ErrorOf([&] { db.CreateQueryDef("imprimeorcamentoconsultapadrao", "SELECT 1"); }), 3012);
    db.CreateQueryDef("Locais", "SELECT A FROM LOCAL ORDER BY A");
    // A blank name makes a temporary definition, so the count after reopening is 2.
    QueryDef temp = db.CreateQueryDef("", "SELECT 2");  // never saved
  }
  Database db = Open();
  EXPECT_EQ(db.QueryDefs().Count(), 2);
  QueryDef q = db.QueryDefs()("IMPRIMEORCAMENTOCONSULTAPADRAO");
  // The lookup was in capitals but Name keeps the case it was saved with.
  EXPECT_EQ(q.Name(), "ImprimeOrcamentoConsultaPadrao");
  EXPECT_EQ(q.SQL(), "SELECT * FROM TABELA_NOTA1 WHERE LINK = 5");
  EXPECT_EQ(q.Connect(), kLink);
  EXPECT_EQ(q.ODBCTimeout(), 270);
  EXPECT_TRUE(q.ReturnsRecords());
  // The non-blank Connect makes it a pass-through query, refused both through the QueryDef and by
  // name.
  EXPECT_EQ(ErrorOf([&] { q.OpenRecordset(dbOpenSnapshot); }), 3151) << "pass-through waits for ODBC";
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("ImprimeOrcamentoConsultaPadrao"); }), 3151);

  // A row written through a separate raw connection after db was opened is seen by the saved
  // query.
  RawSql(file, "INSERT INTO LOCAL VALUES (7);");
  Recordset rs = db.OpenRecordset("Locais", dbOpenSnapshot);
  EXPECT_EQ(As<int32_t>(rs("A")), 7);
  EXPECT_EQ(rs.Name(), "Locais");
  rs.Close();

  // Delete takes the name in any case; after Refresh the definition is gone and further delete or
  // lookup reports 3265.
  db.QueryDefs().Delete("locais");
  db.QueryDefs().Refresh();
  EXPECT_FALSE(db.QueryDefs().Contains("Locais"));
  EXPECT_EQ(ErrorOf([&] { db.QueryDefs().Delete("Locais"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db.QueryDefs()("Locais"); }), 3265);
}

// A table built wholly through DAO, with a counter, a required text, a currency default, a boolean
// and two indexes, is created by Append and read back with the same properties.
TEST_F(CatalogueTest, TableDefinitionsMadeThroughDao) {
  Database db = Open();
  TableDef td = db.CreateTableDef("TABELA_COR");
  FieldDef id = td.CreateField("CODIGO", dbLong);
  id.SetAttributes(dbAutoIncrField);
  td.AppendField(id);
  FieldDef name = td.CreateField("DESCRICAO", dbText, 40);
  name.SetRequired(true);
  td.AppendField(name);
  FieldDef price = td.CreateField("VALOR", dbCurrency);
  price.SetDefaultValue("0");
  td.AppendField(price);
  td.AppendField(td.CreateField("ATIVO", dbBoolean));
  // A second field named like an existing one, case aside, is refused with 3191.
  EXPECT_EQ(ErrorOf([&] { td.AppendField(td.CreateField("descricao", dbMemo)); }), 3191);
  Index pk = td.CreateIndex("PrimaryKey");
  pk.SetPrimary(true);
  pk.AppendField("CODIGO");
  td.AppendIndex(pk);
  Index byName = td.CreateIndex("DESCRICAO");
  byName.SetUnique(true);
  byName.SetIgnoreNulls(true);
  byName.AppendField("DESCRICAO");
  td.AppendIndex(byName);
  db.TableDefs().Append(td);
  // Appending the same TableDef again is refused with 3367.
  EXPECT_EQ(ErrorOf([&] { db.TableDefs().Append(td); }), 3367);

  TableDef read = db.TableDefs()("TABELA_COR");
  std::vector<FieldDef> fields = read.Fields();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].Type(), dbLong);
  EXPECT_TRUE(fields[0].Attributes() & dbAutoIncrField);
  EXPECT_EQ(fields[1].Type(), dbText);
  EXPECT_EQ(fields[1].Size(), 40);
  EXPECT_TRUE(fields[1].Required());
  EXPECT_EQ(fields[2].Type(), dbCurrency);
  EXPECT_EQ(fields[2].DefaultValue(), "0");
  EXPECT_EQ(fields[3].Type(), dbBoolean);

  Index p = read.Indexes("primarykey");
  EXPECT_TRUE(p.Primary());
  // A primary index also reports Unique.
  EXPECT_TRUE(p.Unique());
  EXPECT_EQ(p.Fields(), std::vector<std::string>{"CODIGO"});
  Index u = read.Indexes("DESCRICAO");
  EXPECT_FALSE(u.Primary());
  EXPECT_TRUE(u.Unique());
  EXPECT_TRUE(u.IgnoreNulls());
  EXPECT_EQ(ErrorOf([&] { read.Indexes("NADA"); }), 3265);

  // The counter numbers new rows, text compares without case, the default applies.
  db.Execute("INSERT INTO TABELA_COR (DESCRICAO) VALUES ('Azul')", dbFailOnError);
  db.Execute("INSERT INTO TABELA_COR (DESCRICAO) VALUES ('Verde')", dbFailOnError);
  Recordset rs = db.OpenRecordset("SELECT CODIGO, VALOR FROM TABELA_COR WHERE DESCRICAO = 'VERDE'");
  // The counter numbered the second insert 2, and 'VERDE' matched 'Verde'.
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 2);
  // The default "0" filled VALOR, read as a Currency scaled to 0.
  EXPECT_EQ(As<vb::Currency>(rs("VALOR")).Scaled(), 0);
  rs.Close();
  // 'azul' collides with 'Azul' in the unique index because text compares without case.
  EXPECT_EQ(ErrorOf([&] { db.Execute("INSERT INTO TABELA_COR (DESCRICAO) VALUES ('azul')", dbFailOnError); }), 3022);
}

// A table made by raw SQL while db is open is still found by TableDefs; its indexes, named
// "TABELA_UF.PrimaryKey.primary" and "TABELA_UF.NOME" in SQLite, are read back as DAO indexes
// PrimaryKey (primary) and NOME.
TEST_F(CatalogueTest, ChangingAnAppendedTableThroughDao) {
  Database db = Open();
  RawSql(file,
         "CREATE TABLE TABELA_UF (UF TEXT(2) COLLATE NOCASE NOT NULL, ALIQ DOUBLE, NOME TEXT(30));"
         "CREATE UNIQUE INDEX \"TABELA_UF.PrimaryKey.primary\" ON TABELA_UF (UF);"
         "CREATE INDEX \"TABELA_UF.NOME\" ON TABELA_UF (NOME);"
         "INSERT INTO TABELA_UF VALUES ('SP', 18, 'São Paulo');");
  TableDef td = db.TableDefs()("TABELA_UF");

  Index extra = td.CreateIndex("Aliquota");
  extra.AppendField("ALIQ");
  td.AppendIndex(extra);
  EXPECT_TRUE(td.Indexes("ALIQUOTA").Fields() == std::vector<std::string>{"ALIQ"});
  // The same index appended twice is refused with 3284, a second primary index with 3283, and
  // renaming onto an existing index name with 3284.
  EXPECT_EQ(ErrorOf([&] { td.AppendIndex(extra); }), 3284);
  Index second = td.CreateIndex("OutraChave");
  second.SetPrimary(true);
  second.AppendField("NOME");
  EXPECT_EQ(ErrorOf([&] { td.AppendIndex(second); }), 3283);
  Index renamed = td.Indexes("NOME");
  EXPECT_EQ(ErrorOf([&] { renamed.SetName("Aliquota"); }), 3284);
  renamed.SetName("PorNome");
  EXPECT_EQ(ErrorOf([&] { td.Indexes("NOME"); }), 3265);
  EXPECT_EQ(td.Indexes("PorNome").Fields(), std::vector<std::string>{"NOME"});
  td.DeleteIndex("PorNome");
  EXPECT_EQ(ErrorOf([&] { td.DeleteIndex("PorNome"); }), 3265);

  td.AppendField(td.CreateField("FCP", dbDouble));
  FieldDef fcp = td.Fields("FCP");
  // Renaming a field onto an existing field's name is refused with 3191; after a rename the old
  // name reports 3265.
  EXPECT_EQ(ErrorOf([&] { fcp.SetName("ALIQ"); }), 3191);
  fcp.SetName("ALIQ_FCP");
  EXPECT_EQ(ErrorOf([&] { td.Fields("FCP"); }), 3265);
  td.DeleteField("ALIQ_FCP");
  EXPECT_EQ(ErrorOf([&] { td.DeleteField("ALIQ_FCP"); }), 3265);

  // A new default value: existing rows keep theirs, text keeps comparing without case.
  FieldDef nome = td.Fields("NOME");
  // A text default is given with its quotes; the row inserted below reads it back without them.
  nome.SetDefaultValue("\"Não informado\"");
  td.Fields("ALIQ").SetDefaultValue("17");
  EXPECT_EQ(td.Fields("ALIQ").DefaultValue(), "17");
  // Only UF is given, so ALIQ and NOME take the new defaults, and 'rj' finds 'RJ'.
  db.Execute("INSERT INTO TABELA_UF (UF) VALUES ('RJ')", dbFailOnError);
  Recordset uf = db.OpenRecordset("SELECT UF, ALIQ, NOME FROM TABELA_UF WHERE UF = 'rj'");
  EXPECT_EQ(As<double>(uf("ALIQ")), 17.0);
  EXPECT_EQ(As<std::string>(uf("NOME")), "Não informado");
  uf.Close();
  EXPECT_TRUE(td.Indexes("PrimaryKey").Primary()) << "the rebuilt table keeps its indexes";

  // Renaming the table keeps its indexes, under the new name.
  td.SetName("TABELA_ESTADOS");
  EXPECT_FALSE(db.TableDefs().Contains("TABELA_UF"));
  TableDef moved = db.TableDefs()("TABELA_ESTADOS");
  EXPECT_TRUE(moved.Indexes("PrimaryKey").Primary());
  // Renaming onto an existing table name is refused with 3010.
  EXPECT_EQ(ErrorOf([&] { moved.SetName("LOCAL"); }), 3010);
  Recordset rs = db.OpenRecordset("TABELA_ESTADOS", dbOpenTable);
  rs.SetIndex("PrimaryKey");
  // The lowercase key finds 'SP' because the UF column compares without case.
  rs.Seek("=", {vb::Variant("sp")});
  EXPECT_FALSE(rs.NoMatch());
  EXPECT_EQ(As<std::string>(rs("NOME")), "São Paulo");
}

// "[MS Access;DATABASE=...;pwd=...]." names a table of another file, checked like an open.
TEST_F(CatalogueTest, TablesOfAnotherFileByTheExternalPrefix) {
  std::string pdo = tmp / "PDO.MDB";
  {
    // The other file is created with a password, so the prefix must carry the right one.
    Database other = DBEngine::Instance().CreateDatabase(pdo, ";pwd=pdo123");
    other.Execute("CREATE TABLE TABELA_PDO (LINK LONG, OBS TEXT(50))", dbFailOnError);
    other.Execute("INSERT INTO TABELA_PDO (LINK, OBS) VALUES (5, 'entregar à tarde')", dbFailOnError);
  }
  RawSql(file, "INSERT INTO LOCAL VALUES (5), (6);");
  Database db = Open();
  std::string prefix = "[MS Access;DATABASE=" + pdo + ";pwd=";
  // A wrong password in the prefix reports 3031 and a missing file 3024, as opening those files
  // would.
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("SELECT * FROM " + prefix + "errada].TABELA_PDO"); }), 3031);
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("SELECT * FROM [MS Access;DATABASE=" + (tmp / "NADA.MDB") + ";pwd=x].T"); }),
            3024);
  Recordset rs = db.OpenRecordset("SELECT L.A, P.OBS FROM LOCAL AS L INNER JOIN " + prefix +
                                  "pdo123].TABELA_PDO AS P ON L.A = P.LINK");
  EXPECT_EQ(As<std::string>(rs("OBS")), "entregar à tarde");
  rs.Close();
  // The prefix also names an insert target; only the row with A = 6 is selected, so one record is
  // affected.
  db.Execute("INSERT INTO " + prefix + "pdo123].TABELA_PDO (LINK, OBS) SELECT A, 'nova' FROM LOCAL WHERE A = 6",
             dbFailOnError);
  EXPECT_EQ(db.RecordsAffected(), 1);
  db.Close();
  // The other file is reopened directly with its password to see that the row landed there.
  Database other = DBEngine::Instance().OpenDatabase(pdo, false, false, ";pwd=pdo123");
  Recordset check = other.OpenRecordset("SELECT OBS FROM TABELA_PDO WHERE LINK = 6");
  EXPECT_EQ(As<std::string>(check("OBS")), "nova");
}

// Creating a query makes MSysQ_Queries, which is listed with dbSystemObject; no table starting
// with "sqlite_" is ever listed, and a plain table has attributes 0.
TEST_F(CatalogueTest, SystemTablesAreListedAsSuch) {
  Database db = Open();
  db.CreateQueryDef("Q", "SELECT A FROM LOCAL");
  bool sawCatalogue = false;
  for (const TableDef& t : db.TableDefs().Items()) {
    if (t.Name() == "MSysQ_Queries") {
      sawCatalogue = true;
      EXPECT_EQ(t.Attributes(), dbSystemObject);
    }
    EXPECT_NE(t.Name().substr(0, 7), "sqlite_");
  }
  EXPECT_TRUE(sawCatalogue);
  EXPECT_EQ(db.TableDefs()("LOCAL").Attributes(), 0);
}

}  // namespace
}  // namespace dao
