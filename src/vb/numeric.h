// Numbers as the runtime sees them: a double is the decimal number of its 15
// significant digits, so rounding and formatting decide on that decimal value
// and not on the binary fraction (2.675 is 2.675, not 2.67499999...).
//
// Also the text <-> number conversions that CDbl, CStr, IsNumeric and Format
// share. Nothing here allocates a locale or a stream: these run for every
// value of a receipt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vb {

enum class Rounding {
  kHalfEven,      // banker's: Round, CLng, CInt, CCur
  kHalfAwayZero,  // Format's digit patterns ("0.00")
};

// The double `value` rounded to `decimals` fraction digits (0..300) under
// `mode`, deciding on its 15-significant-digit decimal value. Returns the
// digits of the rounded magnitude times 10^decimals with no leading zeros
// ("0" for zero) and sets *negative to the sign of `value` (also when the
// magnitude rounds to zero, as the runtime's Format shows "-0,00").
// Infinity and NaN give "0".
std::string RoundedScaledDigits(double value, int decimals, Rounding mode, bool* negative);

// Round(x, n): n decimals, halves to even on the decimal value. Raises 5 when
// n is negative. n above 22 returns x unchanged.
double Round(double x, int decimals = 0);

// Reads a number written with the regional settings in force: blanks around,
// a sign before or after, parentheses for a negative, the currency symbol,
// thousands separators anywhere in the whole part, one decimal separator, an
// exponent (E or D), or "&H"/"&O" prefixes. Returns false (and leaves *out
// alone) when the text is not such a number; an empty or blank text is not.
bool ParseNumber(std::string_view text, double* out);

// The same reading straight into a Currency's scaled value (x 10^4), exact
// for every digit the text holds, rounded to four decimals halves to even.
// Returns false when the text is not a number; raises 6 when it is one out
// of the Currency range.
bool ParseCurrencyText(std::string_view text, int64_t* scaled);

// The text CStr gives for a double / single: up to 15 (7) significant digits,
// the regional decimal separator, scientific from 1E+15 up and below 1E-04
// ("1E-05", "1,5E+20"), "-" for negatives.
std::string NumberToText(double value);
std::string SingleToText(float value);

// Appends the decimal digits of a whole number (with "-" when negative).
void AppendInt(std::string& out, int64_t value);

}  // namespace vb
