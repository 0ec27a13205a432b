// Date serials, DateSerial/TimeSerial, DateAdd/DateDiff/DatePart and the
// reading of regional date texts.
#include "vb/datetime.h"

#include <gtest/gtest.h>

#include "vb/error.h"
#include "vb/format.h"
#include "vb/regional.h"

namespace vb {
namespace {

// Runs f and returns the number of the vb::Error it throws, or 0 when f returns normally; any
// other exception type passes through uncaught and fails the test.
template <class F>
long ErrorOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

// Renders day-first with a four-digit year and 24-hour time; "/" and ":" take the regional
// separators, so the expected strings below assume settings that give "/" and ":".
std::string Text(Date d) { return Format(d, "dd/mm/yyyy hh:nn:ss"); }

// Each row is year, month, day and the expected serial, covering the epoch, leap day 2000, both
// range ends, two-digit years (26 is 2026, 99 is 1999, 30 is 1930) and roll-over: 2026-13-01 is
// 2027-01-01, day 0 is 31/12/2025, month 0 is December 2025 (45992) and month -1 is November 2025
// (45962).
TEST(DateSerial, JetDayNumbers) {
  struct { int y, m, d; double serial; } cases[] = {
      {1899, 12, 30, 0},      {1899, 12, 31, 1},      {1900, 1, 1, 2},        {1899, 12, 29, -1},
      {2026, 12, 31, 46387},  {2000, 2, 29, 36585},   {100, 1, 1, -657434},   {9999, 12, 31, 2958465},
      {2026, 13, 1, 46388},   {2026, 1, 0, 46022},    {2026, 0, 1, 45992},    {2026, 2, 29, 46082},
      {26, 12, 31, 46387},    {99, 1, 1, 36161},      {30, 1, 1, 10959},      {2026, -1, 1, 45962},
  };
  // Exact equality holds because whole-day serials are exactly representable doubles.
  for (auto c : cases) EXPECT_EQ(c.serial, DateSerial(c.y, c.m, c.d).serial) << c.y << "-" << c.m << "-" << c.d;
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { DateSerial(10000, 1, 1); }));
  // Day 32 of December 9999 rolls into year 10000, so it raises like the year itself.
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { DateSerial(9999, 12, 32); }));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { DateSerial(-1, 1, 1); }));
}

TEST(DateSerial, PartsAndWeekday) {
  Date d = Date::FromParts(2026, 12, 31, 14, 5, 9);
  EXPECT_EQ(2026, d.Year());
  EXPECT_EQ(12, d.Month());
  EXPECT_EQ(31, d.Day());
  EXPECT_EQ(14, d.Hour());
  EXPECT_EQ(5, d.Minute());
  EXPECT_EQ(9, d.Second());
  // Weekday defaults to Sunday-first, so Thursday is 5.
  EXPECT_EQ(5, d.Weekday());  // Thursday
  EXPECT_EQ(46387.0, d.DateOnly().serial);
  EXPECT_EQ(7, Date{0}.Weekday());  // 30/12/1899 was a Saturday
  // Serial 1 is Sunday 31/12/1899: 1 counted from Sunday, 7 counted from Monday.
  EXPECT_EQ(1, Weekday(Date{1}));
  EXPECT_EQ(7, Weekday(Date{1}, vbMonday));
  EXPECT_EQ(4, Weekday(d, vbMonday));
  // Before day 0 the fraction still counts forward from the day.
  Date early = Date::FromParts(1899, 12, 29, 6, 0, 0);
  // Day -1 plus a forward quarter day gives -1 + 0.25 = -0.75?; no: the encoding stores the day as
  // the whole part and the time as a fraction of the same sign, so 06:00 on day -1 is -1.25 and
  // DateOnly keeps -1, not -2.
  EXPECT_DOUBLE_EQ(-1.25, early.serial);
  EXPECT_EQ(29, early.Day());
  EXPECT_EQ(6, early.Hour());
  EXPECT_EQ(-1.0, early.DateOnly().serial);
  // Day -1 is the day before Saturday 30/12/1899, so Friday, 6.
  EXPECT_EQ(6, early.Weekday());
}

TEST(DateSerial, TimesRoundToTheSecond) {
  // 86399.6 seconds rounds to 86400, which carries into 01/01/2027 00:00:00; 86399.4 rounds down
  // to 23:59:59 of the same day.
  Date almost{46387.0 + 86399.6 / 86400};
  EXPECT_EQ("01/01/2027 00:00:00", Text(almost));
  EXPECT_EQ("31/12/2026 23:59:59", Text(Date{46387.0 + 86399.4 / 86400}));
}

TEST(TimeSerial, RollsOver) {
  // Twelve hours is half a day; 25 hours is one day plus 1/24; 90 minutes equals 1:30; -1 hour is
  // expected as exactly -1/24.
  EXPECT_DOUBLE_EQ(0.5, TimeSerial(12, 0, 0).serial);
  EXPECT_DOUBLE_EQ(25.0 / 24, TimeSerial(25, 0, 0).serial);
  EXPECT_DOUBLE_EQ(TimeSerial(1, 30, 0).serial, TimeSerial(0, 90, 0).serial);
  EXPECT_DOUBLE_EQ(-1.0 / 24, TimeSerial(-1, 0, 0).serial);
  // FromParts also rolls hour 25 into 01:00 of the next day.
  EXPECT_EQ("01/01/2027 01:00:00", Text(Date::FromParts(2026, 12, 31, 25, 0, 0)));
}

TEST(DateAdd, Intervals) {
  // Base is 31/01/2026 10:30. Month steps clip day 31 to the month's last day (28/02, 30/11, 30/04
  // for "q" = 3 months); "w" 7 and "ww" 1 both add seven days; "h" 14 crosses midnight; "d" 1.5
  // and 2.5 both round to 2 under halves-to-even.
  Date d = Date::FromParts(2026, 1, 31, 10, 30, 0);
  struct { const char* iv; double n; const char* out; } cases[] = {
      {"m", 1, "28/02/2026 10:30:00"},    {"M", 13, "28/02/2027 10:30:00"},  {"m", -2, "30/11/2025 10:30:00"},
      {"yyyy", 2, "31/01/2028 10:30:00"}, {"q", 1, "30/04/2026 10:30:00"},   {"d", 1, "01/02/2026 10:30:00"},
      {"y", -31, "31/12/2025 10:30:00"},  {"w", 7, "07/02/2026 10:30:00"},   {"ww", 1, "07/02/2026 10:30:00"},
      {"h", 14, "01/02/2026 00:30:00"},   {"n", -31, "31/01/2026 09:59:00"}, {"s", 3600, "31/01/2026 11:30:00"},
      {"d", 1.5, "02/02/2026 10:30:00"},  {"d", 2.5, "02/02/2026 10:30:00"},
  };
  for (auto c : cases) EXPECT_EQ(c.out, Text(DateAdd(c.iv, c.n, d))) << c.iv << " " << c.n;
  // A leap day plus 4 years lands on another leap day; plus 1 year is clipped to 28/02.
  EXPECT_EQ("29/02/2028 00:00:00", Text(DateAdd("yyyy", 4, DateSerial(2024, 2, 29))));
  EXPECT_EQ("28/02/2025 00:00:00", Text(DateAdd("yyyy", 1, DateSerial(2024, 2, 29))));
  // Crossing day 0 keeps the time of day.
  EXPECT_EQ("29/12/1899 06:00:00", Text(DateAdd("d", -2, Date::FromParts(1899, 12, 31, 6, 0, 0))));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([&] { DateAdd("x", 1, d); }));
  // 2026 + 8000 years passes 9999, so error 5.
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([&] { DateAdd("yyyy", 8000, d); }));
}

TEST(DateDiff, CountsBoundaries) {
  // a and b are two minutes apart across New Year, so every calendar boundary from year to hour is
  // crossed once; "n" counts 00:00 and 00:01 (2) and "s" 120.
  Date a = Date::FromParts(2026, 12, 31, 23, 59, 0);
  Date b = Date::FromParts(2027, 1, 1, 0, 1, 0);
  EXPECT_EQ(1, DateDiff("yyyy", a, b));
  EXPECT_EQ(1, DateDiff("q", a, b));
  EXPECT_EQ(1, DateDiff("m", a, b));
  EXPECT_EQ(1, DateDiff("d", a, b));
  EXPECT_EQ(1, DateDiff("y", a, b));
  EXPECT_EQ(1, DateDiff("h", a, b));
  EXPECT_EQ(2, DateDiff("n", a, b));
  EXPECT_EQ(120, DateDiff("s", a, b));
  EXPECT_EQ(-1, DateDiff("d", b, a));
  // "w" counts whole weeks (none in two minutes); "ww" counts Sundays crossed by default.
  EXPECT_EQ(0, DateDiff("w", a, b));
  EXPECT_EQ(0, DateDiff("ww", a, b));  // Thursday to Friday: no Sunday crossed
  Date sat = DateSerial(2026, 12, 12), sun = DateSerial(2026, 12, 13);
  // Saturday to Sunday crosses one Sunday; with Saturday as first day no week start lies after the
  // first date.
  EXPECT_EQ(1, DateDiff("ww", sat, sun));
  EXPECT_EQ(0, DateDiff("ww", sat, sun, vbSaturday));
  EXPECT_EQ(0, DateDiff("w", sat, sun));
  // 1 to 20 January is 19 days, two whole weeks.
  EXPECT_EQ(2, DateDiff("w", DateSerial(2026, 1, 1), DateSerial(2026, 1, 20)));
  // Only month changes count, so 31 January to 1 December is 11 regardless of the days.
  EXPECT_EQ(11, DateDiff("m", DateSerial(2026, 1, 31), DateSerial(2026, 12, 1)));
  // -1.75 is day -1 and 1.25 is day 1, so two midnights lie between them.
  EXPECT_EQ(2, DateDiff("d", Date{-1.75}, Date{1.25}));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([&] { DateDiff("dd", a, b); }));
}

TEST(DatePart, Parts) {
  // For 31/12/2026 (not a leap year) the day of the year is 365 and, with Sunday-first weeks where
  // week 1 holds 1 January, the week is 53.
  Date d = Date::FromParts(2026, 12, 31, 14, 5, 9);
  EXPECT_EQ(2026, DatePart("yyyy", d));
  EXPECT_EQ(4, DatePart("q", d));
  EXPECT_EQ(12, DatePart("m", d));
  EXPECT_EQ(365, DatePart("y", d));
  EXPECT_EQ(31, DatePart("d", d));
  EXPECT_EQ(5, DatePart("w", d));
  EXPECT_EQ(4, DatePart("w", d, vbMonday));
  EXPECT_EQ(53, DatePart("ww", d));
  EXPECT_EQ(14, DatePart("h", d));
  EXPECT_EQ(5, DatePart("n", d));
  EXPECT_EQ(9, DatePart("s", d));
  // ISO-like weeks: 1 January 2027 is a Friday, so it belongs to the last week of 2026.
  EXPECT_EQ(53, DatePart("ww", DateSerial(2027, 1, 1), vbMonday, vbFirstFourDays));
  EXPECT_EQ(1, DatePart("ww", DateSerial(2027, 1, 4), vbMonday, vbFirstFourDays));
  EXPECT_EQ(1, DatePart("ww", DateSerial(2026, 1, 1), vbMonday, vbFirstFourDays));
  // 3/1/2026 is a Saturday; with Sunday-first full weeks, week 1 starts on Sunday 4 January, so
  // the 3rd is in 2025's last week, 52.
  EXPECT_EQ(52, DatePart("ww", DateSerial(2026, 1, 3), vbSunday, vbFirstFullWeek));
}

TEST(ParseDateText, RegionalTexts) {
  // Read under the default day-first settings: "12/31/2026" becomes month/day because 31 is no
  // month, "12/2026" takes the 1st, and a time alone lands on day 0 (30/12/1899), with "12:00 AM"
  // as midnight.
  struct { const char* in; const char* out; } cases[] = {
      {"31/12/2026", "31/12/2026 00:00:00"},          {"31/12/26", "31/12/2026 00:00:00"},
      {"2026-12-31", "31/12/2026 00:00:00"},          {"2026/12/31 08:15", "31/12/2026 08:15:00"},
      {"31/12/2026 14:05:30", "31/12/2026 14:05:30"}, {"31.12.2026", "31/12/2026 00:00:00"},
      {" 1/2/2026 ", "01/02/2026 00:00:00"},          {"12/31/2026", "31/12/2026 00:00:00"},
      {"5 mar 2026", "05/03/2026 00:00:00"},          {"5 de março de 2026", "05/03/2026 00:00:00"},
      {"Março 5, 2026", "05/03/2026 00:00:00"},       {"quinta-feira, 31 dezembro, 2026", "31/12/2026 00:00:00"},
      {"12/2026", "01/12/2026 00:00:00"},             {"2:05 PM", "30/12/1899 14:05:00"},
      {"12:00 AM", "30/12/1899 00:00:00"},            {"14:05", "30/12/1899 14:05:00"},
      {"29/02/2028", "29/02/2028 00:00:00"},          {"31/12/2026 2:05:09 pm", "31/12/2026 14:05:09"},
  };
  for (auto c : cases) {
    Date d;
    ASSERT_TRUE(ParseDateText(c.in, &d)) << c.in;
    EXPECT_EQ(c.out, Text(d)) << c.in;
  }
  // Rejected: extra or empty fields, four time parts, 13 with PM, hour 24, day 0, 30 February, a
  // month name or a year alone, a trailing dot; each must leave the 123 sentinel untouched.
  for (const char* bad : {"", "   ", "31/12/2026/1", "31//12/2026", "1:2:3:4", "13:00 PM", "31/12/2026 24:00",
                          "0/12/2026", "30/02/2026", "abril", "xyz 2026", "31/12/2026.", "2026"}) {
    Date d{123};
    EXPECT_FALSE(ParseDateText(bad, &d)) << bad;
    EXPECT_EQ(123.0, d.serial) << bad;
  }
}

TEST(ParseDateText, YearlessDatesUseTheClock) {
  // The injected clock supplies the year for a text without one, so "31/12" becomes 2030;
  // SetDateClock(nullptr) then puts the system clock back for the check below.
  SetDateClock([] { return Date::FromParts(2030, 6, 15, 10, 0, 0); });
  Date d;
  ASSERT_TRUE(ParseDateText("31/12", &d));
  EXPECT_EQ("31/12/2030 00:00:00", Text(d));
  SetDateClock(nullptr);
  EXPECT_GE(DateClockNow().Year(), 2024);
}

TEST(ParseDateText, MonthFirstSettings) {
  // Month-first settings read 1/2/2026 as 2 January, yet a first number above 12 still falls back
  // to day/month.
  ScopedRegionalSettings us(RegionalSettings::UnitedStates());
  Date d;
  ASSERT_TRUE(ParseDateText("1/2/2026", &d));
  EXPECT_EQ(DateSerial(2026, 1, 2).serial, d.serial);
  ASSERT_TRUE(ParseDateText("31/12/2026", &d));  // not month/day: read as day/month
  EXPECT_EQ(DateSerial(2026, 12, 31).serial, d.serial);
}

TEST(DateValue, DropsOrKeepsTheTime) {
  // DateValue keeps only day 46387; TimeValue keeps only 14:05 as a fraction of 1440 minutes;
  // unreadable texts raise 13 rather than 5.
  EXPECT_EQ(46387.0, DateValue("31/12/2026 14:05").serial);
  EXPECT_DOUBLE_EQ((14 * 60 + 5) / 1440.0, TimeValue("31/12/2026 14:05").serial);
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { DateValue("abc"); }));
  EXPECT_EQ(kTypeMismatch, ErrorOf([] { TimeValue("25:00"); }));
}

}  // namespace
}  // namespace vb
