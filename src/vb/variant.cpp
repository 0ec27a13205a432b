#include "vb/variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "vb/datetime.h"
#include "vb/error.h"
#include "vb/format.h"
#include "vb/numeric.h"
#include "vb/regional.h"

namespace vb {

namespace {

// Overloaded merges several lambdas into one visitor for std::visit, and the deduction guide lets
// `Overloaded{...}` be built straight from the lambdas.
template <class... Ts>
struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Folds ASCII letters only, so "ÇÃO" and "ção" differ here. Texts of different byte lengths are
// unequal at once.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Strips spaces and tabs at both ends only. The result views into s and must not outlive it.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The Boolean words a text may hold: the language's and the English ones.
bool BooleanWord(std::string_view s, bool* out) {
  std::string_view t = TrimBlanks(s);
  const RegionalSettings& rs = Regional();
  // The regional word is tried first and then the English one, both ignoring ASCII case; " falso "
  // matches after TrimBlanks.
  if (EqualsIgnoreAsciiCase(t, rs.trueWord) || EqualsIgnoreAsciiCase(t, "True")) { *out = true; return true; }
  if (EqualsIgnoreAsciiCase(t, rs.falseWord) || EqualsIgnoreAsciiCase(t, "False")) { *out = false; return true; }
  return false;
}

// A number is tried first, then a Boolean word (-1 or 0); any other text raises type mismatch
// under fn's name.
double TextToDouble(const std::string& s, const char* fn) {
  double d;
  if (ParseNumber(s, &d)) return d;
  bool b;
  if (BooleanWord(s, &b)) return b ? -1.0 : 0.0;
  Raise(kTypeMismatch, {}, fn);
}

// Empty is 0, Null raises, True is -1, Currency and Date give their own value or serial, and text
// goes through TextToDouble. The generic lambda covers the remaining int16_t, int32_t, float,
// double, uint8_t and int64_t.
double ToDouble(const Variant& v, const char* fn) {
  return std::visit(Overloaded{
      [](EmptyT) { return 0.0; },
      [fn](NullT) -> double { Raise(kInvalidUseOfNull, {}, fn); },
      [](bool b) { return b ? -1.0 : 0.0; },
      [](Currency c) { return c.ToDouble(); },
      [](Date d) { return d.serial; },
      [fn](const std::string& s) { return TextToDouble(s, fn); },
      [](auto n) { return static_cast<double>(n); },
  }, v.Raw());
}

// A whole number in [lo, hi] from a variant, halves to even.
int64_t ToWhole(const Variant& v, int64_t lo, int64_t hi, const char* fn) {
  int64_t r;
  // Currency rounds on its exact scaled remainder. For 6,5 (scaled 65000): q=6, rem=5000,
  // twice=10000 equals the scale and q is even, so the result stays 6. For 7,5, q=7 is odd and
  // becomes 8. For -7,5, q=-7, the remainder's magnitude is used, and q moves to -8.
  if (const auto* c = std::get_if<Currency>(&v.Raw())) {
    int64_t s = c->Scaled();
    int64_t q = s / Currency::kScale, rem = s % Currency::kScale;
    int64_t twice = (rem < 0 ? -rem : rem) * 2;
    if (twice > Currency::kScale || (twice == Currency::kScale && (q & 1))) q += s < 0 ? -1 : 1;
    r = q;
  } else if (const auto* ll = std::get_if<int64_t>(&v.Raw())) {
    r = *ll;
  } else {
    // The negated test also sends NaN to overflow. Example: CInt(32767.5) rounds to 32768, which
    // is above the int16 maximum, so it raises; -32768.5 rounds to the even -32768, which is in
    // range.
    double d = std::nearbyint(ToDouble(v, fn));  // the default rounding mode: halves to even
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) Raise(kOverflow, {}, fn);
    return static_cast<int64_t>(d);
  }
  // Overflow is raised under fn's name.
  if (r < lo || r > hi) Raise(kOverflow, {}, fn);
  return r;
}

// The magnitude is taken as unsigned so that the most negative amount negates without overflow.
// The whole part is written first; a fraction only when non-zero, after the regional decimal sign.
// Example: scaled -1 gives "-0,0001", 15000 gives "1,5" and 20000 gives "2".
std::string CurrencyToText(Currency c) {
  std::string out;
  int64_t s = c.Scaled();
  uint64_t mag = s < 0 ? 0 - static_cast<uint64_t>(s) : static_cast<uint64_t>(s);
  if (s < 0) out += '-';
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, mag / Currency::kScale);
  out.append(buf, res.ptr);
  unsigned frac = static_cast<unsigned>(mag % Currency::kScale);
  if (frac) {
    out += Regional().decimal;
    char f[4];
    // The digits are filled right to left so leading zeros stay: frac 1 becomes "0001", and the
    // loop below trims it from the right.
    for (int i = 3; i >= 0; --i) { f[i] = static_cast<char>('0' + frac % 10); frac /= 10; }
    int len = 4;
    while (f[len - 1] == '0') --len;
    out.append(f, len);
  }
  return out;
}

}  // namespace

// ---- Variant ----------------------------------------------------------------------

VarType Variant::Type() const {
  // Indexed by the storage alternative's index, so its order must match Variant::Storage exactly.
  static constexpr VarType kTypes[] = {vbEmpty, vbNull, vbInteger, vbLong, vbSingle, vbDouble,
                                       vbCurrency, vbDate, vbString, vbBoolean, vbByte, vbLongLong};
  return kTypes[v_.index()];
}

bool Variant::IsNumeric() const { return vb::IsNumeric(*this); }

// Null never compares equal. Two texts compare by bytes. Text against Empty equals only "". Text
// against a Date is parsed as a date and compared by serial. Text against anything else must parse
// as a number or the result is false, never an error. Currency pairs and int64_t pairs compare
// exactly; all other pairs compare as doubles, so 1 equals 1.0 and True equals -1.
bool Variant::operator==(const Variant& o) const {
  if (IsNull() || o.IsNull()) return false;
  const std::string* a = std::get_if<std::string>(&v_);
  const std::string* b = std::get_if<std::string>(&o.v_);
  if (a && b) return *a == *b;
  if (a || b) {
    const std::string& s = a ? *a : *b;
    const Variant& other = a ? o : *this;
    if (other.IsEmpty()) return s.empty();
    if (std::holds_alternative<Date>(other.v_)) {
      Date d;
      return ParseDateText(s, &d) && d.serial == std::get<Date>(other.v_).serial;
    }
    double x;
    if (!ParseNumber(s, &x)) return false;
    return x == ToDouble(other, "=");
  }
  const Currency* ca = std::get_if<Currency>(&v_);
  const Currency* cb = std::get_if<Currency>(&o.v_);
  if (ca && cb) return *ca == *cb;
  const int64_t* la = std::get_if<int64_t>(&v_);
  const int64_t* lb = std::get_if<int64_t>(&o.v_);
  if (la && lb) return *la == *lb;
  return ToDouble(*this, "=") == ToDouble(o, "=");
}

// ---- Conversions ----------------------------------------------------------------------

int16_t CInt(const Variant& v) { return static_cast<int16_t>(ToWhole(v, INT16_MIN, INT16_MAX, "CInt")); }
// The narrowing casts keep the value because ToWhole has already checked the target's range.
int32_t CLng(const Variant& v) { return static_cast<int32_t>(ToWhole(v, INT32_MIN, INT32_MAX, "CLng")); }
uint8_t CByte(const Variant& v) { return static_cast<uint8_t>(ToWhole(v, 0, 255, "CByte")); }

double CDbl(const Variant& v) { return ToDouble(v, "CDbl"); }

// Only a magnitude above FLT_MAX raises; smaller values are rounded to float precision.
float CSng(const Variant& v) {
  double d = ToDouble(v, "CSng");
  if (std::fabs(d) > FLT_MAX) Raise(kOverflow, {}, "CSng");
  return static_cast<float>(d);
}

Currency CCur(const Variant& v) {
  return std::visit(Overloaded{
      [](EmptyT) { return Currency{}; },
      [](NullT) -> Currency { Raise(kInvalidUseOfNull, {}, "CCur"); },
      [](bool b) { return Currency::FromLong(b ? -1 : 0); },
      [](Currency c) { return c; },
      [](Date d) { return Currency::FromDouble(d.serial); },
      [](const std::string& s) {
        int64_t scaled;
        // ParseCurrencyText keeps every digit of the text, beyond the 15 a double holds, and only
        // otherwise does the text fall back to a double.
        if (ParseCurrencyText(s, &scaled)) return Currency::FromScaled(scaled);
        return Currency::FromDouble(TextToDouble(s, "CCur"));  // the Boolean words, or 13
      },
      [](float f) { return Currency::FromDouble(f); },
      [](double d) { return Currency::FromDouble(d); },
      [](auto n) { return Currency::FromLong(static_cast<int64_t>(n)); },
  }, v.Raw());
}

bool CBool(const Variant& v) {
  if (const auto* s = std::get_if<std::string>(&v.Raw())) {
    bool b;
    if (BooleanWord(*s, &b)) return b;
    double d;
    if (ParseNumber(*s, &d)) return d != 0;
    Raise(kTypeMismatch, {}, "CBool");
  }
  if (const auto* c = std::get_if<Currency>(&v.Raw())) return c->Scaled() != 0;
  return ToDouble(v, "CBool") != 0;
}

Date CDate(const Variant& v) {
  // Text must parse as a date; numeric text is never read as a serial here.
  if (const auto* d = std::get_if<Date>(&v.Raw())) return *d;
  if (const auto* s = std::get_if<std::string>(&v.Raw())) {
    Date d;
    if (ParseDateText(*s, &d)) return d;
    Raise(kTypeMismatch, {}, "CDate");
  }
  double serial = ToDouble(v, "CDate");
  // The negated test also sends NaN to overflow.
  if (!(serial >= kMinDateSerial && serial < kMaxDateSerial + 1e-9)) Raise(kOverflow, {}, "CDate");
  return Date{serial};
}

// Booleans give the regional words, Currency goes through CurrencyToText, text comes back
// unchanged, and the integral types are written by AppendInt.
std::string CStr(const Variant& v) {
  return std::visit(Overloaded{
      [](EmptyT) { return std::string(); },
      [](NullT) -> std::string { Raise(kInvalidUseOfNull, {}, "CStr"); },
      [](bool b) { return b ? Regional().trueWord : Regional().falseWord; },
      [](Currency c) { return CurrencyToText(c); },
      [](Date d) { return DateToText(d); },
      [](const std::string& s) { return s; },
      [](float f) { return SingleToText(f); },
      [](double d) { return NumberToText(d); },
      [](auto n) {
        std::string s;
        AppendInt(s, static_cast<int64_t>(n));
        return s;
      },
  }, v.Raw());
}

bool IsNull(const Variant& v) { return v.IsNull(); }
bool IsEmpty(const Variant& v) { return v.IsEmpty(); }

// Null, Date and text that ParseNumber rejects are false; every other alternative, Empty and
// Boolean included, is true.
bool IsNumeric(const Variant& v) {
  return std::visit(Overloaded{
      [](NullT) { return false; },
      [](Date) { return false; },
      [](const std::string& s) {
        double d;
        return ParseNumber(s, &d);
      },
      [](const auto&) { return true; },
  }, v.Raw());
}

// Only a Date or text that parses as a date qualifies; a number never does.
bool IsDate(const Variant& v) {
  if (std::holds_alternative<Date>(v.Raw())) return true;
  if (const auto* s = std::get_if<std::string>(&v.Raw())) {
    Date d;
    return ParseDateText(*s, &d);
  }
  return false;
}

// ---- Val ----------------------------------------------------------------------------

double Val(const std::string& s) {
  // Val ignores blanks, tabs and line feeds anywhere in the number ("1 2" is 12).
  size_t i = 0, n = s.size();
  // Skips blanks, tabs, LF and CR, both before the number and after a sign.
  auto skip = [&] { while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i; };
  skip();
  // A prefix needs both '&' and a letter; "&" alone falls through to the decimal reading and gives
  // 0.
  if (i + 1 < n && s[i] == '&') {
    char k = s[i + 1];
    bool hex = k == 'H' || k == 'h';
    bool oct = k == 'O' || k == 'o';
    if (hex || oct) {
      i += 2;
      uint64_t v = 0;
      int count = 0;
      for (; i < n; ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '7') d = c - '0';
        else if (hex && (c == '8' || c == '9')) d = c - '0';
        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        // Octal accepts 0-7 only; hex adds 8, 9 and a-f in either case.
        v = v * (hex ? 16 : 8) + d;
        if (v > 0xFFFFFFFFull) return 0;  // too long for a Long: the runtime gives up too
        ++count;
      }
      // "&Hzz" has no digit and gives 0.
      if (count == 0) return 0;
      // A value up to 0xFFFF written with at most four hex digits, or any such octal value, reads
      // as a 16-bit Integer, so &HFFFF wraps to -1; otherwise it reads as a 32-bit Long, so
      // &H10000 is 65536.
      if (v <= 0xFFFF && (hex ? count <= 4 : true)) return static_cast<int16_t>(v);
      return static_cast<int32_t>(static_cast<uint32_t>(v));
    }
  }
  char buf[400];
  size_t len = 0;
  // put appends to buf and ignores characters once 399 are held; from_chars takes the length and
  // needs no terminator.
  auto put = [&](char c) { if (len < sizeof buf - 1) buf[len++] = c; };
  bool neg = false;
  // Blanks may follow the sign: "-  5" is -5.
  if (i < n && (s[i] == '-' || s[i] == '+')) { neg = s[i] == '-'; ++i; skip(); }
  int digits = 0;
  bool point = false;
  // Blanks are skipped inside the digits, and a second point stops the reading: "1 2 3" is 123 and
  // "1.5.6" is 1.5.
  for (; i < n; ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') { put(c); ++digits; }
    else if (c == '.' && !point) { point = true; put('.'); }
    else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    else break;
  }
  // With no digit, even "." alone gives 0.
  if (digits == 0) return 0;
  // E or D marks an exponent. It is copied as "e" plus a sign only when a digit follows, so "2D2"
  // becomes "2e+2" = 200 and "1e" stays 1.
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    while (j < n && (s[j] == ' ' || s[j] == '\t')) ++j;
    char sign = '+';
    if (j < n && (s[j] == '-' || s[j] == '+')) sign = s[j++];
    if (j < n && s[j] >= '0' && s[j] <= '9') {
      put('e');
      put(sign);
      while (j < n && s[j] >= '0' && s[j] <= '9') put(s[j++]);
    }
  }
  double v = 0;
  auto res = std::from_chars(buf, buf + len, v);
  if (res.ec != std::errc()) {
    // An exponent past the double's range: the runtime raises Overflow.
    Raise(kOverflow, {}, "Val");
  }
  // The sign is applied afterwards because buf holds no sign.
  return neg ? -v : v;
}

// Int floors (-2,5 gives -3); Fix truncates towards zero (-2,5 gives -2).
double Int(double d) { return std::floor(d); }
double Fix(double d) { return std::trunc(d); }

}  // namespace vb
