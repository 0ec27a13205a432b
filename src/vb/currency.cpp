/*
 * Builds and combines Currency values on their scaled 64-bit integer, raising overflow whenever a
 * result would not fit. FromDouble rounds from the decimal digits of the double rather than by
 * binary multiplication; addition and subtraction use checked builtins, and multiplication works
 * in 128 bits before rounding back to four decimals.
 */
#include "vb/currency.h"

#include <cmath>
#include <limits>

#include "vb/error.h"
#include "vb/numeric.h"

namespace vb {

namespace {
[[noreturn]] void Overflow() { Raise(kOverflow, {}, "Currency"); }
}  // namespace

Currency Currency::FromDouble(double value) {
  if (!std::isfinite(value)) Overflow();
  // Far outside the range: no need to look at the digits.
  if (std::fabs(value) > 1e15) Overflow();
  bool neg;
  std::string digits = RoundedScaledDigits(value, 4, Rounding::kHalfEven, &neg);
  if (digits.size() > 19) Overflow();
  unsigned __int128 v = 0;
  for (char c : digits) v = v * 10 + static_cast<unsigned>(c - '0');
  const unsigned __int128 maxPos = std::numeric_limits<int64_t>::max();
  // The negative side holds one more than the positive, so the minimum of int64_t is accepted.
  if (v > maxPos + (neg ? 1 : 0)) Overflow();
  int64_t s = neg ? static_cast<int64_t>(-static_cast<__int128>(v)) : static_cast<int64_t>(v);
  return FromScaled(s);
}

Currency Currency::FromLong(int64_t whole) {
  int64_t s;
  if (__builtin_mul_overflow(whole, kScale, &s)) Overflow();
  return FromScaled(s);
}

Currency Currency::operator+(Currency o) const {
  int64_t s;
  if (__builtin_add_overflow(scaled_, o.scaled_, &s)) Overflow();
  return FromScaled(s);
}

Currency Currency::operator-(Currency o) const {
  int64_t s;
  if (__builtin_sub_overflow(scaled_, o.scaled_, &s)) Overflow();
  return FromScaled(s);
}

Currency Currency::operator-() const {
  if (scaled_ == std::numeric_limits<int64_t>::min()) Overflow();
  return FromScaled(-scaled_);
}

Currency Currency::operator*(Currency o) const {
  __int128 p = static_cast<__int128>(scaled_) * o.scaled_;
  __int128 q = p / kScale;
  __int128 r = p % kScale;  // same sign as p
  __int128 twice = (r < 0 ? -r : r) * 2;
  // Halves go to the even quotient: 0.0001 * 0.5 is p = 5000, q 0, twice 10000, so it stays 0;
  // 0.0003 * 0.5 is p = 15000, q 1, odd, so it becomes 2.
  if (twice > kScale || (twice == kScale && (q & 1))) q += (p < 0 ? -1 : 1);
  if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) Overflow();
  return FromScaled(static_cast<int64_t>(q));
}

}  // namespace vb
