// Declared column types -> DAO types, and values written through a field's type.
#include <unistd.h>

#include "platform/dao/dao_test_util.h"
#include "vb/regional.h"

namespace dao {
namespace {

using testing::As;
using testing::ErrorOf;
using testing::RawSql;
using testing::TempFolder;

TEST(TypesTest, DeclaredTypeNamesGiveDaoTypes) {
  struct Case {
    const char* declared;
    int type;
    long size;
  };
  const Case cases[] = {
      {"TEXT(50)", dbText, 50},       {"text ( 8 )", dbText, 8},      {"VARCHAR(40)", dbText, 40},
      {"NVARCHAR(10)", dbText, 10},   {"CHAR", dbText, 255},          {"TEXT", dbText, 255},
      {"MEMO", dbMemo, 0},            {"LONGTEXT", dbMemo, 0},        {"BYTE", dbByte, 1},
      {"TINYINT", dbByte, 1},         {"INTEGER", dbInteger, 2},      {"SMALLINT", dbInteger, 2},
      {"LONG", dbLong, 4},            {"INT", dbLong, 4},             {"BIGINT", dbBigInt, 8},
      {"SINGLE", dbSingle, 4},        {"DOUBLE", dbDouble, 8},        {"REAL", dbDouble, 8},
      {"FLOAT", dbDouble, 8},         {"DOUBLE PRECISION", dbDouble, 8}, {"CURRENCY", dbCurrency, 8},
      {"MONEY", dbCurrency, 8},       {"DATETIME", dbDate, 8},        {"DATE", dbDate, 8},
      {"YESNO", dbBoolean, 1},        {"BIT", dbBoolean, 1},          {"BOOLEAN", dbBoolean, 1},
      {"COUNTER", dbLong, 4},         {"BLOB", dbLongBinary, 0},      {"LONGBINARY", dbLongBinary, 0},
      {"GUID", dbGUID, 16},           {"DECIMAL(18,4)", dbDecimal, 16}, {"UNSIGNED INTEGER", dbLong, 4},
      {"", dbText, 255},
  };
  for (const Case& c : cases) {
    ColumnType t = ParseDeclaredType(c.declared);
    EXPECT_EQ(t.type, c.type) << c.declared;
    EXPECT_EQ(t.size, c.size) << c.declared;
  }
  EXPECT_TRUE(ParseDeclaredType("COUNTER").autoIncrement);
  EXPECT_TRUE(ParseDeclaredType("INTEGER", true).autoIncrement) << "the row id is a counter";
  EXPECT_EQ(ParseDeclaredType("INTEGER", true).type, dbLong);
}

TEST(TypesTest, IsoDatesAndDayNumbers) {
  struct Case {
    const char* text;
    double serial;
  };
  const Case cases[] = {
      {"1899-12-30", 0.0},          {"1900-01-01", 2.0},          {"2024-01-01", 45292.0},
      {"2024-01-01 12:00", 45292.5}, {"2024-01-01T18:00:00", 45292.75}, {"1899-12-29 06:00:00", -1.25},
  };
  for (const Case& c : cases) {
    std::optional<double> got = ParseIsoDate(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*got, c.serial) << c.text;
  }
  for (const char* bad : {"", "2024-1-01", "01/02/2024", "2024-13-01", "2024-01-01 25:00", "2024-01-01x"})
    EXPECT_FALSE(ParseIsoDate(bad).has_value()) << bad;
}

// Values given as the runtime holds them (texts in the regional form) reach the file in the field's type.
TEST(TypesTest, AssignedValuesAreConvertedToTheFieldsType) {
  TempFolder tmp;
  std::string file = tmp / "T.MDB";
  RawSql(file, "CREATE TABLE V (I INTEGER, C CURRENCY, D DATETIME, Y YESNO, T TEXT(10), S SINGLE);");
  vb::ScopedRegionalSettings brazil(vb::RegionalSettings::Brazil());
  Database db = DBEngine::Instance().OpenDatabase(file);
  Recordset rs = db.OpenRecordset("V", dbOpenTable);
  rs.AddNew();
  rs.Fields("I") = vb::Variant("12");
  rs.Fields("C") = vb::Variant("1.234,5678");
  rs.Fields("D") = vb::Variant(vb::Date{45292.25});
  rs.Fields("Y") = vb::Variant(int32_t{-1});
  rs.Fields("T") = vb::Variant(3.5);
  rs.Fields("S") = vb::Variant(0.1);
  rs.Update();
  rs.MoveFirst();
  EXPECT_EQ(As<int16_t>(rs("I")), 12);
  EXPECT_EQ(As<vb::Currency>(rs("C")).Scaled(), 12345678);
  EXPECT_EQ(As<vb::Date>(rs("D")).serial, 45292.25);
  EXPECT_EQ(As<bool>(rs("Y")), true);
  EXPECT_EQ(As<std::string>(rs("T")), "3,5") << "numbers become text as CStr writes them";
  EXPECT_EQ(As<float>(rs("S")), 0.1f);
  rs.Close();
  db.Close();
  RawSql(file, "CREATE TABLE CHECKED AS SELECT typeof(I) AS TI, typeof(C) AS TC, CAST(Y AS INTEGER) AS Y FROM V;");
  Database again = DBEngine::Instance().OpenDatabase(file);
  Recordset raw = again.OpenRecordset("SELECT TI, TC, Y FROM CHECKED");
  EXPECT_EQ(As<std::string>(raw("TI")), "integer");
  EXPECT_EQ(As<std::string>(raw("TC")), "real");
  EXPECT_EQ(As<int32_t>(raw("Y")), 1) << "YESNO holds 1 for True";
}

}  // namespace
}  // namespace dao
