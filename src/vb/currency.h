// Currency: a 64-bit integer scaled by 10,000 (four decimals), as the runtime keeps it.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace vb {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  // From the scaled integer (1.5 is FromScaled(15000)).
  static constexpr Currency FromScaled(int64_t scaled) { Currency c; c.scaled_ = scaled; return c; }
  // CCur of a double: rounds to four decimals, halves to even, decided on the
  // decimal value of the double (15 significant digits). Raises 6 out of range.
  static Currency FromDouble(double value);
  static Currency FromLong(int64_t whole);

  constexpr int64_t Scaled() const { return scaled_; }
  double ToDouble() const { return static_cast<double>(scaled_) / kScale; }

  // Arithmetic raises 6 (overflow) when the result leaves the range.
  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  Currency operator-() const;
  Currency operator*(Currency o) const;  // result rounded to 4 decimals, halves to even
  Currency& operator+=(Currency o) { return *this = *this + o; }
  Currency& operator-=(Currency o) { return *this = *this - o; }

  constexpr auto operator<=>(const Currency&) const = default;

 private:
  int64_t scaled_ = 0;
};

}  // namespace vb
