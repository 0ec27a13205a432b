// Format: a map of this file
//   1. small helpers and the named formats
//   2. number patterns (digit codes, sections, scientific)
//   3. date patterns
//   4. Format's dispatch on the value and the pattern
//   5. FormatNumber / FormatCurrency / FormatPercent, month and weekday names
#include "vb/format.h"

#include <charconv>
#include <cmath>

#include "vb/datetime.h"
#include "vb/error.h"
#include "vb/numeric.h"

namespace vb {

// ---- 1. Helpers and named formats ----------------------------------------------------

namespace {

// ASCII-only lowercasing: bytes outside A–Z, including those of accented UTF-8 letters, pass
// unchanged, so every case-insensitive match in this file ignores case only for ASCII letters.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IStartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && IEquals(s.substr(0, prefix.size()), prefix);
}

// Writes exactly the last two decimal digits: 7 gives "07" and 2026 gives "26".
void Append2(std::string& out, int v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

// Writes v with no padding and a leading "-" when negative; twelve bytes hold any int's digits.
void AppendN(std::string& out, int v) {
  if (v < 0) { out += '-'; v = -v; }
  char buf[12];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

enum class Named {
  kNone, kGeneralNumber, kCurrency, kFixed, kStandard, kPercent, kScientific,
  kYesNo, kTrueFalse, kOnOff,
  kGeneralDate, kLongDate, kMediumDate, kShortDate, kLongTime, kMediumTime, kShortTime,
};

// The length test is a quick exit: the shortest name, "Fixed", has 5 characters and the longest,
// "General Number", 14. Matching is whole-string and ASCII case-insensitive, so "fixed" matches
// but "Fixed " does not.
Named NamedOf(std::string_view p) {
  struct Entry { const char* name; Named kind; };
  static constexpr Entry kNames[] = {
      {"General Number", Named::kGeneralNumber}, {"Currency", Named::kCurrency},
      {"Fixed", Named::kFixed}, {"Standard", Named::kStandard}, {"Percent", Named::kPercent},
      {"Scientific", Named::kScientific}, {"Yes/No", Named::kYesNo}, {"True/False", Named::kTrueFalse},
      {"On/Off", Named::kOnOff}, {"General Date", Named::kGeneralDate}, {"Long Date", Named::kLongDate},
      {"Medium Date", Named::kMediumDate}, {"Short Date", Named::kShortDate},
      {"Long Time", Named::kLongTime}, {"Medium Time", Named::kMediumTime}, {"Short Time", Named::kShortTime},
  };
  if (p.size() < 5 || p.size() > 14) return Named::kNone;
  for (const Entry& e : kNames)
    if (IEquals(p, e.name)) return e.kind;
  return Named::kNone;
}

// Depends on the enum order: every date kind is declared from kGeneralDate on.
bool IsDateNamed(Named n) { return n >= Named::kGeneralDate; }

// Splits a pattern at the ";" that are not quoted or escaped. Returns the
// number of sections (at most 4).
int SplitSections(std::string_view p, std::string_view out[4]) {
  // Quotes toggle a quoted run and a backslash skips the next character, so neither can split.
  // Only the first three unquoted ";" split, so a fourth section keeps any later ";". The result
  // is at least 1: an empty pattern gives one empty section.
  int count = 0;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '\\') ++i;
    else if (!quoted && c == ';' && count < 3) {
      out[count++] = p.substr(start, i - start);
      start = i + 1;
    }
  }
  out[count++] = p.substr(start);
  return count;
}

// True when a pattern formats dates: it has date codes and no digit codes.
bool IsDatePattern(std::string_view p) {
  // A "0" or "#" outside quotes decides at once that the pattern formats numbers, even after date
  // codes. "t" counts only as "ttttt", and "a" only as an am/pm marker.
  bool quoted = false, date = false;
  for (size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '"') { quoted = !quoted; continue; }
    if (quoted) continue;
    if (c == '\\') { ++i; continue; }
    if (c == '0' || c == '#') return false;
    switch (Lower(c)) {
      case 'd': case 'w': case 'm': case 'q': case 'y': case 'h': case 'n': case 's': case 'c':
        date = true;
        break;
      case 't':
        if (i + 4 < p.size() && IEquals(p.substr(i, 5), "ttttt")) date = true;
        break;
      case 'a':
        if (IStartsWith(p.substr(i), "am/pm") || IStartsWith(p.substr(i), "a/p") || IStartsWith(p.substr(i), "ampm"))
          date = true;
        break;
    }
  }
  return date;
}

// ---- 2. Number patterns ---------------------------------------------------------------

struct NumToken {
  // One parsed element of a number section; kComma tokens print nothing, their effect is in
  // NumLayout's grouping and scaling.
  enum Kind : char { kDigit, kPoint, kComma, kPercent, kExp, kLiteral } kind;
  char ch;                // '0' or '#' for digits; '+' or '-' for the exponent sign mode
  bool frac;              // a digit after the decimal point
  bool exponent;          // a digit of the exponent
  std::string_view text;  // literal text
};

// Parsing stops quietly after this many tokens, dropping the rest of the section.
constexpr int kMaxTokens = 96;

struct NumLayout {
  NumToken tok[kMaxTokens];
  int count = 0;
  int intDigits = 0, intMin = 0;   // integer placeholders; those from the first "0" on
  int fracDigits = 0, fracMin = 0; // fraction placeholders; up to the last "0"
  int expDigits = 0;               // "0" placeholders of the exponent
  bool point = false, grouping = false, scientific = false;
  int percent = 0, scaling = 0;    // x100 per "%", /1000 per scaling comma
};

// Walks the section once, turning each code into a token and counting placeholders. A quote runs
// to its closing quote or the end; "E" or "e" starts an exponent only when a sign follows,
// otherwise it is a literal, as are "." and "," after the point or the exponent.
void ParseNumberSection(std::string_view s, NumLayout& L) {
  bool afterPoint = false, inExp = false;
  for (size_t i = 0; i < s.size() && L.count < kMaxTokens; ++i) {
    char c = s[i];
    NumToken t{NumToken::kLiteral, 0, false, false, {}};
    if (c == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) end = s.size();
      t.text = s.substr(i + 1, end - i - 1);
      i = end;
    } else if (c == '\\') {
      if (i + 1 < s.size()) { t.text = s.substr(i + 1, 1); ++i; }
    } else if (c == '0' || c == '#') {
      t.kind = NumToken::kDigit;
      t.ch = c;
      t.frac = afterPoint && !inExp;
      t.exponent = inExp;
      if (inExp) {
        if (c == '0') ++L.expDigits;
      } else if (afterPoint) {
        ++L.fracDigits;
        // fracMin becomes the position of the last "0" after the point: "0.0#0#" has 4 fraction
        // places and fracMin 3.
        if (c == '0') L.fracMin = L.fracDigits;
      } else {
        ++L.intDigits;
        // Temporarily stores minus the position of the first integer "0", turned into a count
        // after the loop.
        if (c == '0' && L.intMin == 0) L.intMin = -L.intDigits;  // mark where the zeros start
      }
    } else if (c == '.' && !afterPoint && !inExp) {
      t.kind = NumToken::kPoint;
      afterPoint = true;
      L.point = true;
    } else if (c == ',' && !afterPoint && !inExp) {
      t.kind = NumToken::kComma;
    } else if (c == '%') {
      t.kind = NumToken::kPercent;
      ++L.percent;
    } else if ((c == 'E' || c == 'e') && !inExp && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      t.kind = NumToken::kExp;
      t.ch = s[i + 1];
      t.text = s.substr(i, 1);
      inExp = true;
      L.scientific = true;
      ++i;
    } else {
      t.text = s.substr(i, 1);
    }
    L.tok[L.count++] = t;
  }
  // Converts that mark into the number of integer places from the first "0" to the last
  // placeholder: "#,##0" has 4 places, the first "0" at position 4, so intMin = 4 - 4 + 1 = 1.
  if (L.intMin < 0) L.intMin = L.intDigits + L.intMin + 1;
  // Commas: between integer digit codes they group; right before the decimal
  // point (or after the last integer digit code) each one divides by 1000.
  int seenDigits = 0;
  // Example: in "#,##0" the comma follows 1 of 4 integer codes, so it groups; in "0,," both commas
  // follow all integer codes, so scaling is 2 and the value is divided by a million.
  for (int k = 0; k < L.count; ++k) {
    const NumToken& t = L.tok[k];
    if (t.kind == NumToken::kDigit && !t.frac && !t.exponent) ++seenDigits;
    if (t.kind == NumToken::kPoint || t.kind == NumToken::kExp) break;
    if (t.kind != NumToken::kComma) continue;
    if (seenDigits > 0 && seenDigits < L.intDigits) {
      L.grouping = true;
    } else if (seenDigits == L.intDigits && seenDigits > 0) {
      ++L.scaling;
    }
  }
}

// The first group takes size % 3 digits, or 3 when that is 0: "1234567" becomes "1", then "234"
// and "567", each after the regional thousands separator.
void AppendGrouped(std::string& out, std::string_view digits, bool group) {
  if (!group || digits.size() <= 3) { out.append(digits); return; }
  char sep = Regional().thousands;
  size_t first = digits.size() % 3;
  if (first == 0) first = 3;
  out.append(digits.substr(0, first));
  for (size_t i = first; i < digits.size(); i += 3) {
    out += sep;
    out.append(digits.substr(i, 3));
  }
}

// Renders |value| with one section; `minus` puts a "-" in front when value < 0.
std::string RenderNumber(double value, std::string_view section, bool minus) {
  NumLayout L;
  ParseNumberSection(section, L);
  double v = value;
  // Percent and scaling are applied before the sign is taken, so the rendered digits are of the
  // scaled value.
  for (int k = 0; k < L.percent; ++k) v *= 100;
  for (int k = 0; k < L.scaling; ++k) v /= 1000;
  bool neg = v < 0;
  double mag = std::fabs(v);

  std::string intPart, fracPart, expPart;
  bool expNeg = false;
  if (L.scientific) {
    // k is the mantissa's whole digits, at least 1. to_chars with precision k-1+fracDigits yields
    // one digit before the point and k-1+fracDigits after; dropping the point leaves k+fracDigits
    // digits, and the exponent falls by k-1. Example: 12345 under "00.0E+00" gives "1.23e+04", so
    // "12.3E+03".
    int k = L.intDigits > 0 ? L.intDigits : 1;
    int exp10 = 0;
    std::string mant;
    if (mag != 0) {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, k - 1 + L.fracDigits);
      std::string_view sv(buf, r.ptr - buf);
      size_t e = sv.find('e');
      for (char c : sv.substr(0, e)) if (c != '.') mant += c;
      // The offset skips a "+" after the "e", which from_chars would not accept.
      std::from_chars(sv.data() + e + 1 + (sv[e + 1] == '+'), r.ptr, exp10);
      exp10 -= (k - 1);
    } else {
      mant.assign(k + L.fracDigits, '0');
    }
    intPart = mant.substr(0, k);
    fracPart = mant.substr(k);
    expNeg = exp10 < 0;
    int ae = exp10 < 0 ? -exp10 : exp10;
    AppendN(expPart, ae);
    // Pads the exponent's magnitude with zeros to the count of "0" exponent codes: 3 under "E+00"
    // becomes "03".
    if (static_cast<int>(expPart.size()) < L.expDigits) expPart.insert(0, L.expDigits - expPart.size(), '0');
    if (L.intDigits == 0) intPart.clear();
  } else {
    bool ignored;
    // The digit string holds fracDigits decimals at its right end, so a short one belongs wholly
    // to the fraction: 0.05 with 2 decimals gives "5", padded to ".05".
    std::string digits = RoundedScaledDigits(mag, L.fracDigits, Rounding::kHalfAwayZero, &ignored);
    if (static_cast<int>(digits.size()) <= L.fracDigits) {
      fracPart.assign(L.fracDigits - digits.size(), '0');
      fracPart += digits;
    } else {
      intPart = digits.substr(0, digits.size() - L.fracDigits);
      fracPart = digits.substr(digits.size() - L.fracDigits);
    }
    // A zero whole part is blanked, then intMin zeros are put back, so 0.5 gives "0.50" under
    // "0.00" and ".50" under "#.00".
    if (intPart == "0") intPart.clear();  // "#" shows nothing for a zero whole part
    if (static_cast<int>(intPart.size()) < L.intMin) intPart.insert(0, L.intMin - intPart.size(), '0');
  }
  // Fraction digits run to the later of the last "0" code and the last nonzero digit, so "#"
  // places drop trailing zeros: 1.5 under "0.0##" has fraction "500" and shows "1.5".
  int fracShown = L.fracMin;
  for (int k = static_cast<int>(fracPart.size()) - 1; k >= fracShown; --k)
    if (fracPart[k] != '0') { fracShown = k + 1; break; }

  std::string out;
  out.reserve(section.size() + intPart.size() + 8);
  // Only the first section adds "-"; later sections are given minus = false and carry their own
  // sign text.
  if (neg && minus) out += '-';
  int intSeen = 0, fracSeen = 0, expSeen = 0;
  int il = static_cast<int>(intPart.size());
  bool expDone = false;
  for (int k = 0; k < L.count; ++k) {
    const NumToken& t = L.tok[k];
    switch (t.kind) {
      case NumToken::kDigit:
        if (t.exponent) {
          if (!expDone) { out += expPart; expDone = true; }
          ++expSeen;
        } else if (t.frac) {
          if (fracSeen < fracShown) out += fracPart[fracSeen];
          ++fracSeen;
        } else {
          // With grouping, the whole integer part goes out grouped at the first integer code and
          // later codes print nothing, so literals placed between integer codes come out after the
          // digits.
          int j = intSeen++;
          if (L.grouping) {
            if (j == 0) AppendGrouped(out, intPart, true);
          } else {
            // Digit codes take digits from the right; the leftmost one takes
            // whatever is left over.
            int idx = il - L.intDigits + j;
            if (j == 0 && idx > 0) out.append(intPart, 0, idx + 1);
            else if (idx >= 0) out += intPart[idx];
          }
        }
        break;
      case NumToken::kPoint:
        // No digit code before the point: the whole part still shows (".00").
        if (L.intDigits == 0) out += intPart;
        out += Regional().decimal;
        break;
      case NumToken::kComma:
        break;
      case NumToken::kPercent:
        out += '%';
        break;
      case NumToken::kExp:
        out += t.text;
        // A negative exponent always shows "-"; a positive one shows "+" only in "E+" mode.
        if (expNeg) out += '-';
        else if (t.ch == '+') out += '+';
        break;
      case NumToken::kLiteral:
        out += t.text;
        break;
    }
  }
  // An exponent written with no digit codes is still appended at the end.
  if (L.scientific && !expDone) out += expPart;
  return out;
}

// One section handles every sign. Otherwise zero takes a non-empty third section, a negative takes
// a non-empty second section (without "-", so "0;(0)" shows -5 as "(5)"), and anything else falls
// to the first with "-". Zero is tested before the sign, and an empty chosen section falls back to
// the first.
std::string RenderNumberSections(double value, std::string_view pattern) {
  std::string_view sec[4];
  int n = SplitSections(pattern, sec);
  if (n == 1) return RenderNumber(value, sec[0], true);
  if (value == 0 && n >= 3 && !sec[2].empty()) return RenderNumber(value, sec[2], false);
  if (value < 0 && !sec[1].empty()) return RenderNumber(value, sec[1], false);
  return RenderNumber(value, sec[0], true);
}

// Wraps a magnitude's text with the currency symbol as the regional settings place it.
std::string WrapCurrency(const std::string& digits, bool negative, bool parens) {
  const RegionalSettings& rs = Regional();
  const std::string& sym = rs.currencySymbol;
  std::string out;
  if (!negative) {
    switch (rs.currencyPositive) {
      case 1: return digits + sym;
      case 2: return sym + " " + digits;
      case 3: return digits + " " + sym;
      default: return sym + digits;
    }
  }
  // A parenthesised request picks mode 4 (symbol after the digits) when the positive layout is 1
  // or 3, which put the symbol after, and mode 0 otherwise; without it the regional negative
  // layout applies, any unknown value acting like 1.
  int mode = parens ? (rs.currencyPositive % 2 == 1 ? 4 : 0) : rs.currencyNegative;
  switch (mode) {
    case 0: return "(" + sym + digits + ")";
    case 1: return "-" + sym + digits;
    case 2: return sym + "-" + digits;
    case 3: return sym + digits + "-";
    case 4: return "(" + digits + sym + ")";
    case 5: return "-" + digits + sym;
    case 6: return digits + "-" + sym;
    case 7: return digits + sym + "-";
    case 8: return "-" + digits + " " + sym;
    case 9: return "-" + sym + " " + digits;
    case 10: return digits + " " + sym + "-";
    case 11: return sym + " " + digits + "-";
    case 12: return sym + " -" + digits;
    case 13: return digits + "- " + sym;
    case 14: return "(" + sym + " " + digits + ")";
    case 15: return "(" + digits + " " + sym + ")";
    default: return "-" + sym + digits;
  }
}

// The digits of |value| with `decimals` decimals, halves away from zero.
std::string PlainNumber(double value, int decimals, bool leadingDigit, bool group, bool* negative) {
  // *negative is set by the rounding helper; with leadingDigit a value below 1 gets "0" before the
  // separator, and 0 decimals omit the separator.
  std::string digits = RoundedScaledDigits(value, decimals, Rounding::kHalfAwayZero, negative);
  std::string intPart, fracPart;
  if (static_cast<int>(digits.size()) <= decimals) {
    fracPart.assign(decimals - digits.size(), '0');
    fracPart += digits;
  } else {
    intPart = digits.substr(0, digits.size() - decimals);
    fracPart = digits.substr(digits.size() - decimals);
  }
  if (intPart.empty() && leadingDigit) intPart = "0";
  std::string out;
  AppendGrouped(out, intPart, group);
  if (decimals > 0) {
    out += Regional().decimal;
    out += fracPart;
  }
  return out;
}

// Currency uses the regional digit count with grouping and the regional symbol layout; the other
// numeric names map to fixed patterns, and Yes/No, True/False and On/Off show the first word for
// any nonzero value.
std::string RenderNamedNumber(Named kind, double value) {
  const RegionalSettings& rs = Regional();
  switch (kind) {
    case Named::kGeneralNumber: return NumberToText(value);
    case Named::kCurrency: {
      bool neg;
      std::string digits = PlainNumber(value, rs.currencyDigits, true, true, &neg);
      return WrapCurrency(digits, neg, false);
    }
    case Named::kFixed: return RenderNumber(value, "0.00", true);
    case Named::kStandard: return RenderNumber(value, "#,##0.00", true);
    case Named::kPercent: return RenderNumber(value, "0.00%", true);
    case Named::kScientific: return RenderNumber(value, "0.00E+00", true);
    case Named::kYesNo: return value != 0 ? rs.yesWord : rs.noWord;
    case Named::kTrueFalse: return value != 0 ? rs.trueWord : rs.falseWord;
    case Named::kOnOff: return value != 0 ? rs.onWord : rs.offWord;
    default: return NumberToText(value);
  }
}

// ---- 3. Date patterns -----------------------------------------------------------------

struct DateParts {
  int64_t day;
  int seconds;
  int year, month, dayOfMonth, hour, minute, second;
};

// Clock fields come from the rounded seconds of SplitSerial, so they always agree with the day it
// returns.
DateParts PartsOf(Date d) {
  DateParts p;
  SplitSerial(d.serial, &p.day, &p.seconds);
  CivilFromSerialDay(p.day, &p.year, &p.month, &p.dayOfMonth);
  p.hour = p.seconds / 3600;
  p.minute = p.seconds / 60 % 60;
  p.second = p.seconds % 60;
  return p;
}

void AppendDatePattern(std::string& out, Date date, const DateParts& p, std::string_view s);

// Counts the run of the same letter ignoring case, so "dDd" is a run of 3.
size_t RunLength(std::string_view s, size_t i) {
  char c = Lower(s[i]);
  size_t j = i;
  while (j < s.size() && Lower(s[j]) == c) ++j;
  return j - i;
}

// Whether the next date code after position i is a seconds code.
bool NextCodeIsSeconds(std::string_view s, size_t i) {
  for (; i < s.size(); ++i) {
    char c = Lower(s[i]);
    if (c == 's') return true;
    if (c == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
      continue;
    }
    if (c == 'd' || c == 'w' || c == 'm' || c == 'q' || c == 'y' || c == 'h' || c == 'n' || c == 'c' ||
        c == 'a' || c == 't')
      return false;
  }
  return false;
}

// The whole pattern is scanned, so one marker anywhere switches every hour code to 12-hour form.
bool HasAmPm(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (Lower(s[i]) == 'a') {
      std::string_view r = s.substr(i);
      if (IStartsWith(r, "am/pm") || IStartsWith(r, "a/p") || IStartsWith(r, "ampm")) return true;
    }
  }
  return false;
}

// Walks the pattern, advancing by each code's run. "ddddd", "dddddd" and "ttttt" recurse into the
// regional short date, long date and long time, reusing the same parts.
void AppendDatePattern(std::string& out, Date date, const DateParts& p, std::string_view s) {
  const RegionalSettings& rs = Regional();
  bool twelve = HasAmPm(s);
  bool lastWasHour = false;
  for (size_t i = 0; i < s.size();) {
    char raw = s[i];
    char c = Lower(raw);
    size_t run = 1;
    // lastWasHour is updated only by codes that clear it or by the hour flag after the switch;
    // separators, literals and escapes leave it, so "hh:mm" reads minutes.
    bool hour = false;
    switch (c) {
      case '"': {
        size_t end = s.find('"', i + 1);
        if (end == std::string_view::npos) end = s.size();
        out.append(s.substr(i + 1, end - i - 1));
        i = end + 1;
        continue;
      }
      case '\\':
        if (i + 1 < s.size()) out += s[i + 1];
        i += 2;
        continue;
      case '/':
        out += rs.dateSeparator;
        break;
      case ':':
        out += rs.timeSeparator;
        break;
      case 'd':
        run = RunLength(s, i);
        // Runs 3 and 4 index the names by Sunday-first weekday 1..7; a run of 6 or more takes the
        // long date.
        if (run == 1) AppendN(out, p.dayOfMonth);
        else if (run == 2) Append2(out, p.dayOfMonth);
        else if (run == 3) out += rs.dayAbbrevs[date.Weekday() - 1];
        else if (run == 4) out += rs.dayNames[date.Weekday() - 1];
        else if (run == 5) AppendDatePattern(out, date, p, rs.shortDate);
        else AppendDatePattern(out, date, p, rs.longDate);
        lastWasHour = false;
        break;
      case 'w':
        // A run of 2 or more uses only 2 letters, so "www" prints the week and then the weekday.
        run = RunLength(s, i) >= 2 ? 2 : 1;
        AppendN(out, run == 1 ? Weekday(date) : DatePart("ww", date));
        lastWasHour = false;
        break;
      case 'm':
        run = RunLength(s, i);
        if (run >= 3) {
          if (run == 3) out += rs.monthAbbrevs[p.month - 1];
          else out += rs.monthNames[p.month - 1];
        } else {
          // "m" or "mm" means minutes right after an hour code or right before a seconds code:
          // "hh:mm" and "mm:ss" give minutes, "dd/mm" the month.
          bool minutes = lastWasHour || NextCodeIsSeconds(s, i + run);
          int v = minutes ? p.minute : p.month;
          if (run == 1) AppendN(out, v);
          else Append2(out, v);
        }
        lastWasHour = false;
        break;
      case 'q':
        AppendN(out, (p.month - 1) / 3 + 1);
        lastWasHour = false;
        break;
      case 'y':
        run = RunLength(s, i);
        if (run == 1) {
          // A lone "y" is the day of the year: 31/12/2026 gives 365.
          AppendN(out, static_cast<int>(p.day - SerialDayFromCivil(p.year, 1, 1) + 1));
        } else if (run == 2 || run == 3) {
          Append2(out, p.year % 100);
          // A run of 3 is cut to 2, so "yyy" prints "26" and its third "y" is then read as a
          // day-of-year code.
          run = 2;
        } else {
          char buf[8];
          auto r = std::to_chars(buf, buf + sizeof buf, p.year);
          for (int k = static_cast<int>(r.ptr - buf); k < 4; ++k) out += '0';
          out.append(buf, r.ptr);
          // The year is padded to 4 digits and exactly 4 letters are used, so "yyyyy" prints the
          // year followed by the day of the year.
          run = 4;
        }
        lastWasHour = false;
        break;
      case 'h': {
        run = RunLength(s, i) >= 2 ? 2 : 1;
        int h = p.hour;
        // In 12-hour form hours 0 and 12 both show as 12.
        if (twelve) h = h % 12 == 0 ? 12 : h % 12;
        if (run == 1) AppendN(out, h);
        else Append2(out, h);
        hour = true;
        break;
      }
      case 'n':
        run = RunLength(s, i) >= 2 ? 2 : 1;
        if (run == 1) AppendN(out, p.minute);
        else Append2(out, p.minute);
        lastWasHour = false;
        break;
      case 's':
        run = RunLength(s, i) >= 2 ? 2 : 1;
        if (run == 1) AppendN(out, p.second);
        else Append2(out, p.second);
        lastWasHour = false;
        break;
      case 't':
        // Fewer than five "t" are copied one at a time as literals.
        if (RunLength(s, i) >= 5) {
          run = 5;
          AppendDatePattern(out, date, p, rs.longTime);
        } else {
          out += raw;
        }
        break;
      case 'c':
        out += DateToText(date);
        break;
      case 'a': {
        std::string_view r = s.substr(i);
        bool pm = p.hour >= 12;
        if (IStartsWith(r, "am/pm")) {
          // The output's case follows the marker's first letter: "am/pm" gives "pm", "AM/PM" "PM".
          bool lower = r[0] == 'a';
          out += pm ? (lower ? "pm" : "PM") : (lower ? "am" : "AM");
          run = 5;
        } else if (IStartsWith(r, "a/p")) {
          bool lower = r[0] == 'a';
          out += pm ? (lower ? 'p' : 'P') : (lower ? 'a' : 'A');
          run = 3;
        } else if (IStartsWith(r, "ampm")) {
          out += pm ? rs.pmWord : rs.amWord;
          run = 4;
        } else {
          out += raw;
        }
        break;
      }
      default:
        out += raw;
        break;
    }
    if (hour) lastWasHour = true;
    i += run;
  }
}

std::string RenderDate(Date d, std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() + 8);
  AppendDatePattern(out, d, PartsOf(d), pattern);
  return out;
}

std::string RenderNamedDate(Named kind, Date d) {
  const RegionalSettings& rs = Regional();
  switch (kind) {
    case Named::kLongDate: return RenderDate(d, rs.longDate);
    // Medium Date uses a fixed pattern with the regional month abbreviation.
    case Named::kMediumDate: return RenderDate(d, "dd-mmm-yy");
    case Named::kShortDate: return RenderDate(d, rs.shortDate);
    case Named::kLongTime: return RenderDate(d, rs.longTime);
    case Named::kMediumTime: return RenderDate(d, rs.mediumTime);
    case Named::kShortTime: return RenderDate(d, rs.shortTime);
    default: return DateToText(d);
  }
}

// ---- 4. Dispatch ----------------------------------------------------------------------

bool ValidSerial(double v) { return v >= kMinDateSerial && v < kMaxDateSerial + 1e-9; }

// Order: an empty pattern gives the plain number text, then named formats, then date-code
// patterns, then number sections. A serial outside the date range keeps its plain number text
// under any date format.
std::string FormatNumberWith(double v, std::string_view pattern) {
  if (pattern.empty()) return NumberToText(v);
  Named n = NamedOf(pattern);
  // A number that is no date keeps its plain text under a date pattern.
  if (n != Named::kNone) {
    if (IsDateNamed(n)) return ValidSerial(v) ? RenderNamedDate(n, Date{v}) : NumberToText(v);
    return RenderNamedNumber(n, v);
  }
  if (IsDatePattern(pattern)) return ValidSerial(v) ? RenderDate(Date{v}, pattern) : NumberToText(v);
  return RenderNumberSections(v, pattern);
}

std::string FormatDateWith(Date d, std::string_view pattern) {
  // A Date outside the valid range is formatted as its number.
  if (!ValidSerial(d.serial)) return FormatNumberWith(d.serial, pattern);
  if (pattern.empty()) return DateToText(d);
  Named n = NamedOf(pattern);
  if (n != Named::kNone) {
    if (IsDateNamed(n)) return RenderNamedDate(n, d);
    return RenderNamedNumber(n, d.serial);
  }
  if (IsDatePattern(pattern)) return RenderDate(d, pattern);
  return RenderNumberSections(d.serial, pattern);
}

bool PatternIsForDates(std::string_view pattern) {
  Named n = NamedOf(pattern);
  if (n != Named::kNone) return IsDateNamed(n);
  return IsDatePattern(pattern);
}

}  // namespace

// Day 0 shows the time only, a time of 00:00:00 shows the date only, and otherwise both, joined by
// a space: 46387.5 gives the short date, a space, then the long time of 12:00.
std::string DateToText(Date value) {
  int64_t day;
  int secs;
  SplitSerial(value.serial, &day, &secs);
  const RegionalSettings& rs = Regional();
  if (day == 0) return RenderDate(value, rs.longTime);  // day 0 is "no date": 0 shows "00:00:00"
  if (secs == 0) return RenderDate(value, rs.shortDate);
  std::string out = RenderDate(value, rs.shortDate);
  out += ' ';
  AppendDatePattern(out, value, PartsOf(value), rs.longTime);
  return out;
}

std::string Format(double value, std::string_view pattern) { return FormatNumberWith(value, pattern); }

std::string Format(Currency value, std::string_view pattern) {
  if (pattern.empty()) return CStr(Variant(value));
  return FormatNumberWith(value.ToDouble(), pattern);
}

std::string FormatDate(Date value, std::string_view pattern) { return FormatDateWith(value, pattern); }
std::string Format(bool value, std::string_view pattern) { return Format(Variant(value), pattern); }
std::string Format(float value, std::string_view pattern) { return Format(Variant(value), pattern); }

// Order of cases: Null renders a fourth section as zero without "-", or gives "". Empty gives "".
// A string is tried as a number, then as a date only when the pattern is for dates, and otherwise
// is returned unchanged. True formats as -1.
std::string Format(const Variant& value, std::string_view pattern) {
  const Variant::Storage& raw = value.Raw();
  if (value.IsNull()) {
    std::string_view sec[4];
    if (SplitSections(pattern, sec) == 4) return RenderNumber(0, sec[3], false).substr(0);
    return {};
  }
  if (value.IsEmpty()) return {};
  if (const auto* d = std::get_if<Date>(&raw)) return FormatDateWith(*d, pattern);
  if (const auto* s = std::get_if<std::string>(&raw)) {
    if (pattern.empty()) return *s;
    double x;
    if (ParseNumber(*s, &x)) return FormatNumberWith(x, pattern);
    Date d;
    if (PatternIsForDates(pattern) && ParseDateText(*s, &d)) return FormatDateWith(d, pattern);
    return *s;
  }
  if (const auto* b = std::get_if<bool>(&raw)) {
    if (pattern.empty()) return *b ? Regional().trueWord : Regional().falseWord;
    return FormatNumberWith(*b ? -1.0 : 0.0, pattern);
  }
  if (const auto* c = std::get_if<Currency>(&raw)) return Format(*c, pattern);
  if (const auto* f = std::get_if<float>(&raw)) {
    if (pattern.empty()) return SingleToText(*f);
    // The runtime sees a Single as its 7 significant digits.
    double d = 0;
    std::string t;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, *f);
    std::from_chars(buf, r.ptr, d);
    return FormatNumberWith(d, pattern);
  }
  if (pattern.empty()) return CStr(value);
  return FormatNumberWith(CDbl(value), pattern);
}

// ---- 5. FormatNumber and relatives; names -----------------------------------------------

namespace {
// kind 0 is a number, 1 currency, 2 percent. A negative decimals count takes the regional currency
// digits or 2; above 99 raises 5 with source "FormatNumber" whatever the kind.
std::string FormatPlain(const Variant& value, int decimals, Tristate leading, Tristate parens, Tristate group,
                        int kind) {
  if (value.IsNull()) return {};
  double v = CDbl(value);
  if (kind == 2) v *= 100;
  if (decimals < 0) decimals = kind == 1 ? Regional().currencyDigits : 2;
  if (decimals > 99) Raise(kInvalidProcedureCall, {}, "FormatNumber");
  bool neg;
  std::string digits = PlainNumber(v, decimals, leading != vbFalse, group != vbFalse, &neg);
  // A value that rounds to all zeros loses its sign: -0.001 with 2 decimals shows "0.00".
  bool allZero = digits.find_first_of("123456789") == std::string::npos;
  if (allZero) neg = false;
  // Only vbTrue asks for parentheses, while leading digit and grouping hold unless vbFalse is
  // passed.
  if (kind == 1) return WrapCurrency(digits, neg, parens == vbTrue);
  if (kind == 2) digits += '%';
  if (!neg) return digits;
  if (parens == vbTrue) return "(" + digits + ")";
  return "-" + digits;
}
}  // namespace

std::string FormatNumber(const Variant& value, int decimals, Tristate leadingDigit, Tristate parensForNegative,
                         Tristate groupDigits) {
  return FormatPlain(value, decimals, leadingDigit, parensForNegative, groupDigits, 0);
}

std::string FormatCurrency(const Variant& value, int decimals, Tristate leadingDigit, Tristate parensForNegative,
                           Tristate groupDigits) {
  return FormatPlain(value, decimals, leadingDigit, parensForNegative, groupDigits, 1);
}

std::string FormatPercent(const Variant& value, int decimals, Tristate leadingDigit, Tristate parensForNegative,
                          Tristate groupDigits) {
  return FormatPlain(value, decimals, leadingDigit, parensForNegative, groupDigits, 2);
}

std::string MonthName(int month, bool abbreviate) {
  // Only 1..12 are accepted; other months raise 5.
  if (month < 1 || month > 12) Raise(kInvalidProcedureCall, {}, "MonthName");
  return abbreviate ? Regional().monthAbbrevs[month - 1] : Regional().monthNames[month - 1];
}

std::string WeekdayName(int weekday, bool abbreviate) {
  // Weekdays index the Sunday-first regional names; outside 1..7 raises 5.
  if (weekday < 1 || weekday > 7) Raise(kInvalidProcedureCall, {}, "WeekdayName");
  return abbreviate ? Regional().dayAbbrevs[weekday - 1] : Regional().dayNames[weekday - 1];
}

}  // namespace vb
