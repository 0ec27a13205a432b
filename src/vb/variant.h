// Variant: the runtime's dynamically typed value, with Empty and Null.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "vb/currency.h"
#include "vb/date.h"

namespace vb {

// VarType codes.
enum VarType : int {
  vbEmpty = 0,
  vbNull = 1,
  vbInteger = 2,
  vbLong = 3,
  vbSingle = 4,
  vbDouble = 5,
  vbCurrency = 6,
  vbDate = 7,
  vbString = 8,
  vbBoolean = 11,
  vbByte = 17,
  vbLongLong = 20,
};

struct EmptyT { bool operator==(const EmptyT&) const = default; };
struct NullT { bool operator==(const NullT&) const = default; };
inline constexpr EmptyT Empty{};
inline constexpr NullT Null{};

class Variant {
 public:
  using Storage = std::variant<EmptyT, NullT, int16_t, int32_t, float, double, Currency, Date,
                               std::string, bool, uint8_t, int64_t>;

  Variant() = default;
  Variant(EmptyT) {}
  Variant(NullT) : v_(NullT{}) {}
  Variant(bool b) : v_(b) {}
  Variant(uint8_t b) : v_(b) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t l) : v_(l) {}
  Variant(int64_t ll) : v_(ll) {}
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(Date d) : v_(d) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}

  VarType Type() const;
  bool IsEmpty() const { return std::holds_alternative<EmptyT>(v_); }
  bool IsNull() const { return std::holds_alternative<NullT>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsNumeric() const;  // IsNumeric(): numbers, Booleans, Empty, numeric text
  const Storage& Raw() const { return v_; }

  // Comparison as `=` with Option Compare Binary between like types; Null
  // never equals anything (use IsNull).
  bool operator==(const Variant& o) const;

 private:
  Storage v_;
};

// Conversions with the runtime's rules and error numbers:
//   Null -> 94; a text that is not a number -> 13; out of range -> 6.
//   Text is read with the regional settings (Brazilian: "1.234,5"; see
//   vb::ParseNumber in numeric.h for what a number text may hold); the
//   Boolean words ("Verdadeiro"/"Falso", "True"/"False") read as -1 / 0.
//   Empty reads as 0 / "" / False. True is -1.
int16_t CInt(const Variant& v);     // halves to even (32767.5 -> 6)
int32_t CLng(const Variant& v);     // halves to even (2.5 -> 2, 3.5 -> 4)
double CDbl(const Variant& v);      // dates give their serial
float CSng(const Variant& v);
Currency CCur(const Variant& v);    // four decimals, halves to even, on the 15-digit decimal value
bool CBool(const Variant& v);       // numbers: non-zero; text: the Boolean words or a number
uint8_t CByte(const Variant& v);    // 0..255
Date CDate(const Variant& v);       // numbers are serials (6 outside the years 100..9999);
                                    // text is read as a regional date (13 when it is not one)
std::string CStr(const Variant& v); // Null -> 94; Booleans give the language's words;
                                    // numbers up to 15 digits with the regional decimal sign
                                    // ("1234,5", "1E+15"); dates as vb::DateToText (format.h)

// Nz-like helpers used where the system tests for Null itself.
bool IsNull(const Variant& v);
bool IsEmpty(const Variant& v);
bool IsNumeric(const Variant& v);
bool IsDate(const Variant& v);

// Val: reads the leading number of a text with "." as the decimal sign,
// skipping blanks, tabs and line feeds (also inside the number: "1 2" is 12);
// "&H"/"&O" prefixes; "" -> 0. Never raises for what a text holds, except 6
// when an exponent takes the number past the double's range ("1E400").
double Val(const std::string& s);

// Int and Fix.
double Int(double d);  // floor
double Fix(double d);  // towards zero

}  // namespace vb
