/*
 * Rounds and converts numbers by working on the 15 significant decimal digits of a double rather
 * than on its binary value. SignificantDigits extracts those digits and their power of ten.
 * RoundedScaledDigits rounds that digit string at a chosen decimal place, and Round turns the
 * result back into a double by parsing "digits e-decimals". ReadNumberText checks a text against
 * the regional settings and yields either a radix value or a C-form digit string. ParseNumber
 * hands that string to from_chars, and ParseCurrencyText rounds it exactly to four decimals.
 */
#include "vb/numeric.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "vb/error.h"
#include "vb/regional.h"

namespace vb {

namespace {

// The 15 significant digits of |value| (trailing zeros dropped) and the
// power of ten of the first one: value = d0.d1d2... x 10^exp.
struct Digits15 {
  char d[16];
  int count = 0;
  int exp = 0;
};

Digits15 SignificantDigits(double magnitude) {
  Digits15 r;
  char buf[40];
  // Precision 14 in scientific form gives one digit before the point and 14 after. For example,
  // 2.675 becomes "2.67500000000000e+00", which is read here as digits "2675" and exp 0.
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
  const char* p = buf;
  const char* end = res.ptr;
  while (p < end && *p != 'e') {
    if (*p != '.') r.d[r.count++] = *p;
    ++p;
  }
  if (p < end) {  // "e+XX"
    ++p;
    bool neg = *p == '-';
    ++p;
    int e = 0;
    // from_chars does not accept a '+', so the sign is taken by hand and only the digits are
    // parsed.
    std::from_chars(p, end, e);
    r.exp = neg ? -e : e;
  }
  while (r.count > 1 && r.d[r.count - 1] == '0') --r.count;
  return r;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string RoundedScaledDigits(double value, int decimals, Rounding mode, bool* negative) {
  *negative = value < 0;
  if (!std::isfinite(value) || value == 0) return "0";
  Digits15 g = SignificantDigits(std::fabs(value));
  // For 2.675 with decimals 2, exp is 0 and keep is 3, so "267" is kept and the '5' decides.
  int keep = g.exp + decimals + 1;  // digits whose weight is at least 10^-decimals
  std::string out;
  // Every significant digit survives, and zeros pad out the scale: 12 with 3 decimals gives "12"
  // followed by "000".
  if (keep >= g.count) {
    out.assign(g.d, g.count);
    out.append(keep - g.count, '0');
    return out;
  }
  // Here the first digit lies at least two places below the last kept one, so the value is under
  // half a unit and rounds to zero, as 0.0004 does at two decimals.
  if (keep < 0) return "0";
  out.assign(g.d, keep);
  // keep may be 0 here, as for 0.005 at two decimals. Nothing is kept, and the dropped '5' alone
  // decides.
  char first = g.d[keep];
  bool rest = g.count > keep + 1;  // trailing zeros were dropped: any further digit is non-zero
  bool up;
  if (mode == Rounding::kHalfAwayZero) {
    up = first >= '5';
  } else {
    // With keep 0 the digit before is an implicit 0, which counts as even. So 0.005 gives "0"
    // half-even but "1" half-away.
    bool odd = keep > 0 && ((g.d[keep - 1] - '0') & 1);
    up = first > '5' || (first == '5' && (rest || odd));
  }
  // The carry runs from the right. For 9.995 at two decimals, "999" becomes "000" and then a
  // leading '1' makes "1000".
  if (up) {
    int i = static_cast<int>(out.size()) - 1;
    while (i >= 0 && out[i] == '9') out[i--] = '0';
    if (i >= 0) ++out[i];
    else out.insert(out.begin(), '1');
  }
  // An empty result, with nothing kept and no carry, becomes "0".
  size_t nz = out.find_first_not_of('0');
  if (nz == std::string::npos) return "0";
  if (nz) out.erase(0, nz);
  return out;
}

// Returns the double nearest to the rounded decimal: Round(2.675, 2) parses "268e-2" into 2.68.
double Round(double x, int decimals) {
  if (decimals < 0) Raise(kInvalidProcedureCall, {}, "Round");
  if (decimals > 22 || !std::isfinite(x)) return x;
  bool neg;
  std::string digits = RoundedScaledDigits(x, decimals, Rounding::kHalfEven, &neg);
  digits += "e-";
  AppendInt(digits, decimals);
  double r = 0;
  // The sign is applied after parsing, so -2.5 rounds its magnitude "25" to "2" and returns -2.
  std::from_chars(digits.data(), digits.data() + digits.size(), r);
  return neg ? -r : r;
}

namespace {

// What a number text holds, read by the regional rules: either a whole value
// from "&H"/"&O" or the decimal digits in C form ("1234.5e-3") and a sign.
struct NumberText {
  bool negative = false;
  bool radix = false;   // "&H"/"&O": `radixValue` holds it
  double radixValue = 0;
  char buf[400];
  size_t len = 0;
};

// Accepts, in order: blanks, an opening parenthesis, a sign, the currency symbol, and a sign if
// none came before. Then come the number, blanks, the symbol if not yet seen, a trailing sign only
// when there was no sign or parenthesis, the symbol again, and the closing parenthesis. Both "1
// R$-" and "1-R$" read. Anything left over fails.
bool ReadNumberText(std::string_view t, NumberText* r) {
  const RegionalSettings& rs = Regional();
  const std::string& sym = rs.currencySymbol;
  size_t i = 0, n = t.size();
  auto skipBlanks = [&] { while (i < n && IsBlank(t[i])) ++i; };
  auto takeSymbol = [&] {
    // An empty currency symbol never matches, so the symbol steps then consume nothing.
    if (!sym.empty() && t.substr(i, sym.size()) == sym) {
      i += sym.size();
      skipBlanks();
      return true;
    }
    return false;
  };
  bool neg = false, paren = false, signSeen = false;

  skipBlanks();
  if (i < n && t[i] == '(') { paren = true; ++i; skipBlanks(); }
  if (i < n && (t[i] == '-' || t[i] == '+')) { neg = t[i] == '-'; signSeen = true; ++i; skipBlanks(); }
  bool symbolSeen = takeSymbol();
  if (!signSeen && i < n && (t[i] == '-' || t[i] == '+')) { neg = t[i] == '-'; signSeen = true; ++i; skipBlanks(); }

  if (i + 1 < n && t[i] == '&' && (t[i + 1] == 'H' || t[i + 1] == 'h' || t[i + 1] == 'O' || t[i + 1] == 'o')) {
    bool hex = t[i + 1] == 'H' || t[i + 1] == 'h';
    i += 2;
    uint64_t v = 0;
    int count = 0;
    while (i < n) {
      char c = t[i];
      int d;
      if (c >= '0' && c <= '7') d = c - '0';
      else if (hex && (c == '8' || c == '9')) d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else break;
      v = v * (hex ? 16 : 8) + d;
      // More than 32 bits of value fails, for example &H100000000.
      if (v > 0xFFFFFFFFull) return false;
      ++count;
      ++i;
    }
    if (count == 0) return false;
    // Up to 16 bits the literal is an Integer, then a Long: &HFFFF is -1.
    r->radix = true;
    // Hex of at most four digits, and octal up to 177777, become a 16-bit Integer, so &HFFFF and
    // &O177777 are -1. Longer hex such as &H0FFFF stays 65535. Other values take the 32-bit
    // pattern, so &HFFFFFFFF is -1.
    if (v <= 0xFFFF && (hex ? count <= 4 : true)) r->radixValue = static_cast<int16_t>(v);
    else r->radixValue = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    int digits = 0;
    auto put = [&](char c) { if (r->len < sizeof r->buf - 1) r->buf[r->len++] = c; };
    while (i < n) {
      char c = t[i];
      if (IsDigit(c)) { put(c); ++digits; ++i; }
      else if (c == rs.thousands && digits > 0 && i + 1 < n && IsDigit(t[i + 1])) ++i;
      else break;
    }
    if (i < n && t[i] == rs.decimal) {
      put('.');
      ++i;
      while (i < n && IsDigit(t[i])) { put(t[i]); ++digits; ++i; }
    }
    // Whole and fraction digits count together, so ",5" is 0.5 but "," alone fails.
    if (digits == 0) return false;
    // D is an exponent letter like E and is written as 'e' for from_chars. The exponent needs a
    // digit, so "1e+" fails.
    if (i < n && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
      size_t j = i + 1;
      char esign = '+';
      if (j < n && (t[j] == '-' || t[j] == '+')) esign = t[j++];
      if (j >= n || !IsDigit(t[j])) return false;
      put('e');
      put(esign);
      while (j < n && IsDigit(t[j])) put(t[j++]);
      i = j;
    }
  }
  skipBlanks();
  if (!symbolSeen) symbolSeen = takeSymbol();
  if (!signSeen && !paren && i < n && (t[i] == '-' || t[i] == '+')) { neg = t[i] == '-'; ++i; skipBlanks(); }
  if (!symbolSeen) takeSymbol();
  if (paren) {
    // A parenthesis cannot be combined with a sign, so "(-1)" fails, while "(1)" is negative.
    if (i >= n || t[i] != ')' || signSeen) return false;
    ++i;
    neg = true;
    skipBlanks();
  }
  if (i != n) return false;
  r->negative = neg;
  return true;
}

}  // namespace

bool ParseNumber(std::string_view t, double* out) {
  NumberText r;
  if (!ReadNumberText(t, &r)) return false;
  double value = r.radixValue;
  if (!r.radix) {
    // The buffer always uses '.' and 'e', whatever the regional settings, so from_chars reads it
    // directly. Out-of-range text such as "1e309" fails and leaves *out untouched.
    auto res = std::from_chars(r.buf, r.buf + r.len, value);
    if (res.ec != std::errc() || !std::isfinite(value)) return false;
  }
  *out = r.negative ? -value : value;
  return true;
}

bool ParseCurrencyText(std::string_view t, int64_t* scaled) {
  NumberText r;
  if (!ReadNumberText(t, &r)) return false;
  if (r.radix) {
    *scaled = static_cast<int64_t>(r.radixValue) * 10000 * (r.negative ? -1 : 1);
    return true;
  }
  // The exact decimal digits and the power of ten of the last one.
  std::string digits;
  int64_t exp10 = 0;
  size_t k = 0;
  bool point = false;
  // Each fraction digit lowers exp10 by one: "1.23456" gives digits "123456" and exp10 -5.
  for (; k < r.len && r.buf[k] != 'e'; ++k) {
    if (r.buf[k] == '.') { point = true; continue; }
    digits += r.buf[k];
    if (point) --exp10;
  }
  if (k < r.len) {
    int64_t e = 0;
    // Skips the '+' that from_chars would not accept.
    std::from_chars(r.buf + k + 1 + (r.buf[k + 1] == '+'), r.buf + r.len, e);
    // The clamp keeps exp10 and the shift far from int64 overflow. An exponent that large already
    // zeroes or overflows the value.
    if (e > 100000 || e < -100000) e = e > 0 ? 100000 : -100000;
    exp10 += e;
  }
  size_t nz = digits.find_first_not_of('0');
  if (nz == std::string::npos) { *scaled = 0; return true; }
  digits.erase(0, nz);
  // The digits need exp10 + 4 more places to count ten-thousandths, so "1.23456" has shift -1.
  int64_t shift = exp10 + 4;  // scale by 10^4
  if (shift >= 0) {
    // INT64_MAX has 19 digits, so more digits than that always overflow. Exactly 19 digits are
    // checked against the limit below.
    if (static_cast<int64_t>(digits.size()) + shift > 19) Raise(kOverflow, {}, "CCur");
    digits.append(static_cast<size_t>(shift), '0');
  } else {
    int64_t keep = static_cast<int64_t>(digits.size()) + shift;
    if (keep < 0) { *scaled = 0; return true; }
    std::string kept = digits.substr(0, static_cast<size_t>(keep));
    char first = digits[static_cast<size_t>(keep)];
    bool rest = digits.find_first_not_of('0', static_cast<size_t>(keep) + 1) != std::string::npos;
    bool odd = !kept.empty() && ((kept.back() - '0') & 1);
    // This rounds half to even on the exact digits. "1.23456" keeps "12345", drops '6' and rounds
    // up to 12346. "0.00005" keeps nothing, and the implicit 0 is even, so it gives 0.
    if (first > '5' || (first == '5' && (rest || odd))) {
      int i = static_cast<int>(kept.size()) - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      if (i >= 0) ++kept[i];
      else kept.insert(kept.begin(), '1');
    }
    digits = kept.empty() ? "0" : kept;
    // A carry may add a twentieth digit.
    if (digits.size() > 19) Raise(kOverflow, {}, "CCur");
  }
  unsigned __int128 v = 0;
  for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  const unsigned __int128 maxPos = static_cast<uint64_t>(INT64_MAX);
  // A negative value may reach one more than INT64_MAX, which is INT64_MIN.
  if (v > maxPos + (r.negative ? 1 : 0)) Raise(kOverflow, {}, "CCur");
  *scaled = r.negative ? static_cast<int64_t>(-static_cast<__int128>(v)) : static_cast<int64_t>(v);
  return true;
}

namespace {
std::string GeneralText(double value, int precision) {
  // Zero, including -0, always writes "0".
  if (value == 0) return "0";
  char buf[48];
  // The general form turns scientific when the exponent is at least the precision or below -4. The
  // 'e' and '.' are then swapped for 'E' and the regional separator.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  std::string s(buf, res.ptr);
  char dec = Regional().decimal;
  for (char& c : s) {
    if (c == 'e') c = 'E';
    else if (c == '.') c = dec;
  }
  return s;
}
}  // namespace

std::string NumberToText(double value) { return GeneralText(value, 15); }
std::string SingleToText(float value) { return GeneralText(static_cast<double>(value), 7); }

void AppendInt(std::string& out, int64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

}  // namespace vb
