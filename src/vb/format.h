// Format and its relatives, under the regional settings in force
// (vb::Regional(), Brazilian by default: "1.234,50", "31/12/2026 14:05:00").
//
// Numbers are rounded on the decimal value the runtime sees (15 significant
// digits), halves away from zero, so Format(2.675, "0.00") is "2,68" and
// Format(1.005, "0.00") is "1,01" although the binary doubles lie below.
//
// Patterns understood (names in any case):
//   named numbers  "General Number", "Currency", "Fixed", "Standard", "Percent",
//                  "Scientific", "Yes/No", "True/False", "On/Off"
//   named dates    "General Date", "Long Date", "Medium Date", "Short Date",
//                  "Long Time", "Medium Time", "Short Time"
//   digit codes    0 # . , % E+ E- e+ e-, "literal", \c, up to four sections
//                  "positive;negative;zero;null"; a "," right before the
//                  decimal point (or the end) divides by 1000
//   date codes     d dd ddd dddd ddddd dddddd w ww m mm mmm mmmm q y yy yyyy
//                  h hh n nn s ss ttttt c AM/PM am/pm A/P a/p AMPM, "/" and ":"
//                  are the regional separators; m/mm after an hour or before
//                  seconds are minutes ("HH:MM" is hours and minutes)
// Nothing here raises for a pattern: unknown characters are copied.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "vb/date.h"
#include "vb/regional.h"
#include "vb/variant.h"

namespace vb {

// Format(value, pattern).
//  - Null and Empty give "" (a fourth section, when given, is used for Null).
//  - Numbers, Currency and Booleans (True is -1) follow a number pattern; with
//    a date pattern they are read as date serials (a number outside the
//    valid dates keeps its CStr text).
//  - Dates follow a date pattern; with a number pattern their serial is used.
//  - A text that reads as a number (regional rules) is formatted as that
//    number; one that reads as a date, with a date pattern, as that date;
//    any other text is returned unchanged.
//  - An empty pattern gives CStr's text (Booleans as "Verdadeiro"/"Falso").
// Never raises.
std::string Format(const Variant& value, std::string_view pattern = {});

// Faster paths for the hot cases, equal to Format(Variant(x), pattern).
std::string Format(double value, std::string_view pattern);
std::string Format(Currency value, std::string_view pattern);
std::string FormatDate(Date value, std::string_view pattern);
// Booleans and Singles go the Variant way (True is -1; a Single is read as
// its 7 significant digits), never through the double overload.
std::string Format(bool value, std::string_view pattern);
std::string Format(float value, std::string_view pattern);
// Whole numbers of any width, so that Format(1500, "Standard") picks no
// Boolean or Single by accident.
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
std::string Format(T value, std::string_view pattern) {
  return Format(static_cast<double>(value), pattern);
}

// The text CStr gives for a date: the short date, the long time, or both
// separated by a blank (day 0 shows only the time, so 0 is "00:00:00";
// midnight of any other day only the date).
std::string DateToText(Date value);

// FormatNumber / FormatCurrency / FormatPercent with the runtime's arguments.
// decimals < 0 takes 2 (the regional default). Tristate arguments: -1 true,
// 0 false, -2 the regional default (leading digit yes, parentheses no,
// grouping yes). Null gives ""; a text that is not a number raises 13.
enum Tristate : int { vbTrue = -1, vbFalse = 0, vbUseDefault = -2 };
std::string FormatNumber(const Variant& value, int decimals = -1, Tristate leadingDigit = vbUseDefault,
                         Tristate parensForNegative = vbUseDefault, Tristate groupDigits = vbUseDefault);
std::string FormatCurrency(const Variant& value, int decimals = -1, Tristate leadingDigit = vbUseDefault,
                           Tristate parensForNegative = vbUseDefault, Tristate groupDigits = vbUseDefault);
std::string FormatPercent(const Variant& value, int decimals = -1, Tristate leadingDigit = vbUseDefault,
                          Tristate parensForNegative = vbUseDefault, Tristate groupDigits = vbUseDefault);

// MonthName(1..12, abbreviate) and WeekdayName(1..7 from Sunday, abbreviate)
// in the regional language. Raise 5 out of range.
std::string MonthName(int month, bool abbreviate = false);
std::string WeekdayName(int weekday, bool abbreviate = false);

}  // namespace vb
