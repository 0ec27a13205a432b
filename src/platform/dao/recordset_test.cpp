// Record sets: walking, counting, field types, seeking and editing.
#include <cmath>
#include <optional>

#include "platform/dao/dao_test_util.h"
#include "platform/dao/jet_sql.h"

namespace dao {
namespace {

using testing::As;
using testing::ErrorOf;
using testing::RawSql;
using testing::TempFolder;

// Each test gets a fresh file with one table of 1000 rows: CODIGO 10 to 10000 in steps of 10, NOME
// "Produto 0001" onward, PRECO i * 1.25, ATIVO alternating, a unique index on CODIGO and an index
// on NOME, CODIGO.
class RecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = tmp / "LOJA.MDB";
    // NOME is declared NOCASE, which the case-blind Seek and the NOME query plan below rely on.
    RawSql(file,
           "CREATE TABLE TABELA_PRO (CODIGO LONG NOT NULL, NOME TEXT(30) COLLATE NOCASE, PRECO CURRENCY, "
           "  ATIVO YESNO, CADASTRO DATETIME);"
           "CREATE UNIQUE INDEX \"TABELA_PRO.PrimaryKey.primary\" ON TABELA_PRO (CODIGO);"
           "CREATE INDEX \"TABELA_PRO.NOME\" ON TABELA_PRO (NOME, CODIGO);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
           "INSERT INTO TABELA_PRO SELECT i * 10, printf('Produto %04d', i), i * 1.25, i % 2, 45000 + i FROM n;");
    db = DBEngine::Instance().OpenDatabase(file);
  }
  TempFolder tmp;
  std::string file;
  Database db;
};

// A snapshot streams: its count is 1 at open and 1000 only after the walk reaches EOF, after which
// a move or a read raises 3021.
TEST_F(RecordsetTest, ForwardWalkVisitsEveryRowAndCountsAsDaoDoes) {
  Recordset rs = db.OpenRecordset("SELECT CODIGO, NOME FROM TABELA_PRO ORDER BY CODIGO", dbOpenSnapshot);
  EXPECT_TRUE(!rs.Eof() && !rs.Bof());
  EXPECT_EQ(rs.RecordCount(), 1) << "a fresh dynaset or snapshot counts what it has visited";
  long n = 0;
  int32_t last = 0;
  while (!rs.Eof()) {
    // The field name is looked up without regard to case.
    int32_t code = As<int32_t>(rs("codigo"));
    EXPECT_GT(code, last);
    last = code;
    ++n;
    rs.MoveNext();
  }
  EXPECT_EQ(n, 1000);
  EXPECT_EQ(rs.RecordCount(), 1000);
  EXPECT_EQ(ErrorOf([&] { rs.MoveNext(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs("NOME"); }), 3021);
}

// MoveLast reads all five rows, so the count is exact and backward moves work. A move before the
// first row reaches BOF, and a second one raises 3021.
TEST_F(RecordsetTest, MoveLastThenBackwardsAndMoveFirst) {
  Recordset rs = db.OpenRecordset("SELECT CODIGO FROM TABELA_PRO WHERE CODIGO <= 50 ORDER BY CODIGO");
  rs.MoveLast();
  EXPECT_EQ(rs.RecordCount(), 5);
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 50);
  rs.MovePrevious();
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 40);
  rs.MoveFirst();
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 10);
  rs.MovePrevious();
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(ErrorOf([&] { rs.MovePrevious(); }), 3021);
  // From BOF, MoveNext returns to the first row.
  rs.MoveNext();
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 10);
}

// An empty result is at EOF and BOF at once and counts 0; MoveFirst and MoveLast both raise 3021.
TEST_F(RecordsetTest, EmptySetIsBothEofAndBof) {
  Recordset rs = db.OpenRecordset("SELECT * FROM TABELA_PRO WHERE CODIGO < 0");
  EXPECT_TRUE(rs.Eof());
  EXPECT_TRUE(rs.Bof());
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_EQ(ErrorOf([&] { rs.MoveFirst(); }), 3021);
  EXPECT_EQ(ErrorOf([&] { rs.MoveLast(); }), 3021);
}

// A plain table name opens a table set, whose count comes from count(*) rather than from a walk;
// index 5 is one past the five fields.
TEST_F(RecordsetTest, FieldsByNameIgnoreCaseAndMissingOnesAre3265) {
  Recordset rs = db.OpenRecordset("TABELA_PRO");
  EXPECT_EQ(rs.Type(), dbOpenTable);
  EXPECT_EQ(rs.Name(), "TABELA_PRO");
  EXPECT_EQ(rs.RecordCount(), 1000) << "a table record set knows its size";
  EXPECT_EQ(rs.Fields().Count(), 5);
  EXPECT_EQ(rs.Fields("nome").Name(), "NOME");
  EXPECT_EQ(As<std::string>(rs.Fields("NoMe").Value()), "Produto 0001");
  EXPECT_EQ(ErrorOf([&] { rs.Fields("DESCRICAO"); }), 3265);
  EXPECT_EQ(ErrorOf([&] { rs.Fields(long{5}); }), 3265);
}

// Each declared type maps to a DAO type and size. The second row, with only Y and DT set, shows
// Nulls and a negative date serial.
TEST_F(RecordsetTest, DeclaredTypesGiveDaoTypesAndValues) {
  RawSql(file,
         "CREATE TABLE TIPOS (B BYTE, I INTEGER, L LONG, S SINGLE, D DOUBLE, C CURRENCY, DT DATETIME, DA DATE,"
         "  T TEXT(20), T2 TEXT, M MEMO, Y YESNO, N INT, R REAL, BL BLOB, ID COUNTER, G GUID, X);"
         "INSERT INTO TIPOS VALUES (200, -300, 70000, 1.5, 2.25, 1234.56789, 45292.5, '2024-01-01 12:00:00',"
         "  'abc', 'def', 'longo', 5, 9, 0.5, x'0102', 7, '{00000000-0000-0000-0000-000000000001}', 'livre');"
         "INSERT INTO TIPOS (Y, DT) VALUES (0, '1899-12-29 06:00');");
  Recordset rs = db.OpenRecordset("SELECT * FROM TIPOS", dbOpenSnapshot);
  struct Case {
    const char* field;
    int type;
    long size;
  };
  // X has no declared type, so it is typed from its text value as dbText of size 255; ID COUNTER
  // reads as dbLong.
  const Case cases[] = {
      {"B", dbByte, 1},     {"I", dbInteger, 2}, {"L", dbLong, 4},   {"S", dbSingle, 4},     {"D", dbDouble, 8},
      {"C", dbCurrency, 8}, {"DT", dbDate, 8},   {"DA", dbDate, 8},  {"T", dbText, 20},      {"T2", dbText, 255},
      {"M", dbMemo, 0},     {"Y", dbBoolean, 1}, {"N", dbLong, 4},   {"R", dbDouble, 8},     {"BL", dbLongBinary, 0},
      {"ID", dbLong, 4},    {"G", dbGUID, 16},   {"X", dbText, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rs.Fields(c.field).Type(), c.type) << c.field;
    EXPECT_EQ(rs.Fields(c.field).Size(), c.size) << c.field;
  }
  EXPECT_EQ(As<uint8_t>(rs("B")), 200);
  EXPECT_EQ(As<int16_t>(rs("I")), -300);
  EXPECT_EQ(As<int32_t>(rs("L")), 70000);
  EXPECT_EQ(As<float>(rs("S")), 1.5f);
  EXPECT_EQ(As<double>(rs("D")), 2.25);
  // Currency keeps four decimals scaled by 10000, so 1234.56789 rounds to 12345679.
  EXPECT_EQ(As<vb::Currency>(rs("C")).Scaled(), 12345679) << "rounded to four decimals";
  EXPECT_EQ(As<vb::Date>(rs("DT")).serial, 45292.5);
  EXPECT_EQ(As<vb::Date>(rs("DA")).serial, 45292.5) << "ISO text reads as the same date";
  EXPECT_EQ(As<bool>(rs("Y")), true) << "any non-zero is True";
  EXPECT_EQ(As<std::string>(rs("BL")), std::string("\x01\x02"));
  EXPECT_EQ(As<std::string>(rs("X")), "livre");
  rs.MoveNext();
  EXPECT_EQ(As<bool>(rs("Y")), false);
  EXPECT_TRUE(rs("L").IsNull());
  EXPECT_TRUE(rs("T").IsNull());
  EXPECT_EQ(As<vb::Date>(rs("DT")).serial, -1.25) << "before day 0 the time is a positive fraction";
}

// Aggregates and expressions have no declared type, so they are typed from the first row's values.
TEST_F(RecordsetTest, ExpressionsAreTypedByTheirValues) {
  Recordset rs = db.OpenRecordset("SELECT count(*) AS N, avg(PRECO) AS P, 'x' & NOME AS T FROM TABELA_PRO");
  EXPECT_EQ(rs.Fields("N").Type(), dbLong);
  EXPECT_EQ(As<int32_t>(rs("N")), 1000);
  EXPECT_EQ(rs.Fields("P").Type(), dbDouble);
  EXPECT_EQ(rs.Fields("T").Type(), dbText);
}

// Codes run in steps of 10, so 505 finds nothing with = but gives 510 for >= and 500 for <=; < 10
// and > 10000 find nothing at the ends.
TEST_F(RecordsetTest, SeekFindsByIndexWithEveryComparison) {
  Recordset rs = db.OpenRecordset("TABELA_PRO", dbOpenTable);
  // A Seek before SetIndex raises 3019, and an unknown index name raises 3800.
  EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {vb::Variant(10)}); }), 3019);
  EXPECT_EQ(ErrorOf([&] { rs.SetIndex("NADA"); }), 3800);
  rs.SetIndex("PrimaryKey");
  EXPECT_EQ(rs.Index(), "PrimaryKey");
  struct Case {
    const char* op;
    vb::Variant key;
    bool match;
    int32_t found;
  };
  const Case cases[] = {
      {"=", vb::Variant(int32_t{500}), true, 500},  {"=", vb::Variant("500"), true, 500},
      {"=", vb::Variant(int32_t{505}), false, 0},   {">=", vb::Variant(int32_t{505}), true, 510},
      {">", vb::Variant(int32_t{500}), true, 510},  {"<", vb::Variant(int32_t{500}), true, 490},
      {"<=", vb::Variant(int32_t{505}), true, 500}, {"<", vb::Variant(int32_t{10}), false, 0},
      {">", vb::Variant(int32_t{10000}), false, 0},
  };
  for (const Case& c : cases) {
    rs.Seek(c.op, {c.key});
    EXPECT_EQ(rs.NoMatch(), !c.match) << c.op;
    if (c.match) {
      EXPECT_EQ(As<int32_t>(rs("CODIGO")), c.found) << c.op;
    }
  }
  // After a Seek the set goes on in index order.
  rs.Seek("=", {vb::Variant(int32_t{500})});
  // After a Seek the set goes on over all rows in index order around the found row: 500, then 510,
  // then two rows back to 490.
  rs.MoveNext();
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 510);
  rs.MovePrevious();
  rs.MovePrevious();
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 490);

  // Two-field index, text compared without case, a partial key.
  rs.SetIndex("nome");
  // The index is NOCASE, so upper-case text matches; a single key constrains only the leading NOME
  // column.
  rs.Seek("=", {vb::Variant("PRODUTO 0007"), vb::Variant(int32_t{70})});
  EXPECT_FALSE(rs.NoMatch());
  rs.Seek("=", {vb::Variant("produto 0008")});
  EXPECT_FALSE(rs.NoMatch());
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), 80);
  // Three keys on a two-column index raise 3001.
  EXPECT_EQ(ErrorOf([&] { rs.Seek("=", {vb::Variant("a"), vb::Variant(1), vb::Variant(2)}); }), 3001);

  Recordset dyn = db.OpenRecordset("SELECT * FROM TABELA_PRO", dbOpenDynaset);
  // Index and Seek are refused on a dynaset with 3251.
  EXPECT_EQ(ErrorOf([&] { dyn.SetIndex("PrimaryKey"); }), 3251);
  EXPECT_EQ(ErrorOf([&] { dyn.Seek("=", {vb::Variant(1)}); }), 3251);
}

TEST_F(RecordsetTest, SeekOnANullKey) {
  RawSql(file, "INSERT INTO TABELA_PRO (CODIGO, NOME) VALUES (-1, NULL);");
  Recordset rs = db.OpenRecordset("TABELA_PRO", dbOpenTable);
  rs.SetIndex("NOME");
  // A Null key is searched with IS NULL and finds the row inserted with a Null NOME.
  rs.Seek("=", {vb::Variant(vb::Null)});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_EQ(As<int32_t>(rs("CODIGO")), -1);
}

TEST_F(RecordsetTest, TableRecordsetAddsEditsAndDeletes) {
  Recordset rs = db.OpenRecordset("TABELA_PRO", dbOpenTable);
  // Setting a field or calling Update with no edit under way raises 3020.
  EXPECT_EQ(ErrorOf([&] { rs.Fields("NOME") = vb::Variant("x"); }), 3020);
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3020);

  rs.AddNew();
  EXPECT_EQ(rs.EditMode(), dbEditAdd);
  rs.Fields("CODIGO") = vb::Variant(int32_t{99999});
  rs.Fields("NOME") = vb::Variant("Café com açúcar");
  rs.Fields("PRECO") = vb::Variant(vb::Currency::FromScaled(123456));
  rs.Fields("ATIVO") = vb::Variant(true);
  rs.Fields("CADASTRO") = vb::Variant(vb::Date{45000.25});
  rs.Update();
  EXPECT_EQ(rs.EditMode(), dbEditNone);
  // The table set's count queries the table, so it includes the new row.
  EXPECT_EQ(rs.RecordCount(), 1001);

  rs.SetIndex("PrimaryKey");
  // The round trip checks that text with accents, scaled currency, a boolean and a date serial all
  // come back as saved.
  rs.Seek("=", {vb::Variant(int32_t{99999})});
  ASSERT_FALSE(rs.NoMatch());
  EXPECT_EQ(As<std::string>(rs("NOME")), "Café com açúcar");
  EXPECT_EQ(As<vb::Currency>(rs("PRECO")).Scaled(), 123456);
  EXPECT_EQ(As<bool>(rs("ATIVO")), true);
  EXPECT_EQ(As<vb::Date>(rs("CADASTRO")).serial, 45000.25);

  rs.Edit();
  rs.Fields("NOME") = vb::Variant("Chá");
  EXPECT_EQ(As<std::string>(rs("NOME")), "Chá") << "the pending value reads back";
  rs.Update();
  EXPECT_EQ(As<std::string>(rs("NOME")), "Chá");

  rs.Edit();
  rs.Fields("NOME") = vb::Variant("Descartado");
  // CancelUpdate drops the pending value, so the stored row keeps "Chá", and a second CancelUpdate
  // raises 3020.
  rs.CancelUpdate();
  EXPECT_EQ(As<std::string>(rs("NOME")), "Chá");
  EXPECT_EQ(ErrorOf([&] { rs.CancelUpdate(); }), 3020);

  rs.Delete();
  // Right after Delete there is no current record, and a read raises 3167.
  EXPECT_EQ(ErrorOf([&] { rs("NOME"); }), 3167);
  rs.Seek("=", {vb::Variant(int32_t{99999})});
  EXPECT_TRUE(rs.NoMatch());
  EXPECT_EQ(rs.RecordCount(), 1000);

  // The file holds what was saved, for any other reader.
  Recordset check = db.OpenRecordset("SELECT count(*) AS N FROM TABELA_PRO WHERE NOME = 'chá'");
  // A separate set over the file counts 0 rows with the deleted name; NOCASE lets 'chá' match
  // 'Chá'.
  EXPECT_EQ(As<int32_t>(check("N")), 0);
}

// Each case starts a new record with its own CODIGO, so only the tested field can fail; 0 marks a
// value that saves.
TEST_F(RecordsetTest, SavingChecksTheFieldsTypeSizeAndRange) {
  Recordset rs = db.OpenRecordset("TABELA_PRO", dbOpenTable);
  struct Case {
    const char* field;
    vb::Variant value;
    long number;
  };
  const Case cases[] = {
      {"NOME", vb::Variant(std::string(31, 'x')), 3163},
      {"NOME", vb::Variant(std::string(30, 'x')), 0},
      {"NOME", vb::Variant("ação ação ação ação ação ação "), 0},  // 30 characters, more bytes
      {"CODIGO", vb::Variant(3.0e10), 3349},
      {"PRECO", vb::Variant("doze"), 3421},
      {"CODIGO", vb::Variant(vb::Null), 3314},
  };
  int32_t code = 200000;
  for (const Case& c : cases) {
    rs.AddNew();
    rs.Fields("CODIGO") = vb::Variant(++code);
    rs.Fields(c.field) = c.value;
    EXPECT_EQ(ErrorOf([&] { rs.Update(); }), c.number) << c.field;
    // A failed Update leaves the edit open, so it is cancelled before the next AddNew.
    if (rs.EditMode() != dbEditNone) rs.CancelUpdate();
  }
  rs.AddNew();
  rs.Fields("CODIGO") = vb::Variant(int32_t{10});
  // CODIGO 10 already exists under the unique index.
  EXPECT_EQ(ErrorOf([&] { rs.Update(); }), 3022) << "duplicate primary key";
}

TEST_F(RecordsetTest, DynasetOfOneTableIsEditableAndJoinsOrSnapshotsAreNot) {
  RawSql(file, "CREATE TABLE CAT (COD LONG, DESCR TEXT(20));");
  // A dynaset over one table gets a row id column and can be edited; the change is then seen by a
  // new snapshot.
  Recordset dyn = db.OpenRecordset("SELECT CODIGO, NOME FROM TABELA_PRO WHERE CODIGO = 20", dbOpenDynaset, dbSeeChanges);
  EXPECT_TRUE(dyn.Updatable());
  dyn.Edit();
  dyn.Fields("NOME") = vb::Variant("Renomeado");
  dyn.Update();
  EXPECT_EQ(As<std::string>(dyn("NOME")), "Renomeado");
  Recordset check = db.OpenRecordset("SELECT NOME FROM TABELA_PRO WHERE CODIGO = 20", dbOpenSnapshot);
  EXPECT_EQ(As<std::string>(check("NOME")), "Renomeado");
  // A snapshot refuses Edit and AddNew with 3027.
  EXPECT_EQ(ErrorOf([&] { check.Edit(); }), 3027);
  EXPECT_EQ(ErrorOf([&] { check.AddNew(); }), 3027);

  Recordset join = db.OpenRecordset("SELECT P.CODIGO, C.DESCR FROM TABELA_PRO AS P, CAT AS C WHERE P.CODIGO = C.COD");
  // Columns from two tables make the set a join, which stays read-only.
  EXPECT_FALSE(join.Updatable());
}

// A lookup by key reads through the index, never the whole table.
TEST_F(RecordsetTest, KeyedLookupsUseTheIndex) {
  // Opens the file directly with SQLite and reads the query plan of each translated query; SEARCH
  // with INDEX means the lookup did not scan the table.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  for (const char* access : {"SELECT NOME, PRECO FROM TABELA_PRO WHERE CODIGO = 500",
                             "SELECT CODIGO FROM TABELA_PRO WHERE NOME = 'produto 0007'"}) {
    std::string plan;
    sqlite3_stmt* st = nullptr;
    std::string sql = "EXPLAIN QUERY PLAN " + jet::TranslateSql(access).sql;
    ASSERT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    while (sqlite3_step(st) == SQLITE_ROW) plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    sqlite3_finalize(st);
    EXPECT_TRUE(plan.find("SEARCH") != std::string::npos && plan.find("INDEX") != std::string::npos) << access << ": " << plan;
  }
  sqlite3_close(raw);
}

// Other programs write to the same file: a set whose last row is in hand holds no lock.
TEST_F(RecordsetTest, AnOpenSetAtItsLastRowLetsOthersWrite) {
  // single has its only row in hand, and walked stands on its last row (30) after two moves, so
  // both have given their statements back.
  Recordset single = db.OpenRecordset("SELECT NOME FROM TABELA_PRO WHERE CODIGO = 10", dbOpenSnapshot);
  Recordset walked = db.OpenRecordset("SELECT CODIGO FROM TABELA_PRO WHERE CODIGO <= 30", dbOpenSnapshot);
  walked.MoveNext();
  walked.MoveNext();
  EXPECT_FALSE(walked.Eof());
  // RawSql writes through a separate connection while both sets stay open.
  RawSql(file, "UPDATE TABELA_PRO SET NOME = 'Outro programa' WHERE CODIGO = 10;");
  EXPECT_EQ(As<std::string>(single("NOME")), "Produto 0001") << "the row read stays as it was read";
  EXPECT_EQ(As<int32_t>(walked("CODIGO")), 30);
}

// After a column is added, whether through this Database or through another connection, a new set
// of the same text sees it, because the columns are described again after the first step.
TEST_F(RecordsetTest, ASetOfTheSameTextSeesAColumnAddedMeanwhile) {
  const char* sql = "SELECT * FROM TABELA_PRO WHERE CODIGO = 10";
  db.OpenRecordset(sql).Close();
  db.Execute("ALTER TABLE TABELA_PRO ADD COLUMN PESO DOUBLE", dbFailOnError);
  EXPECT_TRUE(db.OpenRecordset(sql)("PESO").IsNull());
  RawSql(file, "ALTER TABLE TABELA_PRO ADD COLUMN COR TEXT(10);");  // another program
  // TEXT(10) gives the field size 10.
  EXPECT_EQ(db.OpenRecordset(sql).Fields("COR").Size(), 10);
}

// Sets of the same text keep their own positions: b starts at 10 while a is on 20, and c, opened
// after a closed, starts at 10 too.
TEST_F(RecordsetTest, ASecondSetOfTheSameTextHasItsOwnCursor) {
  const char* sql = "SELECT CODIGO FROM TABELA_PRO ORDER BY CODIGO";
  Recordset a = db.OpenRecordset(sql, dbOpenSnapshot);
  a.MoveNext();
  Recordset b = db.OpenRecordset(sql, dbOpenSnapshot);
  EXPECT_EQ(As<int32_t>(a("CODIGO")), 20);
  EXPECT_EQ(As<int32_t>(b("CODIGO")), 10);
  a.Close();
  Recordset c = db.OpenRecordset(sql, dbOpenSnapshot);  // from the cache, reset
  EXPECT_EQ(As<int32_t>(c("CODIGO")), 10);
  // A closed set raises 3420 on any use.
  EXPECT_EQ(ErrorOf([&] { a.MoveNext(); }), 3420);

  // A field kept after its set is gone fails cleanly.
  std::optional<Field> kept;
  {
    Recordset gone = db.OpenRecordset(sql, dbOpenSnapshot);
    // A Field holds only a weak reference, so it can outlive its set, and then raises 3420 on any
    // use.
    kept = gone.Fields("CODIGO");
    EXPECT_EQ(As<int32_t>(kept->Value()), 10);
  }
  EXPECT_EQ(ErrorOf([&] { kept->Value(); }), 3420);
  EXPECT_EQ(ErrorOf([&] { kept->Name(); }), 3420);
}

}  // namespace
}  // namespace dao
