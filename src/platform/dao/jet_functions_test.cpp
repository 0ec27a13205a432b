// Jet's functions on a real SQLite connection, through the translator: each
// Access form the data layer writes, run against a one-row table, gives
// Jet's value.
#include "platform/dao/jet_functions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/dao/jet_sql.h"
#include "vb/datetime.h"
#include "vb/error.h"
#include "vb/regional.h"

namespace dao::jet {
namespace {

// Each test gets a fresh in-memory database with Jet's functions registered, one table T holding a
// single row, and a fixed clock; Eval then runs one Access expression against that row.
class JetFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db_));
    RegisterFunctions(db_);
    // 2026-03-15 (a Sunday) 14:05:09 is day 46096 + 50709 s.
    Exec("CREATE TABLE T (D DATETIME, DI DATETIME, V DOUBLE, S TEXT(50) COLLATE NOCASE, N TEXT(10), "
         "C TEXT(20), Z LONG)");
    // D holds the moment as a day number and DI the same moment as ISO text, so FORMAT cases can
    // run on both forms. S has a space at each end for MID, LEN, LEFT, RIGHT and TRIM. N is Null,
    // C is digit text for FORMAT's reading of text as a number, and Z is 0 for the division
    // errors.
    Exec("INSERT INTO T VALUES (46096 + 50709 / 86400.0, '2026-03-15 14:05:09', 1234.5, ' Ação ', NULL, "
         "'123456', 0)");
    // Noon of the same day, so NOW() gives 46096.5 and formats as 12:00:00 whatever the real time
    // is.
    vb::SetDateClock([] { return vb::Date{46096.5}; });
  }
  // Undoes SetUp in reverse order: first the clock, then the connection.
  void TearDown() override {
    vb::SetDateClock(nullptr);
    sqlite3_close(db_);
  }

  // An ASSERT inside a void helper ends only this helper, not the test. The message carries
  // SQLite's error text and the statement that failed.
  void Exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err)) << (err ? err : "") << "\n" << sql;
  }

  // The first column of the first row of `SELECT <expression> FROM T`, as
  // text ("NULL" for Null); errors as "error <number>".
  std::string Eval(const std::string& expression) {
    // Eval goes through TranslateSql, so each case checks the translation and the registered
    // function together. A prepare failure comes back as text with the translated SQL, so a
    // failing case shows what SQLite was given.
    Translation t = TranslateSql("SELECT " + expression + " FROM T");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, t.sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      return std::string("prepare: ") + sqlite3_errmsg(db_) + " in " + t.sql;
    std::string r;
    int rc = sqlite3_step(st);
    // Only the first step is read. The table has one row, so any result other than SQLITE_ROW
    // means the step failed. A message of the '[Jet n]' form becomes 'error n', and any other
    // message is returned whole.
    if (rc == SQLITE_ROW) {
      const unsigned char* txt = sqlite3_column_text(st, 0);
      r = txt ? reinterpret_cast<const char*>(txt) : "NULL";
    } else {
      long number = 0;
      std::string description;
      r = ParseFunctionError(sqlite3_errmsg(db_), &number, &description) ? "error " + std::to_string(number)
                                                                          : sqlite3_errmsg(db_);
    }
    sqlite3_finalize(st);
    return r;
  }

  sqlite3* db_ = nullptr;
};

// expected is the column's text as sqlite3_column_text gives it, so REAL results print in SQLite's
// own form (45285.0) and Null prints as 'NULL'.
struct Case {
  const char* access;
  const char* expected;
};

// Con_Format: every kind's Access form, on a DATETIME column holding a day
// number and on one holding ISO text.
TEST_F(JetFunctionsTest, FormatKindsOfTheDataLayer) {
  // W counts Sunday as 1, and the fixture's day is a Sunday. CHOOSE over the month number maps
  // March to the second two-month period, and IIF on the quarter maps it to the first half-year.
  const Case cases[] = {
      {" FORMAT(D,'DD') ", "15"},
      {" FORMAT(D,'W') ", "1"},
      {" FORMAT(D,'WW') ", "12"},
      {" FORMAT(D,'MM/DD') ", "03/15"},
      {" FORMAT(D,'MMDD') ", "0315"},
      {" FORMAT(D,'MM') ", "03"},
      {" FORMAT(D,'MM/YYYY') ", "03/2026"},
      {" FORMAT(D,'MMMM/YYYY') ", "março/2026"},
      {" FORMAT(D,'YYYY') ", "2026"},
      {" FORMAT(D,'YYYY/MM') ", "2026/03"},
      {" FORMAT(D,'YYYYMM') ", "202603"},
      {" FORMAT(D,'YYYY/') & CHOOSE(FORMAT(D,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ", "2026/2"},
      {" FORMAT(D,'YYYY/Q') ", "2026/1"},
      {" FORMAT(D,'YYYY/') & IIF(FORMAT(D,'Q') <= 2, 1, 2) ", "2026/1"},
      {" FORMAT(D,'Q') ", "1"},
      {" FORMAT(D,'Q/YYYY') ", "1/2026"},
      {" FORMAT(D,'DD/MM/YYYY') ", "15/03/2026"},
      {" FORMAT(D,'YYYY/MM/DD') ", "2026/03/15"},
      {" FORMAT(D,'DD/MM/YYYY HH:MM:SS') ", "15/03/2026 14:05:09"},
      {" FORMAT(D,'YYYY/MM/DD HH:MM:SS') ", "2026/03/15 14:05:09"},
      {" FORMAT(D,'HH') ", "14"},
      {" FORMAT(D,'HH:MM:SS') ", "14:05:09"},
      {" FORMAT(V,'0') ", "1235"},
      {" FORMAT(V,'STANDARD') ", "1.234,50"},
      {" FORMAT(V,'CURRENCY') ", "R$1.234,50"},
      {" FORMAT(D,'MMMM') ", "março"},
      {" IIF(FORMAT(D,'Q') <= 2, 1, 2) ", "1"},
      {" CHOOSE(FORMAT(D,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ", "2"},
      // The same on ISO text.
      {" FORMAT(DI,'DD/MM/YYYY HH:MM:SS') ", "15/03/2026 14:05:09"},
      {" FORMAT(DI,'YYYY/') & CHOOSE(FORMAT(DI,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ", "2026/2"},
      {" FORMAT(N,'DD/MM/YYYY') ", "NULL"},
  };
  // Every case runs even after a failure, and the streamed expression names the one that failed.
  for (const Case& c : cases) EXPECT_EQ(c.expected, Eval(c.access)) << c.access;
}

// The other Con_ functions' Access forms.
TEST_F(JetFunctionsTest, DialectFunctionsOfTheDataLayer) {
  // MID and INSTR count characters: in ' Ação ', 'Ação' starts at 2 and 'ção' at 3, even though
  // 'A' is followed by a two-byte letter. ISDATE('31/02/2023') is 0 because February has no 31st.
  const Case cases[] = {
      // Con_Boolean, Con_Not, Con_IsNull
      {" TRUE ", "1"},
      {" FALSE ", "0"},
      {" NOT  ISNULL(S) ", "1"},
      {" ISNULL(N) ", "1"},
      {" NOT  ISNULL(N) ", "0"},
      // Con_IIf, also left open and closed by the caller
      {" IIF(V > 1000,'alto','baixo') ", "alto"},
      {" IIF(V > 2000,'alto', IIF(V > 1000,'médio','baixo')) ", "médio"},
      {" IIF(N = 'x','a','b') ", "b"},
      // Con_IsDate, Con_Texto
      {" ISDATE('25/12/2023') ", "1"},
      {" ISDATE('31/02/2023') ", "0"},
      {" ISDATE(DI) ", "1"},
      {" 'O''Brien' ", "O'Brien"},
      // Con_Inteiro, Con_Val
      {" Int(V) ", "1234"},
      {" Int(-1.5) ", "-2"},
      {" VAL('12abc') ", "12"},
      {" VAL(' 1.5 kg') ", "1.5"},
      {" VAL(N) ", "NULL"},
      // Con_Mid, Con_InStr (with and without a start; Jet compares as text)
      {" MID(S,2,4) ", "Ação"},
      {" MID(S,3) ", "ção "},
      {" INSTR(S,'ÇÃO') ", "3"},
      {" INSTR(4,'banana','a') ", "4"},
      {" INSTR(S,'x') ", "0"},
      {" INSTR(N,'x') ", "NULL"},
      // Con_IsNumeric, Con_ASC, Con_Ucase, Con_Trim
      {" ISNUMERIC('12,5') = TRUE", "1"},
      {" ISNUMERIC('abc') = FALSE", "1"},
      {" ISNUMERIC(N) = TRUE", "0"},
      {" ASC('A') ", "65"},
      {" ASC('ç') ", "231"},
      {" UCASE(S) ", " AÇÃO "},
      {" Trim(S) ", "Ação"},
      // Con_Now: the settable clock
      {" NOW() ", "46096.5"},
      {" FORMAT( NOW() ,'DD/MM/YYYY HH:MM:SS') ", "15/03/2026 12:00:00"},
      // Con_DataHora, Con_Data
      {" CDBL(CVDATE('25/12/2023')) ", "45285.0"},
      {" CDBL(CVDATE('25/12/2023 10:30:00')) ", "45285.4375"},
      {"DateValue(CDBL(CVDATE('25/12/2023 10:30:00')))", "45285.0"},
      {" CDBL(CVDATE('10:30:00')) ", "0.4375"},
      {"DateValue('25/12/2023') AS DIA", "45285.0"},
      {"DateValue(DI)", "46096.0"},
      {" CDBL(CVDATE(DI)) = D ", "1"},
      {" CVDATE(N) ", "NULL"},
      // Con_DateDiff, Con_DateAdd ('Y' is Jet's day of the year: it counts days)
      {" DATEDIFF('D', CDBL(CVDATE('01/03/2026')), CDBL(CVDATE('15/03/2026'))) ", "14"},
      {" DATEDIFF('M', CDBL(CVDATE('31/01/2026')), D) ", "2"},
      {" DATEDIFF('Y', CDBL(CVDATE('01/03/2026')), D) ", "14"},
      {" DATEDIFF('YYYY', CDBL(CVDATE('31/12/2025')), D) ", "1"},
      {" FORMAT( DATEADD('M',1, CDBL(CVDATE('31/01/2026'))) ,'DD/MM/YYYY') ", "28/02/2026"},
      {" FORMAT( DATEADD('D',-15, D) ,'DD/MM/YYYY') ", "28/02/2026"},
      {" FORMAT( DATEADD('Y',1, D) ,'DD/MM/YYYY') ", "16/03/2026"},
      {" DATEPART('q', D) ", "1"},
      // Con_FormatZero, Con_FormatCasasDecimais, Con_FormatTextoEmValor
      {" FORMAT(7,'00000') ", "00007"},
      {" FORMAT(V,'0.00') ", "1234,50"},
      {" FORMAT(C/100,'CURRENCY') ", "R$1.234,56"},
      {" FORMAT(C,'STANDARD') ", "123.456,00"},
      {" FORMAT('1234,5','STANDARD') ", "1.234,50"},
      // Con_Valor's literal, Con_Str, Con_Money: the expression as it is
      {"1234.56", "1234.56"},
      {"  V  ", "1234.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Eval(c.access)) << c.access;
}

TEST_F(JetFunctionsTest, ConversionsAndArithmetic) {
  const Case cases[] = {
      {"CDBL('1.234,5')", "1234.5"},
      {"CLNG(2.5)", "2"},
      {"CLNG(3.5)", "4"},
      {"CINT('7')", "7"},
      {"CSTR(1.5)", "1,5"},
      {"CCUR(1.23456)", "1.2346"},
      {"CBOOL('Verdadeiro')", "1"},
      {"ROUND(2.5)", "2"},
      {"ROUND(2.675, 2)", "2.68"},
      {"FIX(-1.5)", "-1"},
      {"SGN(-3)", "-1"},
      {"ABS(-3)", "3"},
      {"LEN(S)", "6"},
      {"LEFT(S, 2)", " A"},
      {"RIGHT(S, 2)", "o "},
      {"LCASE('ÇÃO')", "ção"},
      {"SPACE(3) & '|'", "   |"},
      {"REPLACE('a-b-c', '-', '+')", "a+b+c"},
      {"STR(5)", " 5"},
      {"CHR(65)", "A"},
      {"NZ(N, 'vazio')", "vazio"},
      {"NZ(S, 'vazio')", " Ação "},
      {"DATESERIAL(2026, 13, 1)", "46388.0"},
      {"YEAR(DI) & '-' & MONTH(D) & '-' & DAY(D)", "2026-3-15"},
      {"HOUR(D) & ':' & MINUTE(D) & ':' & SECOND(D)", "14:5:9"},
      {"WEEKDAY(D)", "1"},
      {"CHOOSE(7, 'a', 'b')", "NULL"},
      {"CHOOSE(N, 'a', 'b')", "NULL"},
      // "&": Null only when every operand is Null; numbers as CStr writes them
      {"N & 'x'", "x"},
      {"N & N", "NULL"},
      {"1 & 2", "12"},
      {"1.5 & ''", "1,5"},
      {"'a' & 1 + 2", "a3"},
      // "+" with a text literal joins, and gives Null with Null as Jet does
      {"'a' + 'b'", "ab"},
      {"'a' + N", "NULL"},
      {"'1' + 1", "2"},
      // Jet's arithmetic
      {"7 / 2", "3.5"},
      {"C / 100", "1234.56"},
      {"7 \\ 2", "3"},
      {"7.6 \\ 2", "4"},
      {"7 MOD 3", "1"},
      {"-7 MOD 3", "-1"},
      {"2 ^ 3", "8"},
      {"-2 ^ 2", "-4"},
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      // failures carry the runtime's numbers
      {"1 / Z", "error 11"},
      {"7 MOD Z", "error 11"},
      {"CDBL('abc')", "error 13"},
      {"MID(S, 0, 1)", "error 5"},
      {"CVDATE('31/02/2026')", "error 13"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Eval(c.access)) << c.access;
}

// CompareText and LikeMatch need no connection, so these tests use no fixture.
TEST(JetTextTest, CaseFoldsAccentedCapitalsButKeepsAccents) {
  EXPECT_EQ(0, CompareText("CONCEIÇÃO", "conceição"));
  EXPECT_EQ(0, CompareText("José", "JOSÉ"));
  EXPECT_NE(0, CompareText("JOSE", "JOSÉ"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_LT(CompareText("A_", "Ab"), 0);  // as SQLite's NOCASE: '_' sorts before letters folded down
}

// Here '%' and '_' are ordinary characters, unlike in SQLite's LIKE. '[*]' matches a literal
// asterisk, and the case with an unclosed '[' expects no match.
TEST(JetTextTest, LikeWildcards) {
  struct {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"ABC", "a*", true},        {"ABC", "*C", true},         {"ABC", "*B*", true},
      {"ABC", "A?C", true},       {"AC", "A?C", false},        {"A1", "A#", true},
      {"AB", "A#", false},        {"ção", "ÇÃ?", true},        {"B", "[A-C]", true},
      {"B", "[!A-C]", false},     {"D", "[!A-C]", true},       {"a*b", "a[*]b", true},
      {"axb", "a[*]b", false},    {"100%", "100%", true},      {"1000", "100%", false},
      {"a_c", "a_c", true},       {"abc", "a_c", false},       {"", "*", true},
      {"", "", true},             {"x", "", false},            {"aXbXc", "*X*X*", true},
      {"mississippi", "*sip*", true}, {"abc", "[a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.match, LikeMatch(c.text, c.pattern)) << c.text << " LIKE " << c.pattern;
}

// ParseFunctionError must read the '[Jet n] text' form that failed functions and the null-key
// triggers write, and it must refuse SQLite's own messages.
TEST(JetTextTest, FunctionErrorMessagesRoundTrip) {
  long n = 0;
  std::string d;
  ASSERT_TRUE(ParseFunctionError("[Jet 13] Tipos incompatíveis", &n, &d));
  EXPECT_EQ(13, n);
  EXPECT_EQ("Tipos incompatíveis", d);
  EXPECT_FALSE(ParseFunctionError("no such column: X", &n, &d));
}

}  // namespace
}  // namespace dao::jet
