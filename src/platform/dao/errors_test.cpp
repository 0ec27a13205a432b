// Jet's error numbers from real failures of commands, DDL and busy files.
#include "platform/dao/dao_test_util.h"

namespace dao {
namespace {

using testing::As;
using testing::ErrorOf;
using testing::RawSql;
using testing::TempFolder;

// The fixture builds ERROS.MDB with indexes stored under names such as "TABELA_CLI.NOME", which
// the engine sees as index NOME of TABELA_CLI. Each test gets a fresh shared Database on that
// file.
class ErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = tmp / "ERROS.MDB";
    RawSql(file,
           "CREATE TABLE TABELA_CLI (CODIGO LONG NOT NULL, NOME TEXT(40) COLLATE NOCASE, CIDADE TEXT(30));"
           "CREATE UNIQUE INDEX \"TABELA_CLI.PrimaryKey.primary\" ON TABELA_CLI (CODIGO);"
           "CREATE INDEX \"TABELA_CLI.NOME\" ON TABELA_CLI (NOME);"
           "INSERT INTO TABELA_CLI VALUES (1, 'Ana', 'Santos'), (2, 'Bruno', 'Campinas');");
    db = DBEngine::Instance().OpenDatabase(file);
  }
  // BusyFileGivesTheBusyNumbers lowers the lock delay. The engine singleton keeps options across
  // tests, so the delay is put back to 100 after every test.
  void TearDown() override { DBEngine::Instance().SetOption(dbLockDelay, 100); }

  // Another connection to the file, as another program of the suite would hold it.
  struct Holder {
    // A raw SQLite connection runs the given statements and keeps their locks until destruction,
    // which rolls back and closes. The results of these calls are not checked.
    explicit Holder(const std::string& file, const char* begin) {
      sqlite3_open(file.c_str(), &other);
      sqlite3_exec(other, begin, nullptr, nullptr, nullptr);
    }
    ~Holder() {
      sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other);
    }
    sqlite3* other = nullptr;
  };

  TempFolder tmp;
  std::string file;
  Database db;
};

// Each statement fails through Execute with dbFailOnError. The thrown number must also be the
// first entry of the engine's Errors collection.
TEST_F(ErrorsTest, DdlFailuresCarryJetsNumbers) {
  struct Case {
    const char* sql;
    long number;
  };
  const Case cases[] = {
      {"CREATE TABLE TABELA_CLI (X LONG)", 3010},
      {"DROP TABLE TABELA_NADA", 3376},
      {"ALTER TABLE TABELA_CLI ADD COLUMN NOME TEXT(10)", 3380},
      {"ALTER TABLE TABELA_CLI DROP COLUMN NADA", 3265},
      {"ALTER TABLE TABELA_NADA DROP COLUMN NADA", 3376},
      {"CREATE INDEX NOME ON TABELA_CLI (CIDADE)", 3375},
      {"CREATE INDEX PK2 ON TABELA_CLI (CIDADE) WITH PRIMARY", 3283},
      {"DROP INDEX NADA ON TABELA_CLI", 3372},
      {"SELECT * FROM TABELA_CLI", 3065},
      {"INSERT INTO TABELA_CLI (CODIGO, NOME) VALUES (1, 'Repetido')", 3022},
      {"INSERT INTO TABELA_NADA (A) VALUES (1)", 3078},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { db.Execute(c.sql, dbFailOnError); }), c.number) << c.sql;
    const Errors& errors = DBEngine::Instance().Errors();
    ASSERT_GE(errors.Count(), 1);
    EXPECT_EQ(errors[0].Number, c.number) << "the Errors collection holds the last failure";
  }
  // Nothing of the failed statements is left behind.
  Recordset rs = db.OpenRecordset("SELECT count(*) AS N FROM TABELA_CLI");
  // Two rows remain, so the duplicate INSERT was not applied.
  EXPECT_EQ(As<int32_t>(rs("N")), 2);
  // Three fields remain, so the failed ADD COLUMN changed nothing.
  EXPECT_EQ(db.TableDefs()("TABELA_CLI").Fields().size(), 3u);
}

TEST_F(ErrorsTest, DdlThatWorksCountsAndTheSameQueueSecondTimeIsAlreadyThere) {
  // The schema maintenance runs one list of changes at every start.
  const char* changes[] = {
      "CREATE TABLE TABELA_COR (CODIGO LONG, DESCRICAO TEXT(30))",
      "ALTER TABLE TABELA_CLI ADD COLUMN EMAIL TEXT(80)",
      "CREATE UNIQUE INDEX DESCRICAO ON TABELA_COR (DESCRICAO)",
  };
  const long second[] = {3010, 3380, 3375};
  for (const char* sql : changes) EXPECT_EQ(ErrorOf([&] { db.Execute(sql, dbFailOnError); }), 0) << sql;
  // Run a second time, each change fails with the matching "already exists" number, which lets the
  // caller tell an applied change from a real failure.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ErrorOf([&] { db.Execute(changes[i], dbFailOnError); }), second[i]);
  db.Execute("UPDATE TABELA_CLI SET EMAIL = 'x@y' WHERE CODIGO >= 1", dbFailOnError);
  // RecordsAffected counts the two rows the UPDATE changed.
  EXPECT_EQ(db.RecordsAffected(), 2);
  EXPECT_TRUE(db.TableDefs()("TABELA_COR").Indexes("DESCRICAO").Unique());
}

TEST_F(ErrorsTest, MissingTablesAndFieldsInQueries) {
  try {
    db.OpenRecordset("SELECT * FROM TABELA_NADA");
    ADD_FAILURE();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 3078);
    EXPECT_NE(e.Description().find("'TABELA_NADA'"), std::string::npos) << e.Description();
  }
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("TABELA_NADA"); }), 3078);
  // An unknown field name gives 3265 and an unknown TableDef 3265 too. Opening SQL text as
  // dbOpenTable gives 3219.
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("TABELA_CLI").Fields("EMAIL"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db.TableDefs()("TABELA_NADA"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { db.OpenRecordset("SELECT * FROM TABELA_CLI", dbOpenTable); }), 3219);
}

TEST_F(ErrorsTest, BusyFileGivesTheBusyNumbers) {
  DBEngine::Instance().SetOption(dbLockDelay, 5);  // 10 x 5 ms before giving up
  Database slow = DBEngine::Instance().OpenDatabase(file);
  Recordset rs = db.OpenRecordset("TABELA_CLI", dbOpenTable);
  rs.Edit();
  rs.Fields("CIDADE") = vb::Variant("Santos - SP");
  {
    // BEGIN IMMEDIATE plus an UPDATE leaves this connection holding the write lock. Every write
    // below then stays busy, and each write activity reports its own busy number.
    Holder writer(file, "BEGIN IMMEDIATE; UPDATE TABELA_CLI SET CIDADE = CIDADE;");
    EXPECT_EQ(ErrorOf([&] { db.Execute("UPDATE TABELA_CLI SET CIDADE = 'X'", dbFailOnError); }), 3218);
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3260);
    EXPECT_EQ(ErrorOf([&] { db.Execute("CREATE TABLE TABELA_NOVA (A LONG)", dbFailOnError); }), 3262);
  }
  // Once the Holder has rolled back and closed, the edit that was still pending is saved.
  rs.Update();  // free again: the pending change is still there
  EXPECT_EQ(As<std::string>(rs("CIDADE")), "Santos - SP");
  {
    // An exclusive transaction also blocks readers, so a read through the second Database gives
    // 3187.
    Holder exclusive(file, "BEGIN EXCLUSIVE;");
    EXPECT_EQ(ErrorOf([&] { slow.OpenRecordset("SELECT NOME FROM TABELA_CLI WHERE CODIGO = 2"); }), 3187);
  }
}

TEST_F(ErrorsTest, ATableInUseByAnOpenRecordsetCannotBeDropped) {
  Recordset reading = db.OpenRecordset("SELECT * FROM TABELA_CLI", dbOpenSnapshot);
  // An open snapshot recordset keeps the table in use (3211). Once it is closed, the drop
  // succeeds.
  EXPECT_EQ(ErrorOf([&] { db.Execute("DROP TABLE TABELA_CLI", dbFailOnError); }), 3211);
  reading.Close();
  EXPECT_EQ(ErrorOf([&] { db.Execute("DROP TABLE TABELA_CLI", dbFailOnError); }), 0);
}

// Definitions kept by the caller while another program changed the table.
TEST_F(ErrorsTest, DefinitionsOfObjectsThatWentAway) {
  TableDef td = db.TableDefs()("TABELA_CLI");
  FieldDef city = td.Fields("CIDADE");
  db.Execute("ALTER TABLE TABELA_CLI DROP COLUMN CIDADE", dbFailOnError);
  try {
    // A FieldDef kept after its column was dropped gives 3381, naming both the field and its
    // table.
    city.SetName("MUNICIPIO");
    ADD_FAILURE();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 3381);
    EXPECT_EQ(e.Description(), "Não existe campo 'CIDADE' na tabela 'TABELA_CLI'.");
  }
  db.Execute("DROP TABLE TABELA_CLI", dbFailOnError);
  // A TableDef kept after its table was dropped gives 3371 when a field is appended.
  EXPECT_EQ(ErrorOf([&] { td.AppendField(td.CreateField("EMAIL", dbText, 80)); }), 3371);
}

TEST_F(ErrorsTest, DescriptionsAreJetsPortugueseTexts) {
  // These call the templates directly with fixed arguments, without any SQLite failure involved.
  EXPECT_EQ(JetDescription(3024, {"/dados/QUELT.MDB"}), "Não foi possível encontrar o arquivo '/dados/QUELT.MDB'.");
  EXPECT_EQ(JetDescription(3343, {"/x.mdb"}), "Formato de banco de dados '/x.mdb' não reconhecido.");
  EXPECT_EQ(JetDescription(3372, {"IX", "T"}), "Não existe índice 'IX' na tabela 'T'.");
  std::string exclusive = JetDescription(3356, {"CAIXA1", "Admin"});
  EXPECT_EQ(exclusive.find("Você tentou abrir um banco de dados que já está aberto exclusivamente"), 0u);
  EXPECT_NE(exclusive.find("pelo usuário 'Admin' na máquina 'CAIXA1'"), std::string::npos);
  EXPECT_EQ(JetDescription(3031), "Senha inválida.");
}

}  // namespace
}  // namespace dao
