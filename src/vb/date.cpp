/*
 * Converts between serial day numbers and civil dates, and builds and reads Date values on top of
 * that. Civil conversion goes through days since 1970 plus a fixed offset. Building normalises the
 * year window and month overflow before converting; reading a part splits the serial into a whole
 * day and seconds rounded to the nearest second, then converts the day back.
 */
#include "vb/date.h"

#include <cmath>

#include "vb/datetime.h"
#include "vb/error.h"

namespace vb {

namespace {

// Days between 1970-01-01 and a civil date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // A March-based year puts the leap day last; doy counts days from March, e.g. m = 3 gives
  // (153*0+2)/5 = 0 and m = 4 gives (153+2)/5 = 31.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = static_cast<int>(y + (*month <= 2));
}

constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 is day 25569

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

// ---- Serial <-> parts -------------------------------------------------------

int64_t SerialDayFromCivil(int year, int month, int day) {
  // Day 1 is converted and the rest added, so a day past the month's end rolls into later months
  // instead of being rejected.
  return DaysFromCivil(year, month, 1) + kEpochOffset + (day - 1);
}

void CivilFromSerialDay(int64_t serialDay, int* year, int* month, int* day) {
  CivilFromDays(serialDay - kEpochOffset, year, month, day);
}

double CombineDayAndSeconds(int64_t day, int64_t seconds) {
  // Seconds are floored into whole days, so the remainder lies in 0..86399. Below day 0 the
  // fraction is subtracted: day -2 with 43200 seconds gives -2.5.
  day += FloorDiv(seconds, 86400);
  seconds -= FloorDiv(seconds, 86400) * 86400;
  double frac = static_cast<double>(seconds) / 86400.0;
  return day >= 0 ? static_cast<double>(day) + frac : static_cast<double>(day) - frac;
}

void SplitSerial(double serial, int64_t* day, int* seconds) {
  // Far outside the valid dates: no calendar to read, and no overflow either.
  if (!std::isfinite(serial) || std::fabs(serial) > 1e9) { *day = 0; *seconds = 0; return; }
  double whole = std::trunc(serial);
  // The fraction is read as an absolute value, matching how CombineDayAndSeconds stores negative
  // serials.
  double frac = std::fabs(serial - whole);
  int64_t d = static_cast<int64_t>(whole);
  int64_t s = std::llround(frac * 86400.0);
  // Rounding can reach a full day (0.9999999 gives 86400 seconds); it then carries into the next
  // day with 0 seconds.
  if (s >= 86400) { s -= 86400; ++d; }
  *day = d;
  *seconds = static_cast<int>(s);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[(month - 1) % 12];
}

// ---- DateSerial / TimeSerial --------------------------------------------------

namespace {
int64_t SerialDay(int year, int month, int day) {
  if (year >= 0 && year < 30) year += 2000;
  else if (year >= 30 && year < 100) year += 1900;
  int64_t m0 = static_cast<int64_t>(month) - 1;
  // Month overflow rolls into the year by floor division: month 0 is December of the year before,
  // and month -11 (m0 -12) is its January.
  int64_t y = year + FloorDiv(m0, 12);
  m0 -= FloorDiv(m0, 12) * 12;
  // Checked after the roll-over, so DateSerial(9999, 13, 1) lands in year 10000 and raises.
  if (y < 100 || y > 9999) Raise(kInvalidProcedureCall, {}, "DateSerial");
  int64_t serial = SerialDayFromCivil(static_cast<int>(y), static_cast<int>(m0 + 1), 1) + day - 1;
  // The day is added after conversion and may cross months or years, so the serial itself is
  // checked again.
  if (serial < kMinDateSerial || serial > 2958465) Raise(kInvalidProcedureCall, {}, "DateSerial");
  return serial;
}
}  // namespace

Date DateSerial(int year, int month, int day) {
  return Date{static_cast<double>(SerialDay(year, month, day))};
}

Date TimeSerial(int hour, int minute, int second) {
  int64_t secs = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
  // No range check or carry into a date: 25 hours gives 1.0416..., more than one day.
  return Date{static_cast<double>(secs) / 86400.0};
}

Date Date::FromParts(int year, int month, int day, int hour, int minute, int second) {
  int64_t d = SerialDay(year, month, day);
  int64_t secs = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
  double serial = CombineDayAndSeconds(d, secs);
  // The 1e-9 absorbs floating error at the upper bound.
  if (serial < kMinDateSerial || serial > kMaxDateSerial + 1e-9)
    Raise(kInvalidProcedureCall, {}, "DateSerial");
  return Date{serial};
}

// ---- Parts ------------------------------------------------------------------

namespace {
struct Parts {
  int year, month, day, hour, minute, second;
};
// Each part accessor splits and converts the serial again, so reading all six parts does the work
// six times.
Parts PartsOf(double serial) {
  int64_t d;
  int s;
  SplitSerial(serial, &d, &s);
  Parts p;
  CivilFromSerialDay(d, &p.year, &p.month, &p.day);
  p.hour = s / 3600;
  p.minute = s / 60 % 60;
  p.second = s % 60;
  return p;
}
}  // namespace

int Date::Year() const { return PartsOf(serial).year; }
int Date::Month() const { return PartsOf(serial).month; }
int Date::Day() const { return PartsOf(serial).day; }
int Date::Hour() const { return PartsOf(serial).hour; }
int Date::Minute() const { return PartsOf(serial).minute; }
int Date::Second() const { return PartsOf(serial).second; }

int Date::Weekday() const {
  int64_t d;
  int s;
  SplitSerial(serial, &d, &s);
  // Day 0 (1899-12-30) was a Saturday.
  int64_t w = (d % 7 + 7 + 6) % 7;  // 0 = Sunday
  return static_cast<int>(w) + 1;
}

Date Date::DateOnly() const {
  int64_t d;
  int s;
  SplitSerial(serial, &d, &s);
  // A negative serial drops its fraction toward zero, keeping the day it belongs to: -1.25 gives
  // -1.
  return Date{static_cast<double>(d)};
}

}  // namespace vb
