// Date and time functions of the runtime over vb::Date (days since
// 1899-12-30, the fraction the time of day).
//
// Serials before day 0 are kept as the runtime and Jet keep them: the whole
// part is the day and the fraction counts forward from that day, so -1.25 is
// 1899-12-29 06:00 (not 1899-12-28 18:00). Every function here reads and
// writes that encoding; times are resolved to the second.
//
// Valid dates run from 0100-01-01 (serial -657434) to 9999-12-31 23:59:59
// (serial 2958465.99999).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "vb/date.h"

namespace vb {

inline constexpr double kMinDateSerial = -657434.0;
inline constexpr double kMaxDateSerial = 2958465.999988426;

// VbDayOfWeek / VbFirstWeekOfYear.
enum FirstDayOfWeek : int { vbUseSystemDayOfWeek = 0, vbSunday = 1, vbMonday = 2, vbTuesday = 3,
                            vbWednesday = 4, vbThursday = 5, vbFriday = 6, vbSaturday = 7 };
enum FirstWeekOfYear : int { vbUseSystem = 0, vbFirstJan1 = 1, vbFirstFourDays = 2, vbFirstFullWeek = 3 };

// DateSerial: years 0..29 are 2000..2029 and 30..99 are 1930..1999; a month
// or day out of its range rolls over (month 13 is January of the next year,
// day 0 the last day of the month before). Raises 5 when the result leaves
// the valid range.
Date DateSerial(int year, int month, int day);

// TimeSerial: hours, minutes and seconds roll over (TimeSerial(25, 0, 0) is
// day 1 at 01:00; negative values go back from midnight). Never raises.
Date TimeSerial(int hour, int minute, int second);

// The serial of a whole day and a time of day in seconds (0..86399), in the
// encoding above. Seconds out of that range carry into the day.
double CombineDayAndSeconds(int64_t day, int64_t seconds);
// Splits a serial into its day and its time of day in seconds, rounding to
// the nearest second (23:59:59.6 carries into the next day).
void SplitSerial(double serial, int64_t* day, int* seconds);

// The intervals "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (any
// case). An unknown interval raises 5.
//
// DateAdd: `number` is rounded to a whole number (halves to even). Months and
// years keep the day, cut to the month's last day (31/01 + 1 month is 28/02
// or 29/02); "y", "d" and "w" add days; "ww" weeks. Raises 5 when the result
// leaves the valid range.
Date DateAdd(std::string_view interval, double number, Date date);

// DateDiff: the number of interval boundaries between the two dates, positive
// when date2 is later ("d" counts midnights, "h" hour changes, "yyyy" year
// changes, "ww" the first days of the week crossed, "w" whole weeks).
int64_t DateDiff(std::string_view interval, Date date1, Date date2,
                 FirstDayOfWeek firstDay = vbSunday);

// DatePart: "yyyy" year, "q" quarter, "m" month, "y" day of the year, "d"
// day, "w" weekday counted from firstDay, "ww" week of the year, "h", "n", "s".
int DatePart(std::string_view interval, Date date, FirstDayOfWeek firstDay = vbSunday,
             FirstWeekOfYear firstWeek = vbFirstJan1);

// Weekday counted from firstDay (1 = firstDay).
int Weekday(Date date, FirstDayOfWeek firstDay = vbSunday);

// Reads a date and/or a time written as the regional settings read them:
// "31/12/2026", "31/12/26", "31-12-2026", "2026-12-31", "2026/12/31",
// "31/12" (this year), "12/2026" (the 1st), "31 dez 2026", "31 de dezembro de
// 2026", with or without a time "14:05", "14:05:30", "2:05 PM". A text whose
// first two numbers cannot be day/month but can be month/day is read as
// month/day, as the runtime does. Two-digit years: 00..29 are 2000..2029.
// Returns false (and leaves *out alone) when the text is not a valid date or
// time; a time alone gives day 0.
bool ParseDateText(std::string_view text, Date* out);

// DateValue / TimeValue of a text: the date part (time dropped) or the time
// part (day 0). Raise 13 when the text is not a date.
Date DateValue(std::string_view text);
Date TimeValue(std::string_view text);

// The clock used where a date needs "today" (a date text without its year).
// The default is the system's local time; the platform layer points it at
// its settable clock so that tests control it.
void SetDateClock(std::function<Date()> clock);
Date DateClockNow();

// Days of a month (28..31).
int DaysInMonth(int year, int month);

// The serial day of a valid civil date, and the civil date of a serial day
// (no range check, no roll-over: the building blocks of the above).
int64_t SerialDayFromCivil(int year, int month, int day);
void CivilFromSerialDay(int64_t serialDay, int* year, int* month, int* day);

}  // namespace vb
