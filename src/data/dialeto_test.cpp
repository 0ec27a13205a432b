// The Con_ functions, character for character, on both kinds of database.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/camada_base_dados.h"
#include "vb/date.h"

namespace data {
namespace {

// Three layers that differ only in TipoBancoDados. Kind 0 takes the Access form and 1 the SQL
// Server form. Kind 2 stands for any other kind, for which most cases below expect an empty
// string. Each test builds a fresh set, so one test's layers never affect another's.
struct Dialetos {
  Camada_BaseDados access, sql, outro;
  Dialetos() {
    access.TipoBancoDados = 0;
    sql.TipoBancoDados = 1;
    outro.TipoBancoDados = 2;
  }
};

// One fragment on the three kinds: Access, SQL Server, any other kind.
struct Caso {
  // Label printed with every failed expectation, so the row can be found in the test output.
  const char* nome;
  // Builds the fragment from one layer. The lambda fixes the arguments, so one row checks the same
  // call on all three kinds.
  std::function<std::string(const Camada_BaseDados&)> f;
  // Expected text, compared exactly, spaces included: most fragments carry their own leading and
  // trailing blanks so callers can concatenate them into a statement.
  std::string access, sql, outro;
};

// Runs every case on each of the three layers. EXPECT_EQ rather than ASSERT_EQ lets a mismatch on
// one kind still check the other kinds and the later rows.
void Conferir(const std::vector<Caso>& casos) {
  Dialetos d;
  for (const auto& c : casos) {
    EXPECT_EQ(c.access, c.f(d.access)) << c.nome << " (Access)";
    EXPECT_EQ(c.sql, c.f(d.sql)) << c.nome << " (SQL Server)";
    EXPECT_EQ(c.outro, c.f(d.outro)) << c.nome << " (other kind)";
  }
}

using B = const Camada_BaseDados&;

// On SQL Server, Not becomes ~, and Inteiro wraps the expression in one more pair of parentheses.
// Val keeps the leading digits: PATINDEX looks for the first non-digit in COD+' ', and the
// appended space guarantees a match, so an all-digit '123' gives position 4 and LEFT keeps 3
// characters. Str and Money give the bare expression on Access, Money even without the surrounding
// spaces. IsDate is the only one here that other kinds also translate. CaracterEspecial maps * to
// % and ? to _.
TEST(Dialeto, FuncoesDeUmaExpressao) {
  Conferir({
      {"Not", [](B b) { return b.Con_Not("ATIVO"); }, " NOT ATIVO ", " ~ ATIVO ", ""},
      {"IsDate", [](B b) { return b.Con_IsDate("X"); }, " ISDATE(X) ", " ISDATE(X) ", " ISDATE(X) "},
      {"Inteiro", [](B b) { return b.Con_Inteiro("A/B"); }, " Int(A/B) ", " CONVERT(INT,(A/B), 1) ", ""},
      {"Val", [](B b) { return b.Con_Val("COD"); }, " VAL(COD) ",
       " CONVERT(INT, LEFT(COD,PATINDEX('%[^0-9]%',COD+' ')-1)) ", ""},
      {"ASC", [](B b) { return b.Con_ASC("L"); }, " ASC(L) ", " ASCII(L) ", ""},
      {"Ucase", [](B b) { return b.Con_Ucase("NOME"); }, " UCASE(NOME) ", " UPPER(NOME) ", ""},
      {"Trim", [](B b) { return b.Con_Trim("NOME"); }, " Trim(NOME) ", " LTrim(RTrim(NOME)) ", ""},
      {"Str", [](B b) { return b.Con_Str("NUM"); }, " NUM ", " Str(NUM) ", ""},
      {"Money", [](B b) { return b.Con_Money("VALOR"); }, "VALOR", " CONVERT(MONEY,VALOR) ", ""},
      {"Now", [](B b) { return b.Con_Now(); }, " NOW() ", " GETDATE() ", ""},
      {"Idioma", [](B b) { return b.Con_Idioma(); }, "", " SET LANGUAGE 'English' ", ""},
      {"CaracterEspecial", [](B b) { return b.Con_CaracterEspecial("A*B?C*"); }, "A*B?C*", "A%B_C%", ""},
      {"Mid", [](B b) { return b.Con_Mid("NOME", "2", "3"); }, " MID(NOME,2,3) ", " SUBSTRING(NOME,2,3) ", ""},
  });
}

// Con_Texto is the only fragment here with the same text on all three kinds. It quotes the value
// and doubles every apostrophe, so two apostrophes come out as four between the quotes. Empty
// input still gives a quoted empty literal, not an empty string.
TEST(Dialeto, TextoDobraApostrofosEmQualquerTipo) {
  Conferir({
      {"Texto", [](B b) { return b.Con_Texto("O'Brien"); }, " 'O''Brien' ", " 'O''Brien' ", " 'O''Brien' "},
      {"Texto ''", [](B b) { return b.Con_Texto("''"); }, " '''''' ", " '''''' ", " '''''' "},
      {"Texto vazio", [](B b) { return b.Con_Texto(""); }, " '' ", " '' ", " '' "},
  });
}

// Booleans become TRUE/FALSE on Access and 1/0 on SQL Server. The second IsNull argument negates,
// and the expected strings keep its double spaces. IIf with a trailing true leaves the expression
// open, with no closing parenthesis or END, so the caller can append more. InStr drops the
// apostrophes of the sought text instead of doubling them (D'AVILA becomes DAVILA). Its optional
// start position goes first on Access and last on SQL Server.
TEST(Dialeto, CondicoesEBooleanos) {
  Conferir({
      {"Boolean true", [](B b) { return b.Con_Boolean(true); }, " TRUE ", " 1 ", ""},
      {"Boolean false", [](B b) { return b.Con_Boolean(false); }, " FALSE ", " 0 ", ""},
      {"IsNull", [](B b) { return b.Con_IsNull("DATA", false); }, " ISNULL(DATA) ", " DATA IS  NULL ", ""},
      {"IsNull not", [](B b) { return b.Con_IsNull("DATA", true); }, " NOT  ISNULL(DATA) ",
       " DATA IS  NOT  NULL ", ""},
      {"IIf", [](B b) { return b.Con_IIf("A=1", "'S'", "'N'"); }, " IIF(A=1,'S','N') ",
       " (CASE WHEN A=1 THEN 'S' ELSE 'N' END) ", ""},
      {"IIf aberto", [](B b) { return b.Con_IIf("A=1", "'S'", "B", true); }, " IIF(A=1,'S',B",
       " (CASE WHEN A=1 THEN 'S' ELSE B", ""},
      {"IsNumeric", [](B b) { return b.Con_IsNumeric("X", true); }, " ISNUMERIC(X) = TRUE", " ISNUMERIC(X) = 1", ""},
      {"IsNumeric false", [](B b) { return b.Con_IsNumeric("X", false); }, " ISNUMERIC(X) = FALSE",
       " ISNUMERIC(X) = 0", ""},
      {"InStr", [](B b) { return b.Con_InStr("NOME", "D'AVILA"); }, " INSTR(NOME,'DAVILA') ",
       " CHARINDEX('DAVILA',NOME) ", ""},
      {"InStr start", [](B b) { return b.Con_InStr("NOME", "A", 3); }, " INSTR(3,NOME,'A') ",
       " CHARINDEX('A',NOME,3) ", ""},
  });
}

// Interval codes 0, 1 and 2 select day, month and year on both engines. Any other code, such as 3
// or -1, yields an empty string on every kind rather than an error.
TEST(Dialeto, DiferencaESomaDeDatas) {
  Conferir({
      {"DateDiff 0", [](B b) { return b.Con_DateDiff(0, "D1", "D2"); }, " DATEDIFF('D',D1,D2) ",
       " DATEDIFF(DAY,D1,D2) ", ""},
      {"DateDiff 1", [](B b) { return b.Con_DateDiff(1, "D1", "D2"); }, " DATEDIFF('M',D1,D2) ",
       " DATEDIFF(MONTH,D1,D2) ", ""},
      {"DateDiff 2", [](B b) { return b.Con_DateDiff(2, "D1", "D2"); }, " DATEDIFF('Y',D1,D2) ",
       " DATEDIFF(YEAR,D1,D2) ", ""},
      {"DateDiff 3", [](B b) { return b.Con_DateDiff(3, "D1", "D2"); }, "", "", ""},
      {"DateAdd 0", [](B b) { return b.Con_DateAdd(0, "5", "D"); }, " DATEADD('D',5,D) ", " DATEADD(DAY,5,D) ", ""},
      {"DateAdd 1", [](B b) { return b.Con_DateAdd(1, "5", "D"); }, " DATEADD('M',5,D) ", " DATEADD(MONTH,5,D) ", ""},
      {"DateAdd 2", [](B b) { return b.Con_DateAdd(2, "5", "D"); }, " DATEADD('Y',5,D) ", " DATEADD(YEAR,5,D) ", ""},
      {"DateAdd -1", [](B b) { return b.Con_DateAdd(-1, "5", "D"); }, "", "", ""},
  });
}

// FormatZero on SQL Server prefixes a 1 followed by as many zeros as the width. SUBSTRING from
// position 2 then drops that 1, so with width 6 a code of 42 reads 000042. CasasDecimais gives
// Access a mask with one zero per decimal place and SQL Server a NUMERIC(12,n) cast. TextoEmValor
// strips the dots from the text and swaps the decimal point back to a comma. With the flag true it
// also divides by 100 and prefixes R$ on SQL Server.
TEST(Dialeto, FormatacaoDeNumeros) {
  Conferir({
      {"FormatZero", [](B b) { return b.Con_FormatZero("COD", 6); }, " FORMAT(COD,'000000') ",
       " SUBSTRING(CONVERT(VARCHAR,'1000000' + COD),2,6) ", ""},
      {"CasasDecimais", [](B b) { return b.Con_FormatCasasDecimais("V", 3); }, " FORMAT(V,'0.000') ",
       " CAST (V AS NUMERIC(12,3) ) ", ""},
      {"TextoEmValor moeda /100", [](B b) { return b.Con_FormatTextoEmValor("T", true, 2); },
       " FORMAT(T/100,'CURRENCY') ", " 'R$' +  REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY)/100 AS NUMERIC(10, 2)), '.', ',') ",
       ""},
      {"TextoEmValor sem divisor", [](B b) { return b.Con_FormatTextoEmValor("T", false, 0); },
       " FORMAT(T,'STANDARD') ", " REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY) AS NUMERIC(10, 2)), '.', ',') ", ""},
  });
}

// Con_Valor takes the caller's Variant by reference and rewrites it. Thousands dots are removed
// from text, so "1.234,56" leaves the variable holding "1234,56", while the returned fragment uses
// a decimal point. SQL Server wraps the value in parentheses; with the second argument true it
// quotes it as text and doubles apostrophes. Text that isn't a plain decimal ("10-2", "1'5")
// passes through unchanged. A number is written with a point, Null becomes NULL, and other kinds
// get the Access form.
TEST(Dialeto, ValorEscreveONumeroEMudaAVariavelDoChamador) {
  struct C {
    vb::Variant entrada;
    bool divisao;
    std::string access, sql;
    vb::Variant depois;  // the caller's variable afterwards
  };
  const std::vector<C> casos = {
      {vb::Variant("1.234,56"), false, "1234.56", "(1234.56)", vb::Variant("1234,56")},
      {vb::Variant("1.500,75"), false, "1500.75", "(1500.75)", vb::Variant("1500,75")},
      {vb::Variant("1,5"), false, "1.5", "(1.5)", vb::Variant("1,5")},
      {vb::Variant("7,5"), true, "7.5", "('7.5')", vb::Variant("7,5")},
      {vb::Variant("1'5"), true, "1'5", "('1''5')", vb::Variant("1'5")},
      {vb::Variant("10-2"), false, "10-2", "(10-2)", vb::Variant("10-2")},
      {vb::Variant(2.5), false, "2.5", "(2.5)", vb::Variant(2.5)},
      {vb::Variant(vb::Null), false, "NULL", "(NULL)", vb::Variant(vb::Null)},
  };
  Dialetos d;
  for (const auto& c : casos) {
    // Each call gets a fresh copy of the input, because every call rewrites it.
    vb::Variant v = c.entrada;
    EXPECT_EQ(c.access, d.access.Con_Valor(v, c.divisao));
    // The rewritten variable is checked only after the Access call. Null is compared with IsNull
    // instead of ==.
    EXPECT_TRUE(v.IsNull() ? c.depois.IsNull() : v == c.depois) << c.access;
    v = c.entrada;
    EXPECT_EQ(c.sql, d.sql.Con_Valor(v, c.divisao));
    v = c.entrada;
    EXPECT_EQ(c.access, d.outro.Con_Valor(v, c.divisao)) << "other kinds take the Access form";
  }
  // The std::string overload also rewrites the caller's text, dropping the thousands dot but
  // keeping the decimal comma.
  std::string texto = "2.000,10";
  EXPECT_EQ("2000.10", d.access.Con_Valor(texto));
  EXPECT_EQ("2000,10", texto);
}

TEST(Dialeto, DataHoraEData) {
  // A date-time with nonzero hour, minute and second, so every part of the formatted text is
  // visible.
  const vb::Variant natal(vb::Date::FromParts(2023, 12, 25, 14, 5, 9));
  // Access writes day/month/year inside CDBL(CVDATE()), SQL Server year/month/day. With the second
  // argument true the time is added, and with the fifth also true only the time is written. The
  // fourth argument false drops the apostrophes. Day/month/year text is reordered like a date, and
  // apostrophes inside text are doubled. With the third argument false, text passes through as a
  // column name. Con_Data treats an argument containing a slash as a literal date and anything
  // else as a trimmed column, and its second argument adds an AS alias.
  Conferir({
      {"DataHora data", [&](B b) { return b.Con_DataHora(natal, false, true, true, false); },
       " CDBL(CVDATE('25/12/2023')) ", " '2023/12/25' ", ""},
      {"DataHora com hora", [&](B b) { return b.Con_DataHora(natal, true, true, true, false); },
       " CDBL(CVDATE('25/12/2023 14:05:09')) ", " '2023/12/25 14:05:09' ", ""},
      {"DataHora so hora", [&](B b) { return b.Con_DataHora(natal, true, true, true, true); },
       " CDBL(CVDATE('14:05:09')) ", " '14:05:09' ", ""},
      {"DataHora sem apostrofo", [&](B b) { return b.Con_DataHora(natal, false, true, false, false); },
       " CDBL(CVDATE(25/12/2023)) ", " 2023/12/25 ", ""},
      {"DataHora texto", [](B b) { return b.Con_DataHora(vb::Variant("25/12/2023"), false, true, true, false); },
       " CDBL(CVDATE('25/12/2023')) ", " '2023/12/25' ", ""},
      {"DataHora sem formatacao", [](B b) { return b.Con_DataHora(vb::Variant("DATA_INCLUSAO"), false, false, false, false); },
       " CDBL(CVDATE(DATA_INCLUSAO)) ", " DATA_INCLUSAO ", ""},
      {"DataHora texto com apostrofo", [](B b) { return b.Con_DataHora(vb::Variant("x') OR ('1"), false, true, true, false); },
       " CDBL(CVDATE('x'') OR (''1')) ", " 'x'') OR (''1' ", ""},
      {"Data literal", [](B b) { return b.Con_Data("25/12/2023"); }, "DateValue(CDBL(CVDATE('25/12/2023')))",
       "CAST('2023/12/25' AS DATE)", ""},
      {"Data coluna", [](B b) { return b.Con_Data("TABELA_NOTA1.DATA", "DIA"); },
       "DateValue(TABELA_NOTA1.DATA) AS DIA", "CAST(TABELA_NOTA1.DATA AS DATE) AS DIA", ""},
      {"Data sem barra", [](B b) { return b.Con_Data(" DATA "); }, "DateValue(DATA)", "CAST(DATA AS DATE)", ""},
  });
}

// Con_Format kinds 0 to 27 each map to an Access FORMAT mask or to a SQL Server expression built
// from DATEPART, DATENAME and CONVERT style numbers. Kinds 28 and -1 fall outside that range and
// give empty strings.
TEST(Dialeto, FormatDeTodosOsTipos) {
  const std::string x = "D";
  struct C {
    int tipo;
    std::string access, sql;
  };
  // Maps months 1 to 12 onto the pairs 1 to 6. Kinds 11 and 27 use it on SQL Server, while Access
  // reaches the same mapping with CHOOSE over the month number.
  const std::string bimestre =
      "CONVERT(VARCHAR,(CASE CONVERT(VARCHAR,DATEPART(MONTH,D)) WHEN 1 THEN 1 WHEN 2 THEN 1 WHEN 3 THEN 2 WHEN 4 THEN "
      "2 WHEN 5 THEN 3 WHEN 6 THEN 3 WHEN 7 THEN 4 WHEN 8 THEN 4 WHEN 9 THEN 5 WHEN 10 THEN 5 WHEN 11 THEN 6 WHEN 12 "
      "THEN 6 END)) ";
  // Quarters 1 and 2 give '1' and the rest '2'. Kinds 13 and 26 use it, and both this text and the
  // one above end in a space, so kinds 26 and 27 only add the leading space.
  const std::string semestre = "CONVERT(VARCHAR,(CASE WHEN CONVERT(VARCHAR,DATEPART(QUARTER,D)) <= 2 THEN '1' ELSE '2' END)) ";
  // Kind 25 spells the Portuguese month names out in a CASE on SQL Server.
  const std::vector<C> casos = {
      {0, " FORMAT(D,'DD') ", " DATEPART(DAY,D) "},
      {1, " FORMAT(D,'W') ", " DATEPART(WEEKDAY,D) "},
      {2, " FORMAT(D,'WW') ", " DATEPART(WEEK,D) "},
      {3, " FORMAT(D,'MM/DD') ", " RIGHT(CONVERT(VARCHAR,D, 111),5) "},
      {4, " FORMAT(D,'MMDD') ", " RIGHT(CONVERT(VARCHAR,D, 112),4) "},
      {5, " FORMAT(D,'MM') ", " LEFT(CONVERT(VARCHAR,D, 110),2) "},
      {6, " FORMAT(D,'MM/YYYY') ", " RIGHT(CONVERT(VARCHAR,D, 103),7) "},
      {7, " FORMAT(D,'MMMM/YYYY') ", " CONVERT(VARCHAR,DATENAME(MONTH,D) + '/' + DATENAME(YEAR,D)) "},
      {8, " FORMAT(D,'YYYY') ", " CONVERT(VARCHAR,DATEPART(YEAR,D)) "},
      {9, " FORMAT(D,'YYYY/MM') ", " CONVERT(VARCHAR(7),D, 111) "},
      {10, " FORMAT(D,'YYYYMM') ", " CONVERT(VARCHAR(6),D, 112) "},
      {11, " FORMAT(D,'YYYY/') & CHOOSE(FORMAT(D,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ",
       " CONVERT(VARCHAR,DATEPART(YEAR,D)) + '/' + " + bimestre},
      {12, " FORMAT(D,'YYYY/Q') ", " CONVERT(VARCHAR,DATEPART(YEAR,D)) + '/' + CONVERT(VARCHAR,DATEPART(QUARTER,D)) "},
      {13, " FORMAT(D,'YYYY/') & IIF(FORMAT(D,'Q') <= 2, 1, 2) ",
       " CONVERT(VARCHAR,DATEPART(YEAR,D)) + '/' + " + semestre},
      {14, " FORMAT(D,'Q') ", " CONVERT(VARCHAR,DATEPART(QUARTER,D)) "},
      {15, " FORMAT(D,'Q/YYYY') ", " CONVERT(VARCHAR,DATEPART(QUARTER,D)) + '/' + CONVERT(VARCHAR,DATEPART(YEAR,D)) "},
      {16, " FORMAT(D,'DD/MM/YYYY') ", " CONVERT(VARCHAR,D, 103) "},
      {17, " FORMAT(D,'YYYY/MM/DD') ", " CONVERT(VARCHAR,D, 111) "},
      {18, " FORMAT(D,'DD/MM/YYYY HH:MM:SS') ", " CONVERT(VARCHAR,D, 103) + ' ' + CONVERT(VARCHAR,D, 08) "},
      {19, " FORMAT(D,'YYYY/MM/DD HH:MM:SS') ", " CONVERT(VARCHAR,D, 111) + ' ' + CONVERT(VARCHAR,D, 08) "},
      {20, " FORMAT(D,'HH') ", " DATEPART(HOUR,D) "},
      {21, " FORMAT(D,'HH:MM:SS') ", " CONVERT(VARCHAR,D, 08) "},
      {22, " FORMAT(D,'0') ", " CONVERT(INT,D) "},
      {23, " FORMAT(D,'STANDARD') ", " CONVERT(MONEY,D) "},
      {24, " FORMAT(D,'CURRENCY') ", " CONVERT(MONEY,D) "},
      {25, " FORMAT(D,'MMMM') ",
       " (CASE DATEPART(MONTH,D) WHEN 1 THEN 'janeiro' WHEN 2 THEN 'fevereiro' WHEN 3 THEN 'março' WHEN 4 THEN "
       "'abril' WHEN 5 THEN 'maio' WHEN 6 THEN 'junho' WHEN 7 THEN 'julho' WHEN 8 THEN 'agosto' WHEN 9 THEN "
       "'setembro' WHEN 10 THEN 'outubro' WHEN 11 THEN 'novembro' WHEN 12 THEN 'dezembro' END) "},
      {26, " IIF(FORMAT(D,'Q') <= 2, 1, 2) ", " " + semestre},
      {27, " CHOOSE(FORMAT(D,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ", " " + bimestre},
      {28, "", ""},
      {-1, "", ""},
  };
  Dialetos d;
  for (const auto& c : casos) {
    EXPECT_EQ(c.access, d.access.Con_Format(x, c.tipo)) << "kind " << c.tipo;
    EXPECT_EQ(c.sql, d.sql.Con_Format(x, c.tipo)) << "kind " << c.tipo;
    // Other kinds give an empty string for every kind number, including the valid ones.
    EXPECT_EQ("", d.outro.Con_Format(x, c.tipo)) << "kind " << c.tipo;
  }
}

}  // namespace
}  // namespace data
