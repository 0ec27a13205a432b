// Jet's SQL functions and text comparison on SQLite.
//
// Divisions of this file:
//   1. Text folding, comparison and LIKE
//   2. Values: SQLite <-> vb::Variant, dates
//   3. The functions
//   4. Registration and error messages
#include "platform/dao/jet_functions.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "vb/datetime.h"
#include "vb/error.h"
#include "vb/format.h"
#include "vb/numeric.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace dao::jet {
namespace {

// ---------------------------------------------------------------------------
// 1. Text folding, comparison and LIKE

// Lower case of the Latin letters (ASCII, Latin-1, Latin Extended-A); other
// characters are their own.
char32_t Fold(char32_t c) {
  // ASCII capitals A-Z move up by 32; all other ASCII is unchanged.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Latin-1 capitals 0xC0-0xDE lie 32 below their small letters; 0xD7 is excluded because it is
  // not a letter.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    // U+0130 folds to ASCII 'i' and U+0178 to U+00FF, since their small forms lie outside this
    // block.
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    // In these two runs the capitals have odd codes, so 0x141 folds to 0x142 and 0x142 stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    // These code points have no case partner in the block and stay as they are.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // Everywhere else in the block the capitals are even, so 0x100 folds to 0x101.
    return (c % 2 == 0) ? c + 1 : c;
  }
  return c;
}

char32_t Next(std::string_view s, size_t* pos) { return vb::NextCodePoint(s, pos); }

}  // namespace

// Returns -1, 0 or 1 by comparing folded code points in order; a string that is a prefix of the
// other sorts first.
int CompareText(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Fast path: ASCII bytes.
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[j]);
    // When both bytes are ASCII, each is one whole character, so UTF-8 decoding is skipped.
    if (ca < 0x80 && cb < 0x80) {
      char32_t fa = Fold(ca), fb = Fold(cb);
      if (fa != fb) return fa < fb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    // Otherwise each side decodes one whole code point, so i and j may advance by different byte
    // counts.
    char32_t fa = Fold(Next(a, &i));
    char32_t fb = Fold(Next(b, &j));
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  // For example, "abc" against "AB" matches two characters and then returns 1 because a has text
  // left.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

namespace {

// One element of a LIKE pattern at `p`: matches character c? Advances *p past
// the element. Returns false for a malformed class (an unclosed "[").
bool MatchOne(std::string_view pat, size_t* p, char32_t c, bool* ok) {
  // "?" matches any character, "#" matches one ASCII digit, and any other character is matched
  // after folding.
  char32_t pc = Next(pat, p);
  if (pc == '?') return true;
  if (pc == '#') return c >= '0' && c <= '9';
  if (pc != '[') return Fold(pc) == Fold(c);
  bool negate = false;
  // A "!" right after "[" negates the class, so "[!0-9]" matches any non-digit.
  if (*p < pat.size() && pat[*p] == '!') {
    negate = true;
    ++*p;
  }
  bool matched = false;
  bool first = true;
  for (;;) {
    // The pattern ran out before the closing "]"; *ok tells LikeMatch to fail the whole match.
    if (*p >= pat.size()) {
      *ok = false;
      return false;
    }
    char32_t lo = Next(pat, p);
    // A "]" in first position is a member, so "[]]" matches "]".
    if (lo == ']' && !first) break;
    first = false;
    char32_t hi = lo;
    // A "-" followed by something other than "]" makes a range; in "[a-]" the "-" is a plain
    // member.
    if (*p + 1 < pat.size() && pat[*p] == '-' && pat[*p + 1] != ']') {
      ++*p;
      hi = Next(pat, p);
    }
    char32_t f = Fold(c);
    // Members are tested both raw and folded, so "[A-C]" matches 'b': Fold('b')='b' lies within
    // 'a'..'c'.
    if ((c >= lo && c <= hi) || (f >= Fold(lo) && f <= Fold(hi))) matched = true;
  }
  return matched != negate;
}

}  // namespace

// Returns whether the whole text matches the whole pattern, using MatchOne for each element.
bool LikeMatch(std::string_view text, std::string_view pat) {
  // Greedy match with one backtrack point for the last "*", as glob matchers
  // do: linear for patterns with one star, quadratic at worst.
  size_t t = 0, p = 0;
  size_t starP = std::string_view::npos, starT = 0;
  bool ok = true;
  while (t < text.size()) {
    // Each "*" records the pattern position after it and the text position where it started
    // matching.
    if (p < pat.size() && pat[p] == '*') {
      starP = ++p;
      starT = t;
      continue;
    }
    if (p < pat.size()) {
      // Works on copies, so a failed element leaves p and t where the star retry expects them.
      size_t np = p;
      size_t nt = t;
      char32_t c = Next(text, &nt);
      if (MatchOne(pat, &np, c, &ok)) {
        p = np;
        t = nt;
        continue;
      }
      // A malformed class stops the match at once instead of retrying at a star.
      if (!ok) return false;
    }
    // On a mismatch the last star takes one more character and the rest of the pattern is retried.
    // For "abcd" against "*cd", the star takes "a", then "b", then "cd" matches.
    if (starP == std::string_view::npos) return false;
    p = starP;
    Next(text, &starT);
    t = starT;
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

namespace {

// ---------------------------------------------------------------------------
// 2. Values

vb::Variant ToVariant(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return vb::Null;
    case SQLITE_INTEGER: {
      int64_t i = sqlite3_value_int64(v);
      // Integers that fit 32 bits become 32-bit variants, and larger ones become 64-bit variants.
      if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
        return vb::Variant(static_cast<int32_t>(i));
      return vb::Variant(i);
    }
    case SQLITE_FLOAT:
      return vb::Variant(sqlite3_value_double(v));
    default: {
      const unsigned char* t = sqlite3_value_text(v);
      int n = sqlite3_value_bytes(v);
      // Text and blobs become strings, with a null text pointer read as empty.
      return vb::Variant(std::string(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")),
                                     static_cast<size_t>(n)));
    }
  }
}

// Returns a view into SQLite's buffer, valid only while the value is unchanged.
std::string_view TextOf(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
           : std::string_view();
}

bool IsNullArg(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// CStr of a value (Null is never passed here).
std::string Str(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      std::string s;
      // Integers use AppendInt, doubles use NumberToText, and text and blobs are copied as text.
      vb::AppendInt(s, sqlite3_value_int64(v));
      return s;
    }
    case SQLITE_FLOAT:
      return vb::NumberToText(sqlite3_value_double(v));
    default:
      return std::string(TextOf(v));
  }
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before s is destroyed.
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* ctx, double d) {
  // Whole finite values below 9e15 in magnitude, which is under 2^53 and so exact, return as
  // integers: 3.0 gives 3, while 2.5 stays a double.
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
    sqlite3_result_int64(ctx, static_cast<int64_t>(d));
  else
    sqlite3_result_double(ctx, d);
}

// ISO text as DATETIME columns may hold it: YYYY-MM-DD, optionally followed
// by " " or "T" and HH:MM[:SS[.fff]].
bool ParseIso(std::string_view s, vb::Date* out) {
  // Reads n decimal digits at `at` into *v, and fails if they run past the end or include a
  // non-digit.
  auto digits = [&](size_t at, size_t n, int* v) {
    if (at + n > s.size()) return false;
    int x = 0;
    for (size_t k = 0; k < n; ++k) {
      char c = s[at + k];
      if (c < '0' || c > '9') return false;
      x = x * 10 + (c - '0');
    }
    *v = x;
    return true;
  };
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  int y, m, d, hh = 0, mi = 0, ss = 0;
  // The date part must be exactly "dddd-dd-dd" in the first 10 characters.
  if (!digits(0, 4, &y) || s.size() < 10 || s[4] != '-' || !digits(5, 2, &m) || s[7] != '-' || !digits(8, 2, &d))
    return false;
  // Checks the month, the day against the month's length, and rejects years below 100.
  if (m < 1 || m > 12 || d < 1 || d > vb::DaysInMonth(y, m) || y < 100) return false;
  if (s.size() > 10) {
    // A time needs a space or "T" separator and then "HH:MM"; seconds and a fraction are optional.
    if ((s[10] != ' ' && s[10] != 'T') || !digits(11, 2, &hh) || s.size() < 16 || s[13] != ':' ||
        !digits(14, 2, &mi))
      return false;
    size_t end = 16;
    if (s.size() > 16) {
      if (s[16] != ':' || !digits(17, 2, &ss)) return false;
      end = 19;
      // Fraction digits are accepted but dropped, because the serial is built from whole seconds.
      if (s.size() > 19 && s[19] == '.') {
        end = 20;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
      }
    }
    // Any trailing text after the time, or an out-of-range hour, minute or second, rejects the
    // whole value.
    if (end != s.size() || hh > 23 || mi > 59 || ss > 59) return false;
  }
  out->serial = vb::CombineDayAndSeconds(vb::SerialDayFromCivil(y, m, d), hh * 3600 + mi * 60 + ss);
  return true;
}

// A date argument: day numbers, ISO text or a regional date text. Raises 13
// for a text that is no date.
vb::Date ToDate(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      // Numbers are read as date serials through CDate of their double value.
      return vb::CDate(vb::Variant(sqlite3_value_double(v)));
    default: {
      std::string_view t = TextOf(v);
      vb::Date d;
      // ISO text is tried first; other text goes to CDate, which reads it with the regional
      // settings.
      if (ParseIso(t, &d)) return d;
      return vb::CDate(vb::Variant(std::string(t)));
    }
  }
}

// A value for Format: dates held as ISO text are dates.
vb::Variant FormatArgument(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    vb::Date d;
    if (ParseIso(TextOf(v), &d)) return vb::Variant(d);
  }
  return ToVariant(v);
}

double Number(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    default:
      // Text and blobs go through CDbl, so non-numeric text raises that function's error.
      return vb::CDbl(ToVariant(v));
  }
}

int64_t Whole(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
  // Non-integers go through CLng, which rounds as the runtime does.
  return vb::CLng(ToVariant(v));
}

// ---------------------------------------------------------------------------
// 3. The functions
//
// Each is a plain function taking the arguments; Call() wraps it so that a
// vb::Error becomes the statement's error, and Null arguments give Null
// where the function propagates them.

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

void ReportError(sqlite3_context* ctx, long number, const std::string& description) {
  // Builds "[Jet <number>] <description>", the form that ParseFunctionError reads back.
  std::string msg = "[Jet " + std::to_string(number) + "] " + description;
  sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

template <Fn F, bool kNullPropagates>
void Call(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // When null propagation is on, any Null argument returns Null before F runs.
  if (kNullPropagates) {
    for (int i = 0; i < argc; ++i)
      if (IsNullArg(argv[i])) {
        sqlite3_result_null(ctx);
        return;
      }
  }
  try {
    F(ctx, argc, argv);
  } catch (const vb::Error& e) {
    ReportError(ctx, e.Number(), e.Description());
  } catch (const std::exception& e) {
    ReportError(ctx, vb::kTypeMismatch, e.what());
  }
}

// Called without the Call wrapper, so Null arguments are skipped rather than propagated.
void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string out;
  bool any = false;
  for (int i = 0; i < argc; ++i) {
    if (IsNullArg(argv[i])) continue;
    any = true;
    // Text is appended as is, and other values through Str.
    if (sqlite3_value_type(argv[i]) == SQLITE_TEXT) out += TextOf(argv[i]);
    else out += Str(argv[i]);
  }
  // Returns Null only when every argument was Null or there were none; "a" joined with Null gives
  // "a".
  if (any) ResultText(ctx, out);
  else sqlite3_result_null(ctx);
}

void Like(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Both sides go through Str, so numbers match by their text form.
  sqlite3_result_int(ctx, LikeMatch(Str(argv[0]), Str(argv[1])) ? 1 : 0);
}

// "/": always in floating point; division by zero is Jet's error 11.
void Div(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double b = Number(argv[1]);
  if (b == 0) throw vb::Error(vb::kDivisionByZero);
  sqlite3_result_double(ctx, Number(argv[0]) / b);
}

// MOD and \ round both operands to whole numbers first (halves to even).
void Mod(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // After rounding, % truncates toward zero, so the result takes the sign of a: -7 MOD 2 gives -1.
  int64_t a = vb::CLng(vb::Variant(Number(argv[0])));
  int64_t b = vb::CLng(vb::Variant(Number(argv[1])));
  if (b == 0) throw vb::Error(vb::kDivisionByZero);
  sqlite3_result_int64(ctx, a % b);
}

void IntDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int64_t a = vb::CLng(vb::Variant(Number(argv[0])));
  int64_t b = vb::CLng(vb::Variant(Number(argv[1])));
  if (b == 0) throw vb::Error(vb::kDivisionByZero);
  sqlite3_result_int64(ctx, a / b);
}

void Pow(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double r = std::pow(Number(argv[0]), Number(argv[1]));
  // A NaN, such as a negative base with a fractional exponent, is an invalid call; infinity is an
  // overflow.
  if (!std::isfinite(r)) throw vb::Error(std::isnan(r) ? vb::kInvalidProcedureCall : vb::kOverflow);
  ResultNumber(ctx, r);
}

void Nz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Not wrapped in Call, so a Null first argument reaches this code and is replaced by the second,
  // or by empty text when there is none.
  if (!IsNullArg(argv[0])) sqlite3_result_value(ctx, argv[0]);
  else if (argc > 1) sqlite3_result_value(ctx, argv[1]);
  else ResultText(ctx, "");
}

void IsDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  bool r = false;
  // Only text can count as a date here; numbers return 0.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    vb::Date d;
    r = ParseIso(TextOf(argv[0]), &d) || vb::IsDate(ToVariant(argv[0]));
  }
  sqlite3_result_int(ctx, r ? 1 : 0);
}

void IsNumericFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A Null argument returns 0 rather than Null, because this entry does not propagate Null.
  sqlite3_result_int(ctx, !IsNullArg(argv[0]) && vb::IsNumeric(ToVariant(argv[0])) ? 1 : 0);
}

void IntFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Integers pass through unchanged. Int floors, so -2.5 gives -3, while Fix truncates it to -2.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) sqlite3_result_value(ctx, argv[0]);
  else ResultNumber(ctx, std::floor(Number(argv[0])));
}

void FixFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) sqlite3_result_value(ctx, argv[0]);
  else ResultNumber(ctx, std::trunc(Number(argv[0])));
}

void ValFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultNumber(ctx, vb::Val(Str(argv[0]))); }

void MidFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string s = Str(argv[0]);
  int64_t start = Whole(argv[1]);
  ResultText(ctx, argc > 2 ? vb::Mid(s, start, Whole(argv[2])) : vb::Mid(s, start));
}

void LeftFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::Left(Str(argv[0]), Whole(argv[1]))); }
void RightFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::Right(Str(argv[0]), Whole(argv[1]))); }
void LenFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int64(ctx, vb::Len(Str(argv[0]))); }

// INSTR([start,] text, sought[, compare]): Jet compares as text unless told
// to compare binary (compare 0).
void InStrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  int64_t start = 1;
  int first = 0;
  // With three or more arguments, the first is the start position and text and sought shift right
  // by one.
  if (argc >= 3) {
    start = Whole(argv[0]);
    first = 1;
  }
  // This entry does not propagate Null, so only a Null text or sought gives Null here.
  if (IsNullArg(argv[first]) || IsNullArg(argv[first + 1])) {
    sqlite3_result_null(ctx);
    return;
  }
  vb::CompareMethod cmp = vb::vbTextCompare;
  // Only a non-Null fourth argument equal to 0 selects binary comparison.
  if (argc == 4 && !IsNullArg(argv[3]) && Whole(argv[3]) == 0) cmp = vb::vbBinaryCompare;
  sqlite3_result_int64(ctx, vb::InStr(start, Str(argv[first]), Str(argv[first + 1]), cmp));
}

void AscFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, vb::Asc(Str(argv[0]))); }
void ChrFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::Chr(static_cast<int>(Whole(argv[0])))); }
void UCaseFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::UCase(Str(argv[0]))); }
void LCaseFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::LCase(Str(argv[0]))); }
void TrimFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::Trim(Str(argv[0]))); }
void LTrimFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::LTrim(Str(argv[0]))); }
void RTrimFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::RTrim(Str(argv[0]))); }
void SpaceFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::Space(Whole(argv[0]))); }

void StringFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A text second argument supplies the character to repeat; a number is taken as a character
  // code.
  if (sqlite3_value_type(argv[1]) == SQLITE_TEXT)
    ResultText(ctx, vb::String(Whole(argv[0]), TextOf(argv[1])));
  else
    ResultText(ctx, vb::String(Whole(argv[0]), static_cast<int>(Whole(argv[1]))));
}

void ReplaceFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Defaults are start 1, count -1 and binary comparison; only a sixth argument of 1 selects text
  // comparison.
  int64_t start = argc > 3 ? Whole(argv[3]) : 1;
  int64_t count = argc > 4 ? Whole(argv[4]) : -1;
  vb::CompareMethod cmp = (argc > 5 && Whole(argv[5]) == 1) ? vb::vbTextCompare : vb::vbBinaryCompare;
  ResultText(ctx, vb::Replace(Str(argv[0]), Str(argv[1]), Str(argv[2]), start, count, cmp));
}

void StrFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, vb::Str(Number(argv[0]))); }

void NowFn(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, vb::DateClockNow().serial); }
void DateFn(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, vb::DateClockNow().DateOnly().serial);
}
void TimeFn(sqlite3_context* ctx, int, sqlite3_value**) {
  int64_t day;
  int seconds;
  vb::SplitSerial(vb::DateClockNow().serial, &day, &seconds);
  // The seconds of the day become a day fraction: 43200 seconds gives 0.5.
  sqlite3_result_double(ctx, seconds / 86400.0);
}

void YearFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, ToDate(argv[0]).Year()); }
void MonthFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, ToDate(argv[0]).Month()); }
void DayFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, ToDate(argv[0]).Day()); }
void HourFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, ToDate(argv[0]).Hour()); }
void MinuteFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, ToDate(argv[0]).Minute()); }
void SecondFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int(ctx, ToDate(argv[0]).Second()); }
void WeekdayFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Without a second argument, Sunday counts as the first day of the week.
  vb::FirstDayOfWeek first = argc > 1 ? static_cast<vb::FirstDayOfWeek>(Whole(argv[1])) : vb::vbSunday;
  sqlite3_result_int(ctx, vb::Weekday(ToDate(argv[0]), first));
}

// FORMAT(x[, pattern]): the runtime's Format with the regional settings;
// Null gives Null.
void FormatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // An absent or Null pattern becomes empty text, so the default format applies.
  std::string pattern = argc > 1 && !IsNullArg(argv[1]) ? std::string(TextOf(argv[1])) : std::string();
  ResultText(ctx, vb::Format(FormatArgument(argv[0]), pattern));
}

void CDblFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  vb::Date d;
  // ISO date text returns its serial directly rather than going through CDbl.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && ParseIso(TextOf(argv[0]), &d)) {
    sqlite3_result_double(ctx, d.serial);
    return;
  }
  sqlite3_result_double(ctx, Number(argv[0]));
}
void CLngFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int64(ctx, vb::CLng(ToVariant(argv[0]))); }
void CIntFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_int64(ctx, vb::CInt(ToVariant(argv[0]))); }
void CStrFn(sqlite3_context* ctx, int, sqlite3_value** argv) { ResultText(ctx, Str(argv[0])); }
void CCurFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The currency value is returned to SQLite as a double.
  sqlite3_result_double(ctx, vb::CCur(ToVariant(argv[0])).ToDouble());
}
void CBoolFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int(ctx, vb::CBool(ToVariant(argv[0])) ? 1 : 0);
}
void CVDateFn(sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_double(ctx, ToDate(argv[0]).serial); }

// DATEVALUE also takes a day number (the layer writes DateValue(CDBL(CVDATE(..)))).
void DateValueFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_double(ctx, ToDate(argv[0]).DateOnly().serial);
}
void TimeValueFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int64_t day;
  int seconds;
  // Only the time of day is kept; the day part is dropped.
  vb::SplitSerial(ToDate(argv[0]).serial, &day, &seconds);
  sqlite3_result_double(ctx, seconds / 86400.0);
}
void DateSerialFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_double(ctx, vb::DateSerial(static_cast<int>(Whole(argv[0])), static_cast<int>(Whole(argv[1])),
                                            static_cast<int>(Whole(argv[2])))
                                 .serial);
}
void TimeSerialFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_double(ctx, vb::TimeSerial(static_cast<int>(Whole(argv[0])), static_cast<int>(Whole(argv[1])),
                                            static_cast<int>(Whole(argv[2])))
                                 .serial);
}
void DateDiffFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int64(ctx, vb::DateDiff(Str(argv[0]), ToDate(argv[1]), ToDate(argv[2])));
}
void DateAddFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_double(ctx, vb::DateAdd(Str(argv[0]), Number(argv[1]), ToDate(argv[2])).serial);
}
void DatePartFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int(ctx, vb::DatePart(Str(argv[0]), ToDate(argv[1])));
}

// CHOOSE(i, a, b, ...): the i-th choice (i rounded), Null out of range.
void ChooseFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNullArg(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // The index is rounded by vb::Round, so CHOOSE(2.4, 'a', 'b') picks 'b'.
  double i = vb::Round(Number(argv[0]));
  // There are argc - 1 choices; the chosen value is returned as is, including Null.
  if (i < 1 || i > argc - 1) sqlite3_result_null(ctx);
  else sqlite3_result_value(ctx, argv[static_cast<int>(i)]);
}

void SgnFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double d = Number(argv[0]);
  sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}
void AbsFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Integers keep their integer type; other values go through ResultNumber.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    int64_t i = sqlite3_value_int64(argv[0]);
    sqlite3_result_int64(ctx, i < 0 ? -i : i);
  } else {
    ResultNumber(ctx, std::fabs(Number(argv[0])));
  }
}
void RoundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  int n = argc > 1 ? static_cast<int>(Whole(argv[1])) : 0;
  double r = vb::Round(Number(argv[0]), n);
  // With no decimals a whole result may return as an integer; with decimals the result is always a
  // double.
  if (n == 0) ResultNumber(ctx, r);
  else sqlite3_result_double(ctx, r);
}
void SqrFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  double d = Number(argv[0]);
  // A negative argument raises an invalid procedure call instead of returning NaN.
  if (d < 0) throw vb::Error(vb::kInvalidProcedureCall);
  ResultNumber(ctx, std::sqrt(d));
}

// FIRST and LAST: the value of the first / last row of the group, Null
// included.
struct FirstLast {
  // A private copy of the kept value, or null when none is held. SQLite zero-fills the aggregate
  // context when it first allocates it, so each group starts empty.
  sqlite3_value* value;
  bool seen;
};

template <bool kLast>
void FirstLastStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
  if (!s) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  // FIRST keeps its first copy; LAST replaces the copy on every row.
  if (s->seen && !kLast) return;
  if (s->value) sqlite3_value_free(s->value);
  // The value is duplicated because argv values are valid only during this step call.
  s->value = sqlite3_value_dup(argv[0]);
  s->seen = true;
}

void FirstLastFinal(sqlite3_context* ctx) {
  // Passing size 0 allocates nothing, so a group with no rows gets a null context and returns
  // Null.
  auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || !s->value) {
    sqlite3_result_null(ctx);
    return;
  }
  // The value is freed right after sqlite3_result_value, because that call makes its own copy.
  sqlite3_result_value(ctx, s->value);
  sqlite3_value_free(s->value);
  s->value = nullptr;
}

int NoCase(void*, int n1, const void* a, int n2, const void* b) {
  // SQLite passes byte lengths, and the text need not be null-terminated.
  return CompareText(std::string_view(static_cast<const char*>(a), static_cast<size_t>(n1)),
                     std::string_view(static_cast<const char*>(b), static_cast<size_t>(n2)));
}

struct Def {
  const char* name;
  int args;  // -1: any number
  Fn fn;
  bool deterministic;
};

}  // namespace

// ---------------------------------------------------------------------------
// 4. Registration and error messages

void RegisterFunctions(sqlite3* db) {
  // Entries sharing a name register one overload per argument count, and -1 accepts any count.
  // NOW, DATE and TIME are non-deterministic so they are evaluated on every call; Concat and Nz
  // are registered without the Call wrapper.
  static const Def kDefs[] = {
      {"JET_CONCAT", -1, Concat, true},
      {"JET_LIKE", 2, Call<Like, true>, true},
      {"JET_DIV", 2, Call<Div, true>, true},
      {"JET_MOD", 2, Call<Mod, true>, true},
      {"JET_IDIV", 2, Call<IntDiv, true>, true},
      {"JET_POW", 2, Call<Pow, true>, true},
      {"JET_NZ", 1, Nz, true},
      {"JET_NZ", 2, Nz, true},
      {"JET_ISDATE", 1, Call<IsDateFn, false>, true},
      {"JET_ISNUMERIC", 1, Call<IsNumericFn, false>, true},
      {"JET_INT", 1, Call<IntFn, true>, true},
      {"JET_FIX", 1, Call<FixFn, true>, true},
      {"JET_VAL", 1, Call<ValFn, true>, true},
      {"JET_MID", 2, Call<MidFn, true>, true},
      {"JET_MID", 3, Call<MidFn, true>, true},
      {"JET_LEFT", 2, Call<LeftFn, true>, true},
      {"JET_RIGHT", 2, Call<RightFn, true>, true},
      {"JET_LEN", 1, Call<LenFn, true>, true},
      {"JET_INSTR", 2, Call<InStrFn, false>, true},
      {"JET_INSTR", 3, Call<InStrFn, false>, true},
      {"JET_INSTR", 4, Call<InStrFn, false>, true},
      {"JET_ASC", 1, Call<AscFn, true>, true},
      {"JET_CHR", 1, Call<ChrFn, true>, true},
      {"JET_UCASE", 1, Call<UCaseFn, true>, true},
      {"JET_LCASE", 1, Call<LCaseFn, true>, true},
      {"JET_TRIM", 1, Call<TrimFn, true>, true},
      {"JET_LTRIM", 1, Call<LTrimFn, true>, true},
      {"JET_RTRIM", 1, Call<RTrimFn, true>, true},
      {"JET_SPACE", 1, Call<SpaceFn, true>, true},
      {"JET_STRING", 2, Call<StringFn, true>, true},
      {"JET_REPLACE", -1, Call<ReplaceFn, true>, true},
      {"JET_STR", 1, Call<StrFn, true>, true},
      {"JET_NOW", 0, Call<NowFn, false>, false},
      {"JET_DATE", 0, Call<DateFn, false>, false},
      {"JET_TIME", 0, Call<TimeFn, false>, false},
      {"JET_YEAR", 1, Call<YearFn, true>, true},
      {"JET_MONTH", 1, Call<MonthFn, true>, true},
      {"JET_DAY", 1, Call<DayFn, true>, true},
      {"JET_HOUR", 1, Call<HourFn, true>, true},
      {"JET_MINUTE", 1, Call<MinuteFn, true>, true},
      {"JET_SECOND", 1, Call<SecondFn, true>, true},
      {"JET_WEEKDAY", -1, Call<WeekdayFn, true>, true},
      {"JET_FORMAT", 1, Call<FormatFn, false>, true},
      {"JET_FORMAT", 2, Call<FormatFn, false>, true},
      {"JET_CDBL", 1, Call<CDblFn, true>, true},
      {"JET_CLNG", 1, Call<CLngFn, true>, true},
      {"JET_CINT", 1, Call<CIntFn, true>, true},
      {"JET_CSTR", 1, Call<CStrFn, true>, true},
      {"JET_CCUR", 1, Call<CCurFn, true>, true},
      {"JET_CBOOL", 1, Call<CBoolFn, true>, true},
      {"JET_CVDATE", 1, Call<CVDateFn, true>, true},
      {"JET_DATEVALUE", 1, Call<DateValueFn, true>, true},
      {"JET_TIMEVALUE", 1, Call<TimeValueFn, true>, true},
      {"JET_DATESERIAL", 3, Call<DateSerialFn, true>, true},
      {"JET_TIMESERIAL", 3, Call<TimeSerialFn, true>, true},
      {"JET_DATEDIFF", 3, Call<DateDiffFn, true>, true},
      {"JET_DATEADD", 3, Call<DateAddFn, true>, true},
      {"JET_DATEPART", 2, Call<DatePartFn, true>, true},
      {"JET_CHOOSE", -1, Call<ChooseFn, false>, true},
      {"JET_SGN", 1, Call<SgnFn, true>, true},
      {"JET_ABS", 1, Call<AbsFn, true>, true},
      {"JET_ROUND", 1, Call<RoundFn, true>, true},
      {"JET_ROUND", 2, Call<RoundFn, true>, true},
      {"JET_SQR", 1, Call<SqrFn, true>, true},
  };
  for (const Def& d : kDefs) {
    int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr, nullptr);
  }
  sqlite3_create_function_v2(db, "JET_FIRST", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<false>,
                             FirstLastFinal, nullptr);
  sqlite3_create_function_v2(db, "JET_LAST", 1, SQLITE_UTF8, nullptr, nullptr, FirstLastStep<true>,
                             FirstLastFinal, nullptr);
  // Jet compares text without regard to case, accented capitals included.
  sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, NoCase, nullptr);
}

bool ParseFunctionError(std::string_view message, long* number, std::string* description) {
  static constexpr std::string_view kPrefix = "[Jet ";
  // Reads back the form written by ReportError: "[Jet 13] Type mismatch" gives 13 and "Type
  // mismatch".
  if (message.substr(0, kPrefix.size()) != kPrefix) return false;
  size_t close = message.find("] ", kPrefix.size());
  if (close == std::string_view::npos) return false;
  long n = 0;
  // Only digits may stand between the prefix and "] "; "[Jet ] x" parses with number 0.
  for (size_t i = kPrefix.size(); i < close; ++i) {
    char c = message[i];
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *number = n;
  *description = std::string(message.substr(close + 2));
  return true;
}

}  // namespace dao::jet
