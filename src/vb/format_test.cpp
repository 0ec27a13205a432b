// Format under the Brazilian regional settings (and the United States ones
// where a test proves nothing is hard-wired).
#include "vb/format.h"

#include <gtest/gtest.h>

#include "vb/datetime.h"
#include "vb/error.h"

namespace vb {
namespace {

// One row of a table test: the value, the pattern and the text Format must return for them.
struct Case {
  Variant value;
  const char* pattern;
  const char* expected;
};

// Every row is checked even after a failure, and the message names the pattern and the value's
// CStr text so the failing row can be found.
void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, Format(c.value, c.pattern)) << "pattern " << c.pattern << " value " << CStr(c.value);
}

// Each half is rounded away from zero; 99.995 carries into a new integer digit ("100,00"), and
// -0.004 rounds to zero yet keeps its minus sign.
TEST(Format, DigitPatternsRoundHalvesAwayOnTheDecimalValue) {
  ExpectAll({
      {2.675, "0.00", "2,68"},      // the double lies below 2.675
      {1.005, "0.00", "1,01"},      // idem
      {0.125, "0.00", "0,13"},
      {-0.005, "0.00", "-0,01"},
      {-2.675, "0.00", "-2,68"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.285, "0.00", "0,29"},
      {1.0 / 3, "0.00000000", "0,33333333"},
      {12345.678, "0.00000000", "12345,67800000"},
      {0.1 + 0.2, "0.00000000", "0,30000000"},
      {99.995, "0.00", "100,00"},
      {-0.004, "0.00", "-0,00"},    // the runtime keeps the sign of a value that rounds to zero
      {999999.995, "#,###,##0.00", "1.000.000,00"},
  });
}

// Named patterns match in any case; any nonzero number is "Sim", True counts as -1 ("-1,00"), and
// Currency::FromScaled(12345678) is 1234.5678, rounded to "1.234,57".
TEST(Format, NamedNumberFormats) {
  ExpectAll({
      {1234.5, "Standard", "1.234,50"},
      {0.0, "Standard", "0,00"},
      {-1234567.891, "standard", "-1.234.567,89"},
      {0.5, "STANDARD", "0,50"},
      {1234.5, "Fixed", "1234,50"},
      {-0.5, "Fixed", "-0,50"},
      {1234.5, "Currency", "R$1.234,50"},
      {-1234.5, "CURRENCY", "R$-1.234,50"},
      {0.256, "Percent", "25,60%"},
      {1234.5, "General Number", "1234,5"},
      {1234.5, "Scientific", "1,23E+03"},
      {0.000123, "Scientific", "1,23E-04"},
      {2.0, "Yes/No", "Sim"},
      {0.0, "Yes/No", "Não"},
      {true, "True/False", "Verdadeiro"},
      {0.0, "True/False", "Falso"},
      {1.0, "On/Off", "Ativado"},
      {0.0, "On/Off", "Desativado"},
      {Currency::FromScaled(12345678), "Standard", "1.234,57"},
      {int32_t{1500}, "Standard", "1.500,00"},
      {true, "Standard", "-1,00"},
  });
}

// Extra integer digits are never cut ("1234567" under "000000"), a lone "#" shows nothing for
// zero, and the trailing comma of "#,##0," divides 1234567 by 1000 to 1234.567 and rounds it to
// "1.235".
TEST(Format, ZeroFilledAndOptionalDigits) {
  ExpectAll({
      {417, "000000", "000417"},
      {1234567, "000000", "1234567"},
      {191, "00000000000", "00000000191"},
      {12345678000195.0, "00000000000000", "12345678000195"},
      {191, "00000000000000", "00000000000191"},
      {2.5, "##0.000", "2,500"},
      {1234.5678, "##0.000", "1234,568"},
      {0.5, "##0.000", "0,500"},
      {3.0, "######0", "3"},
      {0.0, "######0", "0"},
      {1234567.0, "#,###,##0", "1.234.567"},
      {0.0, "#,###,##0", "0"},
      {-1234.0, "#,###,##0", "-1.234"},
      {1234567.891, "#,###,##0.00", "1.234.567,89"},
      {12.3, "#,###,##0.00", "12,30"},
      {5, "00", "05"},
      {123, "00", "123"},
      {5, "000", "005"},
      {2.5, "0", "3"},
      {0.4, "0", "0"},
      {0.0, "#", ""},
      {7.0, "#", "7"},
      {5.0, "#.##", "5,"},
      {0.5, "#.##", ",5"},
      {1.25, "0.0#", "1,25"},
      {5.5, ".00", "5,50"},
      {0.5, ".00", ",50"},
      {1.2, "0.0#", "1,2"},
      {1234567.0, "#,##0,", "1.235"},
      {123456789.0, "00000-000", "123456-789"},
      {12345678.0, "00000-000", "12345-678"},
      {1e20, "0", "100000000000000000000"},
  });
}

// An empty second section falls back to the first with a minus sign, the minus goes before a
// leading literal ("-R$ 5,00"), and Null takes the fourth section.
TEST(Format, LiteralsSectionsAndPercent) {
  ExpectAll({
      {5.0, "0.00;(0.00)", "5,00"},
      {-5.0, "0.00;(0.00)", "(5,00)"},
      {0.0, "0.00;(0.00);\"zero\"", "zero"},
      {-5.0, "0.00;;\"zero\"", "-5,00"},
      {5.0, "\"R$ \"#,##0.00", "R$ 5,00"},
      {-5.0, "\"R$ \"#,##0.00", "-R$ 5,00"},
      {5.0, "0\\%", "5%"},
      {0.5, "0%", "50%"},
      {0.285, "0.0%", "28,5%"},
      {Null, "0.00;(0.00);\"zero\";\"nada\"", "nada"},
  });
}

// Text is read under the regional rules, so "1.234,5" is 1234.5 and "  7 " is 7; "abc" cannot be
// read and comes back unchanged.
TEST(Format, NullEmptyAndText) {
  ExpectAll({
      {Null, "0.00", ""},
      {Null, "Standard", ""},
      {Null, "dd/mm/yyyy", ""},
      {Empty, "0.00", ""},
      {Empty, "Standard", ""},
      {"12,5", "0.00", "12,50"},
      {"1.234,5", "Standard", "1.234,50"},
      {"  7 ", "000", "007"},
      {"abc", "0.00", "abc"},
      {"31/12/2026", "yyyy-mm-dd", "2026-12-31"},
      {"texto", "", "texto"},
      {1234.5, "", "1234,5"},
      {true, "", "Verdadeiro"},
  });
}

// d is a Thursday; "HH:MM" gives minutes because MM follows an hour, "y" is the day of the year
// (365), and "ww" counts weeks from Sunday: 3 January 2026, a Saturday, is week 1 and Sunday the
// 4th is week 2.
TEST(Format, DatePatterns) {
  Date d = Date::FromParts(2026, 12, 31, 14, 5, 9);
  Date morning = Date::FromParts(2026, 3, 7, 8, 4, 0);
  ExpectAll({
      {d, "DD/MM/YY", "31/12/26"},
      {d, "dd/mm/yyyy", "31/12/2026"},
      {d, "hh:mm:ss", "14:05:09"},
      {d, "yyyy/mm/dd hh:mm:ss", "2026/12/31 14:05:09"},
      {d, "HH:MM", "14:05"},
      {d, "YYYY/", "2026/"},
      {morning, "M", "3"},
      {morning, "MM", "03"},
      {morning, "Q", "1"},
      {d, "Q", "4"},
      {d, "MMMM", "dezembro"},
      {morning, "MMMM", "março"},
      {morning, "mmm", "mar"},
      {d, "yyyymmdd", "20261231"},
      {d, "yyyy-mm-dd", "2026-12-31"},
      {morning, "d/m/yy h:n:s", "7/3/26 8:4:0"},
      {d, "dddd", "quinta-feira"},
      {d, "ddd", "qui"},
      {d, "W", "5"},
      {d, "WW", "53"},
      {Date::FromParts(2026, 1, 3), "ww", "1"},
      {Date::FromParts(2026, 1, 4), "ww", "2"},
      {d, "MM/DD", "12/31"},
      {d, "MMDD", "1231"},
      {d, "MM/YYYY", "12/2026"},
      {d, "MMMM/YYYY", "dezembro/2026"},
      {d, "YYYYMM", "202612"},
      {d, "YYYY/Q", "2026/4"},
      {d, "Q/YYYY", "4/2026"},
      {d, "DD/MM/YYYY HH:MM:SS", "31/12/2026 14:05:09"},
      {d, "HH", "14"},
      {d, "y", "365"},
      {d, "hh:mm AM/PM", "02:05 PM"},
      {morning, "h:mm a/p", "8:04 a"},
      {d, "\"dia\" dd", "dia 31"},
      {d, "Short Date", "31/12/2026"},
      {d, "Long Date", "quinta-feira, 31 dezembro, 2026"},
      {d, "Medium Date", "31-dez-26"},
      {d, "General Date", "31/12/2026 14:05:09"},
      {d, "Short Time", "14:05"},
      {d, "Medium Time", "02:05 PM"},
      {d, "Long Time", "14:05:09"},
      {d, "c", "31/12/2026 14:05:09"},
      {46387.0, "dd/mm/yyyy", "31/12/2026"},  // a number read as a day serial
      {d, "0.00", "46387,59"},                // a date read as its serial
  });
}

// The whole part gives the day and the fraction is counted forward from its midnight, so -1.25 is
// 29/12/1899 at 06:00, not 18:00 of the day before.
TEST(Format, NegativeSerialsCountTheTimeForward) {
  EXPECT_EQ("29/12/1899 06:00", Format(Date{-1.25}, "dd/mm/yyyy hh:mm"));
  EXPECT_EQ("30/12/1899 12:00", Format(Date{0.5}, "dd/mm/yyyy hh:mm"));
  EXPECT_EQ("01/01/0100", Format(Date{-657434.0}, "dd/mm/yyyy"));
  EXPECT_EQ("31/12/9999 23:59:59", Format(Date::FromParts(9999, 12, 31, 23, 59, 59), "dd/mm/yyyy hh:mm:ss"));
}

// Each overload must give the Variant form's text: True is -1, 1.1f is read as its 7 significant
// digits ("1,1", not the float's long expansion), and a Currency with an empty pattern gives its
// CStr text.
TEST(Format, OverloadsAgreeWithTheVariantForm) {
  EXPECT_EQ("-1", Format(true, "0"));
  EXPECT_EQ("Verdadeiro", Format(true, ""));
  EXPECT_EQ("1,1", Format(1.1f, "General Number"));
  EXPECT_EQ("1,10", Format(1.1f, "0.00"));
  EXPECT_EQ("1.234,50", Format(Currency::FromScaled(12345000), "Standard"));
  EXPECT_EQ("1234,5", Format(Currency::FromScaled(12345000), ""));
  EXPECT_EQ("31/12/26", FormatDate(Date{46387}, "dd/mm/yy"));
  EXPECT_EQ("1.500,00", Format(1500, "Standard"));
  // A number that cannot be a date keeps its text under a date pattern.
  EXPECT_EQ("1E+300", Format(1e300, "dd/mm/yyyy"));
}

// Under the United States settings a negative currency is shown in parentheses, where the
// Brazilian one gives "R$-1.234,50", and the General Date uses a 12-hour clock.
TEST(Format, UnitedStatesSettings) {
  ScopedRegionalSettings us(RegionalSettings::UnitedStates());
  Date d = Date::FromParts(2026, 12, 31, 14, 5, 9);
  EXPECT_EQ("1,234.50", Format(1234.5, "Standard"));
  EXPECT_EQ("$1,234.50", Format(1234.5, "Currency"));
  EXPECT_EQ("($1,234.50)", Format(-1234.5, "Currency"));
  EXPECT_EQ("12/31/2026 2:05:09 PM", Format(d, "General Date"));
  EXPECT_EQ("December", Format(d, "mmmm"));
  EXPECT_EQ("True", Format(true, "True/False"));
}

// Only the two separators change from the default settings; the "/" and ":" in the pattern are
// replaced by them.
TEST(Format, SeparatorsComeFromTheSettings) {
  RegionalSettings s;
  s.dateSeparator = '-';
  s.timeSeparator = '.';
  ScopedRegionalSettings scoped(s);
  EXPECT_EQ("31-12-2026 14.05", Format(Date::FromParts(2026, 12, 31, 14, 5), "dd/mm/yyyy hh:mm"));
}

// Unlike Format, FormatNumber drops the sign of a value that rounds to zero ("0,00" for -0.001);
// text is read regionally before rounding, and unreadable text raises type mismatch.
TEST(FormatNumber, Helpers) {
  EXPECT_EQ("1.234,50", FormatNumber(1234.5));
  EXPECT_EQ("1234,500", FormatNumber(1234.5, 3, vbUseDefault, vbUseDefault, vbFalse));
  EXPECT_EQ(",50", FormatNumber(0.5, 2, vbFalse));
  EXPECT_EQ("(5,00)", FormatNumber(-5, 2, vbUseDefault, vbTrue));
  EXPECT_EQ("0,00", FormatNumber(-0.001));
  EXPECT_EQ("R$1.234,50", FormatCurrency(1234.5));
  EXPECT_EQ("(R$5,00)", FormatCurrency(-5, -1, vbUseDefault, vbTrue));
  EXPECT_EQ("25,60%", FormatPercent(0.256));
  EXPECT_EQ("", FormatNumber(Null));
  EXPECT_EQ("2,68", FormatNumber("2,675"));
  // The try block checks the error number, not just that an Error was thrown; FAIL is reached only
  // if nothing is raised.
  try {
    FormatNumber("abc");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(kTypeMismatch, e.Number());
  }
}

// Months run 1..12 and weekdays 1..7 from Sunday, so 7 is Saturday; 13 and 0 lie outside and
// raise.
TEST(FormatNumber, MonthAndWeekdayNames) {
  EXPECT_EQ("março", MonthName(3));
  EXPECT_EQ("dez", MonthName(12, true));
  EXPECT_EQ("sábado", WeekdayName(7));
  EXPECT_THROW(MonthName(13), Error);
  EXPECT_THROW(WeekdayName(0), Error);
}

}  // namespace
}  // namespace vb
