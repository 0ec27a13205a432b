// Dates as the runtime and Jet keep them: a double counting days since
// 1899-12-30; the fraction is the time of day.
#pragma once

#include <compare>

namespace vb {

struct Date {
  double serial = 0.0;  // days since 1899-12-30 (day 0)

  constexpr auto operator<=>(const Date&) const = default;

  // DateSerial + TimeSerial. Month and day out of their range roll over as in
  // DateSerial (month 13 is January of the next year; years 0..29 are
  // 2000..2029 and 30..99 are 1930..1999); time parts roll over into the day.
  // Before day 0 the serial keeps the time counting forward from the day
  // (1899-12-29 06:00 is -1.25). Raises 5 outside the years 100..9999.
  static Date FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // The parts read the time rounded to the nearest second (see datetime.h).
  int Weekday() const;  // 1 = Sunday ... 7 = Saturday (vbSunday first)
  Date DateOnly() const;  // DateValue: the time dropped
};

}  // namespace vb
