// Conversions, Currency and Val against the runtime's documented behaviour,
// under the Brazilian regional settings unless a test switches them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vb/error.h"
#include "vb/format.h"
#include "vb/regional.h"
#include "vb/variant.h"

namespace vb {
namespace {

// Runs f and returns the vb::Error number it raised, or 0.
template <class F>
long ErrorOf(F&& f) {
  // Errors of other types pass through and fail the test.
  try {
    f();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

TEST(CLng, RoundsHalvesToEven) {
  // Negative halves also go to the even neighbour; -2147483648.5 rounds to the even -2147483648,
  // which is in range.
  struct { double in; int32_t out; } cases[] = {
      {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3},
      {-0.4, 0}, {2147483647.0, 2147483647}, {-2147483648.0, INT32_MIN}, {-2147483648.5, INT32_MIN},
  };
  for (auto c : cases) EXPECT_EQ(c.out, CLng(c.in)) << c.in;
}

TEST(CInt, RoundsHalvesToEvenAndChecksRange) {
  EXPECT_EQ(32767, CInt(32767.4));
  EXPECT_EQ(-32768, CInt(-32768.5));  // rounds to the even -32768, in range
  // 32767.5 rounds to the even 32768, one past the maximum.
  EXPECT_EQ(kOverflow, ErrorOf([] { CInt(32767.5); }));
  EXPECT_EQ(kOverflow, ErrorOf([] { CInt(-32769.0); }));
  EXPECT_EQ(kOverflow, ErrorOf([] { CLng(2147483647.5); }));
  EXPECT_EQ(kOverflow, ErrorOf([] { CByte(-1.0); }));
  EXPECT_EQ(kOverflow, ErrorOf([] { CByte(255.5); }));  // 256 after rounding
  EXPECT_EQ(255, CByte(255.4));
  // 1e300 exceeds FLT_MAX.
  EXPECT_EQ(kOverflow, ErrorOf([] { CSng(1e300); }));
}

TEST(Conversions, NullEmptyAndTextErrors) {
  EXPECT_EQ(kInvalidUseOfNull, ErrorOf([] { CLng(Null); }));
  EXPECT_EQ(kInvalidUseOfNull, ErrorOf([] { CDbl(Null); }));
  EXPECT_EQ(kInvalidUseOfNull, ErrorOf([] { CCur(Null); }));
  EXPECT_EQ(kInvalidUseOfNull, ErrorOf([] { CStr(Null); }));
  EXPECT_EQ(kInvalidUseOfNull, ErrorOf([] { CBool(Null); }));
  EXPECT_EQ(kInvalidUseOfNull, ErrorOf([] { CDate(Null); }));
  // Text that is not a number raises 13, empty text included, while Empty itself reads as 0, "" or
  // False.
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { CLng("abc"); }));
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { CDbl(""); }));
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { CDbl("12abc"); }));
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { CBool("talvez"); }));
  // There is no 31 February, so the date text is rejected.
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { CDate("31/02/2026"); }));
  EXPECT_EQ(0, CLng(Empty));
  EXPECT_EQ(0.0, CDbl(Empty));
  EXPECT_EQ("", CStr(Empty));
  EXPECT_FALSE(CBool(Empty));
  EXPECT_EQ(0, CCur(Empty).Scaled());
}

// The error carries the Portuguese description and, as Source, the name ToWhole received.
TEST(Conversions, ErrorsCarryThePortugueseText) {
  try {
    CLng(Null);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ("Uso inválido de Null", e.Description());
    EXPECT_EQ("CLng", e.Source());
  }
}

TEST(CDbl, ReadsRegionalText) {
  // Under the Brazilian settings "." groups thousands and "," is the decimal sign, so "1.5" reads
  // as 15. A trailing minus or parentheses negate, and a currency sign may lead.
  struct { const char* in; double out; } cases[] = {
      {"1.234,56", 1234.56}, {"1234,56", 1234.56}, {" 12 ", 12}, {"-3,5", -3.5}, {"3,5-", -3.5},
      {"(3,5)", -3.5}, {"R$ 1.000,00", 1000}, {"R$-2,5", -2.5}, {"1,5E3", 1500}, {"1e-2", 0.01},
      {",5", 0.5}, {"+7", 7}, {"&H10", 16}, {"&HFFFF", -1}, {"&O17", 15}, {"1.5", 15},
      {"Verdadeiro", -1}, {"falso", 0},
  };
  for (auto c : cases) EXPECT_DOUBLE_EQ(c.out, CDbl(c.in)) << c.in;
  // Each of these texts must raise type mismatch rather than give a partial number.
  for (const char* bad : {"1,2,3", "abc", "1,5 2", "--1", "1e", "&H", "R$", "(3,5", "1.234,5.6"})
    EXPECT_EQ(kTypeMismatch, ErrorOf([bad] { CDbl(bad); })) << bad;
}

TEST(CDbl, FollowsTheRegionalSettingsInForce) {
  // United States settings hold for the rest of this test.
  ScopedRegionalSettings us(RegionalSettings::UnitedStates());
  EXPECT_DOUBLE_EQ(1234.56, CDbl("1,234.56"));
  EXPECT_DOUBLE_EQ(1.5, CDbl("1.5"));
  EXPECT_EQ("1234.5", CStr(1234.5));
  EXPECT_EQ("True", CStr(true));
}

TEST(CDbl, OfOtherTypes) {
  EXPECT_EQ(-1.0, CDbl(true));
  EXPECT_EQ(0.0, CDbl(false));
  // Scaled 12345 is 1,2345, with four decimals.
  EXPECT_EQ(1.2345, CDbl(Currency::FromScaled(12345)));
  EXPECT_EQ(46387.5, CDbl(Date{46387.5}));
  EXPECT_EQ(7, CLng(int16_t{7}));
  // CLng rounds Currency on its scaled integer: 6,5 goes to 6 and 7,5 goes to 8, and -7,5 mirrors
  // it to -8.
  EXPECT_EQ(6, CLng(Currency::FromScaled(65000)));   // 6,5 halves to even
  EXPECT_EQ(8, CLng(Currency::FromScaled(75000)));
  EXPECT_EQ(-8, CLng(Currency::FromScaled(-75000)));
}

TEST(CCur, RoundsToFourDecimalsOnTheDecimalValue) {
  // Rounding is applied to the 15-digit decimal value, not to the binary double: 2.675 gives
  // 26750, and 0.00015 and 0.00025 both round to the even 2.
  struct { double in; int64_t scaled; } cases[] = {
      {1.5, 15000},        {0.00005, 0},          {0.00015, 2},      {0.00025, 2},
      {-0.00015, -2},      {2.675, 26750},        {1.23456, 12346},  {1.00005, 10000},
      {1.00015, 10002},    {922337203685477.0, 9223372036854770000},
  };
  for (auto c : cases) EXPECT_EQ(c.scaled, CCur(c.in).Scaled()) << c.in;
  // Both values lie beyond the largest Currency, 922337203685477,5807.
  EXPECT_EQ(kOverflow, ErrorOf([] { CCur(1e16); }));
  EXPECT_EQ(kOverflow, ErrorOf([] { CCur(922337203685478.0); }));
  EXPECT_EQ(123456, CCur("12,3456").Scaled());
  // Text keeps every digit, beyond the 15 a double holds.
  EXPECT_EQ(1234567890123456LL, CCur("123.456.789.012,3456").Scaled());
  EXPECT_EQ(2, CCur("0,00015").Scaled());
  EXPECT_EQ(2, CCur("0,00025").Scaled());
  // The part past the half makes it round away from zero, to -3.
  EXPECT_EQ(-3, CCur("-0,000250001").Scaled());
  EXPECT_EQ(15000, CCur("15E-1").Scaled());
  EXPECT_EQ(-10000, CCur("Verdadeiro").Scaled());
  // The smallest amount is representable, but its positive counterpart overflows.
  EXPECT_EQ(INT64_MIN, CCur("-922.337.203.685.477,5808").Scaled());
  EXPECT_EQ(kOverflow, ErrorOf([] { CCur("922.337.203.685.477,5808"); }));
  EXPECT_EQ(kOverflow, ErrorOf([] { CCur("1E20"); }));
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { CCur("1,2,3"); }));
  EXPECT_EQ(-10000, CCur(true).Scaled());
}

TEST(Currency, ArithmeticIsExactAndChecksOverflow) {
  Currency a = Currency::FromScaled(1);      // 0,0001
  Currency b = Currency::FromScaled(2);
  EXPECT_EQ(3, (a + b).Scaled());
  EXPECT_EQ(-1, (a - b).Scaled());
  // 1,5 x 0,0001 = 0,00015 -> 0,0002 (halves to even); 2,5 x 0,0001 -> 0,0002
  EXPECT_EQ(2, (Currency::FromScaled(15000) * a).Scaled());
  EXPECT_EQ(2, (Currency::FromScaled(25000) * a).Scaled());
  EXPECT_EQ(4, (Currency::FromScaled(35000) * a).Scaled());
  EXPECT_EQ(-2, (Currency::FromScaled(-25000) * a).Scaled());
  EXPECT_EQ(Currency::FromLong(6), Currency::FromLong(2) * Currency::FromLong(3));
  Currency max = Currency::FromScaled(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(kOverflow, ErrorOf([&] { max + a; }));
  EXPECT_EQ(kOverflow, ErrorOf([&] { -max - b; }));
  EXPECT_EQ(kOverflow, ErrorOf([&] { max * Currency::FromLong(2); }));
  EXPECT_EQ(kOverflow, ErrorOf([] { Currency::FromLong(1000000000000000); }));
  Currency acc;
  // Ten Currency tenths add up to exactly 1, which ten doubles would not.
  for (int i = 0; i < 10; ++i) acc += Currency::FromDouble(0.1);
  EXPECT_EQ(Currency::FromLong(1), acc);
}

TEST(CStr, WritesTheRuntimesText) {
  // Doubles keep 15 significant digits, so 0.1 + 0.2 shows "0,3", and they switch to exponent form
  // below 0,0001 or from 1E+15 on. A whole serial shows only the date, a serial below 1 only the
  // time, and serial 1 is 31/12/1899.
  struct { Variant in; const char* out; } cases[] = {
      {1234.5, "1234,5"},       {-0.25, "-0,25"},        {1e15, "1E+15"},
      {999999999999999.0, "999999999999999"},            {0.0001, "0,0001"},
      {0.00001, "1E-05"},       {1.5e20, "1,5E+20"},     {0.1 + 0.2, "0,3"},
      {1.0 / 3, "0,333333333333333"},                    {int32_t{-42}, "-42"},
      {true, "Verdadeiro"},     {false, "Falso"},        {Currency::FromScaled(15000), "1,5"},
      {Currency::FromScaled(-1), "-0,0001"},             {Currency::FromScaled(20000), "2"},
      {1.1f, "1,1"},            {"texto", "texto"},      {Date{46387.0}, "31/12/2026"},
      {Date{46387.5}, "31/12/2026 12:00:00"},            {Date{0.25}, "06:00:00"},
      {Date{0.0}, "00:00:00"},  {Date{1.0}, "31/12/1899"},
  };
  // auto& avoids copying each Variant row.
  for (auto& c : cases) EXPECT_EQ(c.out, CStr(c.in)) << c.out;
}

TEST(CBool, NumbersAndWords) {
  EXPECT_TRUE(CBool(-1.0));
  EXPECT_TRUE(CBool(0.1));
  EXPECT_FALSE(CBool(0.0));
  // Words match case-insensitively after trimming, and numeric text counts by its value, so "0,0"
  // is false.
  EXPECT_TRUE(CBool("Verdadeiro"));
  EXPECT_TRUE(CBool("TRUE"));
  EXPECT_FALSE(CBool(" falso "));
  EXPECT_TRUE(CBool("2"));
  EXPECT_FALSE(CBool("0,0"));
  EXPECT_TRUE(CBool(Currency::FromScaled(1)));
}

TEST(IsNumeric, TextAndTypes) {
  EXPECT_TRUE(IsNumeric("1.234,56"));
  EXPECT_TRUE(IsNumeric(" 12 "));
  // Empty and Booleans count as numeric, while Date values and date texts do not.
  EXPECT_TRUE(IsNumeric(Empty));
  EXPECT_TRUE(IsNumeric(true));
  EXPECT_TRUE(IsNumeric(Currency{}));
  EXPECT_FALSE(IsNumeric(""));
  EXPECT_FALSE(IsNumeric("12a"));
  EXPECT_FALSE(IsNumeric(Null));
  EXPECT_FALSE(IsNumeric(Date{1}));
  EXPECT_FALSE(IsNumeric("31/12/2026"));
  EXPECT_TRUE(Variant("7").IsNumeric());
}

TEST(IsDate, RegionalText) {
  // Both day/month and year-first orders are accepted, as are two-digit years, month names, times
  // alone and AM/PM.
  for (const char* yes : {"31/12/2026", "31/12/26", "2026-12-31", "31/12/2026 14:05", "14:05:30",
                          "31-12-2026 23:59:59", "2026/12/31", "31 dez 2026", "31 de dezembro de 2026",
                          "2:05 PM", "12/31/2026"})
    EXPECT_TRUE(IsDate(yes)) << yes;
  // Rejections include 29 February in a non-leap year, hours or minutes out of range, a bare year
  // and trailing text.
  for (const char* no : {"", "abc", "32/12/2026", "31/13/2026", "29/02/2026", "25:00", "12:60",
                         "2026", "1.234,56", "31/12/2026 x"})
    EXPECT_FALSE(IsDate(no)) << no;
  EXPECT_TRUE(IsDate(Date{5}));
  // A plain number is not a date for IsDate, even though CDate accepts it.
  EXPECT_FALSE(IsDate(5.0));
  EXPECT_FALSE(IsDate(Null));
}

TEST(CDate, ReadsDayMonthYear) {
  EXPECT_EQ(46387.0, CDate("31/12/2026").serial);
  EXPECT_EQ(46387.0, CDate("31/12/26").serial);
  EXPECT_EQ(46387.0, CDate("2026-12-31").serial);
  EXPECT_EQ(46387.0, CDate("12/31/2026").serial);  // not a day/month: read as month/day
  // An ambiguous text is read day first.
  EXPECT_EQ(46054.0, CDate("01/02/2026").serial);  // 1 February, not 2 January
  EXPECT_EQ(10959.0, CDate("01/01/30").serial);    // 1930
  EXPECT_EQ(47119.0, CDate("01/01/29").serial);    // 2029
  // The time adds its fraction of a day to the date's serial.
  EXPECT_DOUBLE_EQ(46387.0 + (14 * 3600 + 5 * 60) / 86400.0, CDate("31/12/2026 14:05").serial);
  EXPECT_DOUBLE_EQ(14.0 / 24, CDate("2:00 PM").serial);
  EXPECT_EQ(46387.0, CDate(46387.0).serial);
  // A serial of 1e9 lies beyond the years CDate allows.
  EXPECT_EQ(kOverflow, ErrorOf([] { CDate(1e9); }));
}

TEST(Val, ReadsTheLeadingNumberWithAPoint) {
  struct { const char* in; double out; } cases[] = {
      {"  12.5abc", 12.5}, {"1,5", 1},       {"", 0},          {"abc", 0},   {"1 2 3", 123},
      {"-  5", -5},        {" +3.25", 3.25}, {"1e3", 1000},    {"2D2", 200}, {"1.5.6", 1.5},
      {"&H1F", 31},        {"&HFFFF", -1},   {"&H10000", 65536}, {"&O17", 15}, {"&Hzz", 0},
      {"\t\n42", 42},      {".5", 0.5},      {"1e", 1},        {"0012", 12},
  };
  for (auto c : cases) EXPECT_DOUBLE_EQ(c.out, Val(c.in)) << c.in;
  // An exponent past the double's range raises overflow instead of giving infinity.
  EXPECT_EQ(kOverflow, ErrorOf([] { Val("1e400"); }));
}

TEST(IntFix, FloorAndTruncate) {
  EXPECT_EQ(-3.0, Int(-2.5));
  EXPECT_EQ(-2.0, Fix(-2.5));
  EXPECT_EQ(2.0, Int(2.9));
  EXPECT_EQ(2.0, Fix(2.9));
}

TEST(Variant, TypesAndEquality) {
  EXPECT_EQ(vbEmpty, Variant().Type());
  EXPECT_EQ(vbNull, Variant(Null).Type());
  EXPECT_EQ(vbInteger, Variant(int16_t{1}).Type());
  // A plain int literal builds an int32_t, hence vbLong.
  EXPECT_EQ(vbLong, Variant(1).Type());
  EXPECT_EQ(vbDouble, Variant(1.0).Type());
  EXPECT_EQ(vbCurrency, Variant(Currency{}).Type());
  EXPECT_EQ(vbDate, Variant(Date{}).Type());
  EXPECT_EQ(vbString, Variant("a").Type());
  EXPECT_EQ(vbBoolean, Variant(true).Type());
  EXPECT_EQ(vbByte, Variant(uint8_t{1}).Type());
  // Mixed types compare through doubles. Empty equals both "" and 0, Null does not even equal
  // Null, and "1,5" is parsed under the regional settings.
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  EXPECT_TRUE(Variant(Currency::FromLong(2)) == Variant(2));
  EXPECT_TRUE(Variant("abc") == Variant("abc"));
  EXPECT_FALSE(Variant("abc") == Variant("ABC"));
  EXPECT_TRUE(Variant(Empty) == Variant(""));
  EXPECT_TRUE(Variant(Empty) == Variant(0));
  EXPECT_FALSE(Variant(Null) == Variant(Null));
  EXPECT_TRUE(Variant("1,5") == Variant(1.5));
  EXPECT_TRUE(Variant(true) == Variant(-1));
}

}  // namespace
}  // namespace vb
