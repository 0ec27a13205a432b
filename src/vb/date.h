// Dates as the runtime and Jet keep them: a double counting days since
// 1899-12-30; the fraction is the time of day.
#pragma once

#include <compare>

namespace vb {

struct Date {
  double serial = 0.0;  // days since 1899-12-30 (day 0)

  constexpr auto operator<=>(const Date&) const = default;

  // DateSerial + TimeSerial. Month and day out of their range roll over as in
  // DateSerial (month 13 is January of the next year). Raises 5 outside the
  // years 100..9999.
  static Date FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Weekday() const;  // 1 = Sunday ... 7 = Saturday (vbSunday first)
  Date DateOnly() const;  // DateValue: the time dropped
};

}  // namespace vb
