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
  int keep = g.exp + decimals + 1;  // digits whose weight is at least 10^-decimals
  std::string out;
  if (keep >= g.count) {
    out.assign(g.d, g.count);
    out.append(keep - g.count, '0');
    return out;
  }
  if (keep < 0) return "0";
  out.assign(g.d, keep);
  char first = g.d[keep];
  bool rest = g.count > keep + 1;  // trailing zeros were dropped: any further digit is non-zero
  bool up;
  if (mode == Rounding::kHalfAwayZero) {
    up = first >= '5';
  } else {
    bool odd = keep > 0 && ((g.d[keep - 1] - '0') & 1);
    up = first > '5' || (first == '5' && (rest || odd));
  }
  if (up) {
    int i = static_cast<int>(out.size()) - 1;
    while (i >= 0 && out[i] == '9') out[i--] = '0';
    if (i >= 0) ++out[i];
    else out.insert(out.begin(), '1');
  }
  size_t nz = out.find_first_not_of('0');
  if (nz == std::string::npos) return "0";
  if (nz) out.erase(0, nz);
  return out;
}

double Round(double x, int decimals) {
  if (decimals < 0) Raise(kInvalidProcedureCall, {}, "Round");
  if (decimals > 22 || !std::isfinite(x)) return x;
  bool neg;
  std::string digits = RoundedScaledDigits(x, decimals, Rounding::kHalfEven, &neg);
  digits += "e-";
  AppendInt(digits, decimals);
  double r = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), r);
  return neg ? -r : r;
}

bool ParseNumber(std::string_view t, double* out) {
  const RegionalSettings& rs = Regional();
  const std::string& sym = rs.currencySymbol;
  size_t i = 0, n = t.size();
  auto skipBlanks = [&] { while (i < n && IsBlank(t[i])) ++i; };
  auto takeSymbol = [&] {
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

  double value = 0;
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
      if (v > 0xFFFFFFFFull) return false;
      ++count;
      ++i;
    }
    if (count == 0) return false;
    // Up to 16 bits the literal is an Integer, then a Long: &HFFFF is -1.
    if (v <= 0xFFFF && (hex ? count <= 4 : v <= 0xFFFF)) value = static_cast<int16_t>(v);
    else value = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else {
    char buf[400];
    size_t len = 0;
    int digits = 0;
    auto put = [&](char c) { if (len < sizeof buf - 1) buf[len++] = c; };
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
    if (digits == 0) return false;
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
    auto res = std::from_chars(buf, buf + len, value);
    if (res.ec == std::errc::result_out_of_range) return false;
    if (res.ec != std::errc()) return false;
    if (!std::isfinite(value)) return false;
  }
  skipBlanks();
  if (!symbolSeen) symbolSeen = takeSymbol();
  if (!signSeen && !paren && i < n && (t[i] == '-' || t[i] == '+')) { neg = t[i] == '-'; ++i; skipBlanks(); }
  if (!symbolSeen) takeSymbol();
  if (paren) {
    if (i >= n || t[i] != ')' || signSeen) return false;
    ++i;
    neg = true;
    skipBlanks();
  }
  if (i != n) return false;
  *out = neg ? -value : value;
  return true;
}

namespace {
std::string GeneralText(double value, int precision) {
  if (value == 0) return "0";
  char buf[48];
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
