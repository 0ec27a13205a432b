/*
 * Implements the runtime's date arithmetic and date reading on the serial helpers. DateAdd,
 * DateDiff, Weekday and DatePart parse an interval code, split each serial into a day and seconds,
 * and work in whole days, months or linear seconds. A replaceable clock guarded by a mutex
 * supplies the current date. ParseDateText splits a string into numbers and words with the
 * separator before each, picks out a time first, then reads the remaining numbers and at most one
 * month name as a date using the regional order and a two-digit year window; DateValue and
 * TimeValue keep only the day or only the time.
 */
#include "vb/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "vb/error.h"
#include "vb/regional.h"

namespace vb {

namespace {

enum class Interval { kYear, kQuarter, kMonth, kDayOfYear, kDay, kWeekday, kWeek, kHour, kMinute, kSecond };

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive and exact in length: "yyyy" is year, a lone "y" day of year, "ww" week;
// anything else, an empty string included, raises.
Interval ParseInterval(std::string_view s) {
  char a = s.size() > 0 ? Lower(s[0]) : 0;
  char b = s.size() > 1 ? Lower(s[1]) : 0;
  if (s.size() == 4 && a == 'y' && b == 'y' && Lower(s[2]) == 'y' && Lower(s[3]) == 'y') return Interval::kYear;
  if (s.size() == 1) {
    switch (a) {
      case 'q': return Interval::kQuarter;
      case 'm': return Interval::kMonth;
      case 'y': return Interval::kDayOfYear;
      case 'd': return Interval::kDay;
      case 'w': return Interval::kWeekday;
      case 'h': return Interval::kHour;
      case 'n': return Interval::kMinute;
      case 's': return Interval::kSecond;
    }
  }
  if (s.size() == 2 && a == 'w' && b == 'w') return Interval::kWeek;
  Raise(kInvalidProcedureCall, {}, "DateAdd");
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t RoundHalfEven(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

void CheckRange(double serial) {
  // Written as a negated test so a NaN serial fails too.
  if (!(serial >= kMinDateSerial && serial < kMaxDateSerial + 1e-9))
    Raise(kInvalidProcedureCall, {}, "DateAdd");
}

// Linear seconds since day 0 (day * 86400 + time of day).
int64_t LinearSeconds(Date d) {
  int64_t day;
  int secs;
  SplitSerial(d.serial, &day, &secs);
  return day * 86400 + secs;
}

int64_t WeekStart(int64_t day, int firstDay) {
  // Steps back 0..6 days to the requested first day, with 1 = Sunday as in Date::Weekday. Example:
  // day 0 is 7 and, with firstDay 2, steps back (7-2+7)%7 = 5 days to day -5.
  int64_t w = ((day % 7) + 7 + 6) % 7 + 1;  // 1 = Sunday
  return day - ((w - firstDay + 7) % 7);
}

int NormaliseFirstDay(int firstDay) {
  // The system setting is taken as Sunday, not read from the regional settings.
  if (firstDay == vbUseSystemDayOfWeek) return vbSunday;
  if (firstDay < 1 || firstDay > 7) Raise(kInvalidProcedureCall, {}, "DatePart");
  return firstDay;
}

}  // namespace

Date DateAdd(std::string_view interval, double number, Date date) {
  Interval iv = ParseInterval(interval);
  // Bounded before rounding so n * 12 and n * 3600 cannot overflow int64_t.
  if (!std::isfinite(number) || std::fabs(number) > 1e10) Raise(kInvalidProcedureCall, {}, "DateAdd");
  int64_t n = RoundHalfEven(number);
  int64_t day;
  int secs;
  SplitSerial(date.serial, &day, &secs);
  double result = 0;
  switch (iv) {
    case Interval::kYear:
    case Interval::kQuarter:
    case Interval::kMonth: {
      int64_t months = iv == Interval::kYear ? n * 12 : iv == Interval::kQuarter ? n * 3 : n;
      int y, m, d;
      CivilFromSerialDay(day, &y, &m, &d);
      int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
      int64_t ny = FloorDiv(total, 12);
      int nm = static_cast<int>(total - ny * 12) + 1;
      // The year is checked here because SerialDayFromCivil takes an int.
      if (ny < 100 || ny > 9999) Raise(kInvalidProcedureCall, {}, "DateAdd");
      // The day is clamped to the target month, so the 31st plus one month gives the last day of a
      // shorter month instead of spilling over.
      int nd = std::min(d, DaysInMonth(static_cast<int>(ny), nm));
      result = CombineDayAndSeconds(SerialDayFromCivil(static_cast<int>(ny), nm, nd), secs);
      break;
    }
    case Interval::kDayOfYear:
    case Interval::kDay:
    case Interval::kWeekday:
      // Day of year and weekday both add plain days.
      result = CombineDayAndSeconds(day + n, secs);
      break;
    case Interval::kWeek:
      result = CombineDayAndSeconds(day + 7 * n, secs);
      break;
    case Interval::kHour:
      // Seconds may run past a day in either direction; CombineDayAndSeconds carries them into the
      // day.
      result = CombineDayAndSeconds(day, secs + n * 3600);
      break;
    case Interval::kMinute:
      result = CombineDayAndSeconds(day, secs + n * 60);
      break;
    case Interval::kSecond:
      result = CombineDayAndSeconds(day, secs + n);
      break;
  }
  CheckRange(result);
  return Date{result};
}

int64_t DateDiff(std::string_view interval, Date date1, Date date2, FirstDayOfWeek firstDay) {
  Interval iv = ParseInterval(interval);
  int fd = NormaliseFirstDay(firstDay);
  int64_t d1, d2;
  int s1, s2;
  SplitSerial(date1.serial, &d1, &s1);
  SplitSerial(date2.serial, &d2, &s2);
  int y1, m1, dd1, y2, m2, dd2;
  switch (iv) {
    case Interval::kYear:
      CivilFromSerialDay(d1, &y1, &m1, &dd1);
      CivilFromSerialDay(d2, &y2, &m2, &dd2);
      // Counts calendar boundaries crossed, not full spans: the last day of a year and the next
      // day differ by 1.
      return y2 - y1;
    case Interval::kQuarter:
      CivilFromSerialDay(d1, &y1, &m1, &dd1);
      CivilFromSerialDay(d2, &y2, &m2, &dd2);
      return (static_cast<int64_t>(y2) * 4 + (m2 - 1) / 3) - (static_cast<int64_t>(y1) * 4 + (m1 - 1) / 3);
    case Interval::kMonth:
      CivilFromSerialDay(d1, &y1, &m1, &dd1);
      CivilFromSerialDay(d2, &y2, &m2, &dd2);
      return (static_cast<int64_t>(y2) * 12 + m2) - (static_cast<int64_t>(y1) * 12 + m1);
    case Interval::kDayOfYear:
    case Interval::kDay:
      return d2 - d1;
    case Interval::kWeekday:
      // Whole weeks elapsed, truncated toward zero, while "ww" counts week starts crossed.
      return (d2 - d1) / 7;
    case Interval::kWeek:
      return (WeekStart(d2, fd) - WeekStart(d1, fd)) / 7;
    case Interval::kHour:
      // Floor division keeps hour boundaries correct for negative linear seconds.
      return FloorDiv(LinearSeconds(date2), 3600) - FloorDiv(LinearSeconds(date1), 3600);
    case Interval::kMinute:
      return FloorDiv(LinearSeconds(date2), 60) - FloorDiv(LinearSeconds(date1), 60);
    case Interval::kSecond:
      return LinearSeconds(date2) - LinearSeconds(date1);
  }
  return 0;
}

int Weekday(Date date, FirstDayOfWeek firstDay) {
  int fd = NormaliseFirstDay(firstDay);
  return (date.Weekday() - fd + 7) % 7 + 1;
}

int DatePart(std::string_view interval, Date date, FirstDayOfWeek firstDay, FirstWeekOfYear firstWeek) {
  Interval iv = ParseInterval(interval);
  int fd = NormaliseFirstDay(firstDay);
  int64_t day;
  int secs;
  SplitSerial(date.serial, &day, &secs);
  int y, m, d;
  CivilFromSerialDay(day, &y, &m, &d);
  switch (iv) {
    case Interval::kYear: return y;
    case Interval::kQuarter: return (m - 1) / 3 + 1;
    case Interval::kMonth: return m;
    // 1 for the first day of the year.
    case Interval::kDayOfYear: return static_cast<int>(day - SerialDayFromCivil(y, 1, 1) + 1);
    case Interval::kDay: return d;
    case Interval::kWeekday: return Weekday(date, static_cast<FirstDayOfWeek>(fd));
    case Interval::kHour: return secs / 3600;
    case Interval::kMinute: return secs / 60 % 60;
    case Interval::kSecond: return secs % 60;
    case Interval::kWeek: {
      // Week 1 starts on the first day of the week that holds 1 January
      // (vbFirstJan1), that has at least four days of the year
      // (vbFirstFourDays) or that lies wholly in the year (vbFirstFullWeek).
      auto firstWeekStart = [&](int year) {
        int64_t jan1 = SerialDayFromCivil(year, 1, 1);
        int64_t start = WeekStart(jan1, fd);
        // vbUseSystem is read as vbFirstJan1.
        int rule = firstWeek == vbUseSystem ? vbFirstJan1 : firstWeek;
        // A start four or more days before 1 January leaves at most three days of the new year in
        // that week, so week 1 is the next one.
        if (rule == vbFirstFourDays && jan1 - start >= 4) start += 7;
        else if (rule == vbFirstFullWeek && start < jan1) start += 7;
        return start;
      };
      int64_t start = firstWeekStart(y);
      // A day before week 1 of its year is numbered on from the previous year's week 1.
      if (day < start) start = firstWeekStart(y - 1);
      else if (firstWeek == vbFirstFourDays) {
        int64_t next = firstWeekStart(y + 1);
        if (day >= next) start = next;
      }
      return static_cast<int>((WeekStart(day, fd) - start) / 7 + 1);
    }
  }
  return 0;
}

// ---- The clock -----------------------------------------------------------------

namespace {
std::mutex& ClockMutex() {
  static std::mutex m;
  return m;
}
std::function<Date()>& ClockFunction() {
  static std::function<Date()> f;
  return f;
}
}  // namespace

void SetDateClock(std::function<Date()> clock) {
  std::lock_guard<std::mutex> lock(ClockMutex());
  ClockFunction() = std::move(clock);
}

// The installed clock runs with the mutex held, so it must not call SetDateClock or DateClockNow
// itself.
Date DateClockNow() {
  {
    std::lock_guard<std::mutex> lock(ClockMutex());
    if (ClockFunction()) return ClockFunction()();
  }
  // Without an installed clock, local time to the whole second is used.
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// ---- Reading dates ---------------------------------------------------------------

namespace {

struct Token {
  bool number;
  int value;        // numbers
  int length;       // digits of a number
  std::string_view word;
  char sepBefore;   // the separator between this token and the one before (' ' for blanks only, 0 at start)
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) {
  // Bytes from 0x80 up count as letters, so the bytes of a multibyte accented letter stay inside
  // one word.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// ASCII case-insensitive equality; accented letters must match as written
// apart from their case in the ASCII range ("Março" = "março").
bool WordEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Regional names and abbreviations are tried first, then the English name or its first three
// letters.
int MonthOfWord(std::string_view w) {
  const RegionalSettings& rs = Regional();
  static const char* const kEnglish[] = {"january", "february", "march", "april", "may", "june", "july",
                                         "august", "september", "october", "november", "december"};
  for (int i = 0; i < 12; ++i) {
    if (WordEquals(w, rs.monthNames[i]) || WordEquals(w, rs.monthAbbrevs[i])) return i + 1;
    std::string_view en(kEnglish[i]);
    if (WordEquals(w, en) || WordEquals(w, en.substr(0, 3))) return i + 1;
  }
  if (WordEquals(w, "marco")) return 3;  // written without the cedilla
  return 0;
}

bool IsWeekdayWord(std::string_view w) {
  const RegionalSettings& rs = Regional();
  for (int i = 0; i < 7; ++i)
    if (WordEquals(w, rs.dayNames[i]) || WordEquals(w, rs.dayAbbrevs[i])) return true;
  return false;
}

int WindowYear(int year, int length) {
  // Only numbers written with one or two digits are windowed; "0030" stays year 30 and then fails
  // ValidDay.
  if (length <= 2) return year < 30 ? 2000 + year : 1900 + year;
  return year;
}

bool ValidDay(int y, int m, int d) { return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m); }

}  // namespace

bool ParseDateText(std::string_view text, Date* out) {
  Token toks[16];
  int count = 0;
  size_t i = 0, n = text.size();
  char sep = 0;
  while (i < n) {
    char c = text[i];
    if (IsDigit(c)) {
      // At most 16 tokens; longer texts are rejected.
      if (count == 16) return false;
      int v = 0, len = 0;
      while (i < n && IsDigit(text[i])) {
        if (len < 9) v = v * 10 + (text[i] - '0');
        ++len;
        ++i;
      }
      // The whole run is consumed before this check, so a number of five or more digits rejects
      // the whole text.
      if (len > 4) return false;
      toks[count++] = Token{true, v, len, {}, sep};
      sep = 0;
    } else if (IsLetter(c)) {
      if (count == 16) return false;
      size_t start = i;
      // Hyphenated words are one word ("quinta-feira").
      while (i < n && (IsLetter(text[i]) || (text[i] == '-' && i + 1 < n && IsLetter(text[i + 1])))) ++i;
      toks[count++] = Token{false, 0, 0, text.substr(start, i - start), sep};
      sep = 0;
    } else if (c == ' ' || c == '\t' || c == ',') {
      // Blanks and commas mark only a weak separator; a real one after them replaces it.
      if (sep == 0) sep = ' ';
      ++i;
    } else if (c == '/' || c == '-' || c == '.' || c == ':' || c == Regional().dateSeparator ||
               c == Regional().timeSeparator) {
      // A leading separator is rejected.
      if (count == 0) return false;
      if (sep != 0 && sep != ' ') return false;  // two separators in a row
      // Every separator is reduced to ':' (time) or '/' (date), so later steps need not know the
      // regional characters.
      sep = c == Regional().timeSeparator ? ':' : (c == ':' ? ':' : '/');
      ++i;
    } else {
      return false;
    }
  }
  // A trailing separator is rejected.
  if (count == 0 || (sep != 0 && sep != ' ')) return false;

  // The time: a number followed by ":" numbers, then AM/PM.
  bool haveTime = false;
  int hh = 0, mi = 0, ss = 0;
  bool used[16] = {};
  for (int k = 0; k < count; ++k) {
    // A time is a number followed by a number after ':'; a second such pair in the same text
    // rejects it.
    if (toks[k].number && k + 1 < count && toks[k + 1].number && toks[k + 1].sepBefore == ':') {
      if (haveTime) return false;
      haveTime = true;
      hh = toks[k].value;
      mi = toks[k + 1].value;
      used[k] = used[k + 1] = true;
      int next = k + 2;
      if (next < count && toks[next].number && toks[next].sepBefore == ':') {
        ss = toks[next].value;
        used[next] = true;
        ++next;
      }
      // A fourth ':' part rejects the text.
      if (next < count && toks[next].number && toks[next].sepBefore == ':') return false;
      k = next - 1;
    }
  }
  for (int k = 0; k < count; ++k) {
    if (toks[k].number || used[k]) continue;
    std::string_view w = toks[k].word;
    bool pm = WordEquals(w, "PM") || WordEquals(w, "P") || WordEquals(w, Regional().pmWord);
    bool am = WordEquals(w, "AM") || WordEquals(w, "A") || WordEquals(w, Regional().amWord);
    if (!am && !pm) continue;
    if (!haveTime) {
      // "2 PM": the number just before is the hour.
      if (k == 0 || !toks[k - 1].number || used[k - 1]) return false;
      haveTime = true;
      hh = toks[k - 1].value;
      used[k - 1] = true;
    }
    // With AM or PM the hour must be 1..12, or 0 with AM; "12 AM" becomes 0 and "1:30 PM" becomes
    // 13.
    if (hh < 1 || hh > 12) { if (!(hh == 0 && am)) return false; }
    if (pm && hh < 12) hh += 12;
    if (am && hh == 12) hh = 0;
    used[k] = true;
  }
  if (haveTime && (hh > 23 || mi > 59 || ss > 59)) return false;

  // The date: the remaining numbers and a month name.
  int nums[3], lens[3], numCount = 0, monthWord = 0;
  for (int k = 0; k < count; ++k) {
    if (used[k]) continue;
    if (toks[k].number) {
      if (numCount == 3) return false;
      nums[numCount] = toks[k].value;
      lens[numCount++] = toks[k].length;
    } else {
      std::string_view w = toks[k].word;
      int m = MonthOfWord(w);
      if (m) {
        // A second month name rejects the text.
        if (monthWord) return false;
        monthWord = m;
      } else if (!WordEquals(w, "de") && !IsWeekdayWord(w)) {
        return false;
      }
    }
  }
  bool haveDate = numCount > 0 || monthWord;
  if (!haveDate && !haveTime) return false;
  int64_t day = 0;
  if (haveDate) {
    int y = 0, m = 0, d = 0;
    auto thisYear = [] { return DateClockNow().Year(); };
    if (monthWord) {
      m = monthWord;
      if (numCount == 1) {
        // With a month name, a number over 31 or of three or more digits is the year; otherwise it
        // is the day, in the current year.
        if (nums[0] > 31 || lens[0] >= 3) { y = WindowYear(nums[0], lens[0]); d = 1; }
        else { d = nums[0]; y = thisYear(); }
      } else if (numCount == 2) {
        if (nums[0] > 31 || lens[0] >= 3) { y = WindowYear(nums[0], lens[0]); d = nums[1]; }
        else { d = nums[0]; y = WindowYear(nums[1], lens[1]); }
      } else {
        return false;
      }
      if (!ValidDay(y, m, d)) return false;
    } else if (numCount == 3) {
      // A first number over 31 or of three or more digits means year, month, day order.
      if (lens[0] >= 3 || nums[0] > 31) {
        y = WindowYear(nums[0], lens[0]); m = nums[1]; d = nums[2];
        if (!ValidDay(y, m, d)) return false;
      } else {
        y = WindowYear(nums[2], lens[2]);
        int a = nums[0], b = nums[1];
        if (Regional().dayFirst) { d = a; m = b; } else { m = a; d = b; }
        // If the regional order gives an invalid date the two are swapped: day-first "12/13/..."
        // gives month 13, so it is read as day 13 of month 12.
        if (!ValidDay(y, m, d)) std::swap(d, m);
        if (!ValidDay(y, m, d)) return false;
      }
    } else if (numCount == 2) {
      int a = nums[0], b = nums[1];
      // Two numbers: a long or large second number is a year, then a long or large first one;
      // otherwise day and month in the current year.
      if (lens[1] >= 3 || b > 31) {          // month/year
        m = a; y = WindowYear(b, lens[1]); d = 1;
      } else if (lens[0] >= 3 || a > 31) {   // year/month
        y = WindowYear(a, lens[0]); m = b; d = 1;
      } else {
        y = thisYear();
        if (Regional().dayFirst) { d = a; m = b; } else { m = a; d = b; }
        if (!ValidDay(y, m, d)) std::swap(d, m);
      }
      if (!ValidDay(y, m, d)) return false;
    } else {
      return false;  // a lone number is not a date
    }
    // Text with only a time leaves day at 0, so the result is just the fraction of a day.
    day = SerialDayFromCivil(y, m, d);
  }
  *out = Date{CombineDayAndSeconds(day, static_cast<int64_t>(hh) * 3600 + mi * 60 + ss)};
  return true;
}

Date DateValue(std::string_view text) {
  Date d;
  // Any text ParseDateText refuses raises type mismatch.
  if (!ParseDateText(text, &d)) Raise(kTypeMismatch, {}, "DateValue");
  return d.DateOnly();
}

Date TimeValue(std::string_view text) {
  Date d;
  if (!ParseDateText(text, &d)) Raise(kTypeMismatch, {}, "TimeValue");
  int64_t day;
  int secs;
  SplitSerial(d.serial, &day, &secs);
  // Only the time is kept, counted forward from midnight whatever the sign of the serial.
  return Date{secs / 86400.0};
}

}  // namespace vb
