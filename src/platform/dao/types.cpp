/*
 * Converts values between DAO field types and SQLite storage. ParseDeclaredType and
 * DeclaredTypeFor map column type text to DAO types and back. ReadValue turns a result column into
 * a Variant shaped by the field's DAO type. BindValue binds a Variant to a statement parameter
 * after the range, size and conversion checks of that type. Dates are day serials counted from
 * 1899-12-30: DaysFromCivil and DaySerial compute them, and ParseIsoDate reads them from text, so
 * ReadValue and BindValue treat stored dates the same way. Failed conversions raise the Field
 * errors through Raise.
 */
#include "platform/dao/types.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/dao/errors.h"
#include "vb/error.h"

namespace dao {
namespace {

// Each byte is cast to unsigned char so that bytes above 127 are valid input to std::toupper; the
// result has the same length as the input.
std::string Upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Days from 1970-01-01 of a civil date (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Shifts to a year that starts in March, so the leap day is the last day of the year. Example,
  // 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// This is -25569, the day that serial 0 stands for, so 1970-01-01 has serial 25569.
const long long kDay0 = DaysFromCivil(1899, 12, 30);

[[noreturn]] void ConversionError() { Raise(kConversionError, {}, "Field"); }
[[noreturn]] void Overflow() { Raise(kNumericOverflow, {}, "Field"); }

// A Variant as a double, for numeric fields. Text is read with the regional
// settings, as the runtime converts it on assignment.
double NumberOf(const vb::Variant& v) {
  // Empty, Null and any other alternative without a branch below raise a conversion error, as do
  // strings that vb::CDbl rejects. True becomes -1, the runtime's value for True.
  return std::visit(
      [&](const auto& x) -> double {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return x ? -1.0 : 0.0;
        else if constexpr (std::is_same_v<T, vb::Currency>) return x.ToDouble();
        else if constexpr (std::is_same_v<T, vb::Date>) return x.serial;
        else if constexpr (std::is_same_v<T, std::string>) {
          try {
            return vb::CDbl(v);
          } catch (const vb::Error&) {
            ConversionError();
          }
        } else if constexpr (std::is_arithmetic_v<T>) return static_cast<double>(x);
        else ConversionError();
      },
      v.Raw());
}

// bool is excluded so that True takes the NumberOf path and becomes -1 rather than 1.
bool IsIntegral(const vb::Variant& v) {
  return std::visit(
      [](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        return std::is_integral_v<T> && !std::is_same_v<T, bool>;
      },
      v.Raw());
}

// Integral alternatives are widened exactly. Everything else goes through a double, and the
// ±9.2e18 bound keeps the cast inside the int64 range. The halves-to-even rounding assumes the
// default rounding mode, for example 2.5 to 2 and 3.5 to 4.
int64_t IntegerOf(const vb::Variant& v) {
  if (IsIntegral(v)) {
    return std::visit(
        [](const auto& x) -> int64_t {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_integral_v<T>) return static_cast<int64_t>(x);
          else return 0;
        },
        v.Raw());
  }
  double d = NumberOf(v);
  if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) Overflow();
  return static_cast<int64_t>(std::nearbyint(d));  // halves to even, as CLng
}

// With 15 significant digits, 0.1 prints as "0.1" rather than its binary expansion, and large
// values use exponent form, such as "1e+20".
std::string FormatReal(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  return buf;
}

// Returns the narrowest Variant the type allows. A Byte field holding 300 gives an int16, and an
// Integer field holding 40000 gives an int32. Values beyond the int32 range stay int64.
vb::Variant IntegerVariant(int64_t n, int daoType) {
  if (daoType == dbByte && n >= 0 && n <= 255) return vb::Variant(static_cast<uint8_t>(n));
  if ((daoType == dbByte || daoType == dbInteger) && n >= -32768 && n <= 32767)
    return vb::Variant(static_cast<int16_t>(n));
  if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
    return vb::Variant(static_cast<int32_t>(n));
  return vb::Variant(n);
}

}  // namespace

// Trims and uppercases the text, then splits off a "(n)" length. Example: "varchar(50)" gives base
// VARCHAR with size 50, so the result is dbText of size 50. For "DECIMAL(10,2)" only the 10 is
// read, and it is ignored. A missing, zero or negative length falls back to 255 for text and
// binary.
ColumnType ParseDeclaredType(std::string_view declared, bool rowidAlias) {
  std::string d = Upper(declared);
  while (!d.empty() && std::isspace(static_cast<unsigned char>(d.back()))) d.pop_back();
  size_t start = 0;
  while (start < d.size() && std::isspace(static_cast<unsigned char>(d[start]))) ++start;
  d = d.substr(start);
  long size = -1;
  std::string base = d;
  if (auto open = d.find('('); open != std::string::npos) {
    size = std::strtol(d.c_str() + open + 1, nullptr, 10);
    base = d.substr(0, open);
    while (!base.empty() && std::isspace(static_cast<unsigned char>(base.back()))) base.pop_back();
  }
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (base == n) return true;
    return false;
  };
  // A rowid alias is a counter whatever its declared name. This flag and the counter names are the
  // only cases whose third value is true.
  if (rowidAlias) return {dbLong, 4, true};
  if (is({"COUNTER", "AUTOINCREMENT", "AUTONUMBER", "IDENTITY"})) return {dbLong, 4, true};
  if (is({"TEXT", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "CHARACTER", "STRING", "ALPHANUMERIC",
          "CHARACTER VARYING", "VARYING CHARACTER", "NATIONAL CHARACTER", "NATIONAL VARCHAR"})) {
    return {dbText, size > 0 ? size : 255, false};
  }
  if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "CLOB", "NTEXT", "HYPERLINK"})) return {dbMemo, 0, false};
  if (is({"BYTE", "TINYINT", "INTEGER1"})) return {dbByte, 1, false};
  // An exact "INTEGER" is a 2-byte dbInteger. Only other names that contain INT reach the Long
  // fallback below.
  if (is({"INTEGER", "SHORT", "SMALLINT", "INTEGER2", "INT2"})) return {dbInteger, 2, false};
  if (is({"LONG", "INT", "INTEGER4", "MEDIUMINT", "INT4"})) return {dbLong, 4, false};
  if (is({"BIGINT", "INT8", "INTEGER8", "UNSIGNED BIG INT"})) return {dbBigInt, 8, false};
  if (is({"SINGLE", "REAL4", "FLOAT4", "IEEESINGLE"})) return {dbSingle, 4, false};
  if (is({"DOUBLE", "FLOAT", "REAL", "FLOAT8", "NUMBER", "DOUBLE PRECISION", "IEEEDOUBLE"}))
    return {dbDouble, 8, false};
  if (is({"CURRENCY", "MONEY", "SMALLMONEY"})) return {dbCurrency, 8, false};
  if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP", "SMALLDATETIME", "DATETIME2"})) return {dbDate, 8, false};
  if (is({"YESNO", "BIT", "BOOLEAN", "BOOL", "LOGICAL", "LOGICAL1", "YES/NO"})) return {dbBoolean, 1, false};
  if (is({"LONGBINARY", "GENERAL", "OLEOBJECT", "BLOB", "IMAGE"})) return {dbLongBinary, 0, false};
  if (is({"BINARY", "VARBINARY"})) return {dbBinary, size > 0 ? size : 255, false};
  if (is({"GUID", "UNIQUEIDENTIFIER"})) return {dbGUID, 16, false};
  if (is({"DECIMAL", "NUMERIC", "DEC"})) return {dbDecimal, 16, false};
  // A column declared with no type at all reads as 255-character text.
  if (base.empty()) return {dbText, 255, false};
  // SQLite's affinity rules for any other name.
  if (base.find("INT") != std::string::npos) return {dbLong, 4, false};
  if (base.find("CHAR") != std::string::npos || base.find("CLOB") != std::string::npos ||
      base.find("TEXT") != std::string::npos)
    return {dbText, size > 0 ? size : 255, false};
  if (base.find("BLOB") != std::string::npos) return {dbLongBinary, 0, false};
  if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
      base.find("DOUB") != std::string::npos)
    return {dbDouble, 8, false};
  // Names that match none of the rules above, such as "NUMERIC"-like custom names, are read as
  // Double too.
  return {dbDouble, 8, false};
}

// Every name returned here is one that ParseDeclaredType recognises. dbTime and dbTimeStamp both
// become DATETIME, though, so they read back as dbDate. Likewise dbChar reads back as dbText,
// dbVarBinary as dbBinary, and dbNumeric as dbDecimal.
std::string DeclaredTypeFor(int daoType, long size) {
  switch (daoType) {
    case dbBoolean: return "YESNO";
    case dbByte: return "BYTE";
    case dbInteger: return "INTEGER";
    case dbLong: return "LONG";
    case dbCurrency: return "CURRENCY";
    case dbSingle: return "SINGLE";
    case dbDouble: return "DOUBLE";
    case dbDate:
    case dbTime:
    case dbTimeStamp: return "DATETIME";
    case dbText:
    case dbChar: return "TEXT(" + std::to_string(size > 0 ? size : 255) + ")";
    case dbMemo: return "MEMO";
    case dbBinary:
    case dbVarBinary: return "BINARY(" + std::to_string(size > 0 ? size : 255) + ")";
    case dbLongBinary: return "LONGBINARY";
    case dbGUID: return "GUID";
    case dbBigInt: return "BIGINT";
    case dbNumeric:
    case dbDecimal: return "DECIMAL";
    case dbFloat: return "DOUBLE";
    default: Raise(kInvalidArgument, {}, "Field");
  }
}

// SQLITE_TEXT and SQLITE_NULL both fall to dbText.
int TypeOfStorage(int storage) {
  switch (storage) {
    case SQLITE_INTEGER: return dbLong;
    case SQLITE_FLOAT: return dbDouble;
    case SQLITE_BLOB: return dbLongBinary;
    default: return dbText;
  }
}

// Example: 1900-01-01 12:00 gives days 2 and fraction 0.5, so the serial is 2.5. The time
// 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
double DaySerial(int year, int month, int day, int hour, int minute, double second) {
  double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDay0);
  double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Before day 0 Jet keeps the time as a positive fraction below the (negative) date.
  return days < 0 ? days - fraction : days + fraction;
}

// Accepts "YYYY-MM-DD", optionally followed by a space or "T" and "HH:MM", then optionally ":SS"
// and a fraction. Any other trailing text returns nullopt, and the caller then tries other
// conversions. The day is checked only against the range 1..31.
std::optional<double> ParseIsoDate(std::string_view t) {
  // Reads exactly n digits starting at position at. It fails without reading past the end when the
  // text is too short.
  auto digits = [&](size_t at, size_t n, int& out) {
    if (at + n > t.size()) return false;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
      v = v * 10 + (t[i] - '0');
    }
    out = v;
    return true;
  };
  int y, mo, d, h = 0, mi = 0, s = 0;
  if (!digits(0, 4, y) || t.size() < 10 || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d))
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  double frac = 0;
  if (t.size() > 10) {
    if ((t[10] != ' ' && t[10] != 'T') || !digits(11, 2, h) || t.size() < 16 || t[13] != ':' || !digits(14, 2, mi))
      return std::nullopt;
    size_t i = 16;
    if (t.size() > 16) {
      if (t[16] != ':' || !digits(17, 2, s)) return std::nullopt;
      i = 19;
      if (i < t.size() && t[i] == '.') {
        double scale = 0.1;
        // Each fraction digit is weighted ten times less than the one before, so ".25" adds 0.2 +
        // 0.05.
        for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, scale /= 10)
          frac += (t[i] - '0') * scale;
      }
      // A form with seconds must end at the seconds or their fraction. The HH:MM form is exactly
      // 16 bytes, so it needs no such check.
      if (i != t.size()) return std::nullopt;
    }
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  }
  return DaySerial(y, mo, d, h, mi, s + frac);
}

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). "é" is two bytes but counts
// as one.
size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The first switch handles the storage each type expects. A break falls to the second switch,
// which chooses by storage alone, so mismatched values are returned in their stored form rather
// than rejected.
vb::Variant ReadValue(sqlite3_stmt* stmt, int col, int daoType) {
  int storage = sqlite3_column_type(stmt, col);
  if (storage == SQLITE_NULL) return vb::Null;
  switch (daoType) {
    case dbBoolean:
      if (storage == SQLITE_INTEGER) return vb::Variant(sqlite3_column_int64(stmt, col) != 0);
      if (storage == SQLITE_FLOAT) return vb::Variant(sqlite3_column_double(stmt, col) != 0.0);
      if (storage == SQLITE_TEXT) {
        std::string t = Upper(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)));
        // Recognises English and Portuguese words. Empty text is False. Other text is read as a
        // number with strtod, so non-numeric text gives 0 and thus False.
        if (t == "TRUE" || t == "VERDADEIRO" || t == "SIM" || t == "YES") return vb::Variant(true);
        if (t == "FALSE" || t == "FALSO" || t == "NÃO" || t == "NAO" || t == "NO" || t.empty()) return vb::Variant(false);
        return vb::Variant(std::strtod(t.c_str(), nullptr) != 0.0);
      }
      break;
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
      if (storage == SQLITE_INTEGER) return IntegerVariant(sqlite3_column_int64(stmt, col), daoType);
      // A REAL stored in an integer column comes back as an unrounded Double.
      if (storage == SQLITE_FLOAT) return vb::Variant(sqlite3_column_double(stmt, col));
      break;
    case dbCurrency:
      if (storage == SQLITE_INTEGER) {
        int64_t n = sqlite3_column_int64(stmt, col);
        // Values outside ±922337203685477 are returned as a Double instead of being scaled into a
        // Currency.
        if (n > 922337203685477LL || n < -922337203685477LL) return vb::Variant(static_cast<double>(n));
        return vb::Variant(vb::Currency::FromScaled(n * vb::Currency::kScale));
      }
      if (storage == SQLITE_FLOAT) {
        double d = sqlite3_column_double(stmt, col);
        // The negated comparison also sends NaN to the Double path.
        if (!(std::fabs(d) < 922337203685477.0)) return vb::Variant(d);
        return vb::Variant(vb::Currency::FromScaled(std::llround(d * vb::Currency::kScale)));
      }
      break;
    case dbSingle:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return vb::Variant(static_cast<float>(sqlite3_column_double(stmt, col)));
      break;
    case dbDouble:
    case dbDecimal:
    case dbNumeric:
    case dbFloat:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return vb::Variant(sqlite3_column_double(stmt, col));
      break;
    case dbDate:
    case dbTime:
    case dbTimeStamp:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
        return vb::Variant(vb::Date{sqlite3_column_double(stmt, col)});
      if (storage == SQLITE_TEXT) {
        std::string_view t(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
        // Date text that is not ISO falls through and is returned as a String.
        if (auto serial = ParseIsoDate(t)) return vb::Variant(vb::Date{*serial});
      }
      break;
    default:
      break;
  }
  // Text, memo, binary, and anything stored in a form its type does not expect.
  switch (storage) {
    case SQLITE_INTEGER:
      // An integer stored in a text column comes back as its decimal text rather than as a number.
      if (daoType == dbText || daoType == dbMemo) {
        return vb::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col))));
      }
      // Uses dbLong so that no result is narrower than int32, whatever the field's type.
      return IntegerVariant(sqlite3_column_int64(stmt, col), dbLong);
    case SQLITE_FLOAT:
      if (daoType == dbText || daoType == dbMemo) return vb::Variant(FormatReal(sqlite3_column_double(stmt, col)));
      return vb::Variant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB: {
      // A zero-length blob may yield a null pointer, which is why an empty string stands in for
      // it.
      const char* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
      return vb::Variant(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
    }
    // Only TEXT storage reaches this point, since NULL returned at the top.
    default:
      return vb::Variant(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                     static_cast<size_t>(sqlite3_column_bytes(stmt, col))));
  }
}

// Binds without any type rules: True is stored as 1, and Currency and Date are stored as their
// double values.
void BindPlain(sqlite3_stmt* stmt, int p, const vb::Variant& v) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, vb::EmptyT> || std::is_same_v<T, vb::NullT>) sqlite3_bind_null(stmt, p);
        else if constexpr (std::is_same_v<T, bool>) sqlite3_bind_int(stmt, p, x ? 1 : 0);
        else if constexpr (std::is_same_v<T, vb::Currency>) sqlite3_bind_double(stmt, p, x.ToDouble());
        else if constexpr (std::is_same_v<T, vb::Date>) sqlite3_bind_double(stmt, p, x.serial);
        else if constexpr (std::is_same_v<T, std::string>)
          sqlite3_bind_text(stmt, p, x.data(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
        else if constexpr (std::is_floating_point_v<T>) sqlite3_bind_double(stmt, p, static_cast<double>(x));
        else sqlite3_bind_int64(stmt, p, static_cast<int64_t>(x));
      },
      v.Raw());
}

void BindValue(sqlite3_stmt* stmt, int p, const vb::Variant& v, int daoType, long size) {
  // Null and Empty bind NULL for every type, before any range or Required check.
  if (v.IsNull() || v.IsEmpty()) {
    sqlite3_bind_null(stmt, p);
    return;
  }
  // IntegerOf rounds halves to even before the range check, so 254.5 binds 254 to a Byte field,
  // while 255.5 rounds to 256 and overflows.
  auto bindRange = [&](int64_t lo, int64_t hi) {
    int64_t n = IntegerOf(v);
    if (n < lo || n > hi) Overflow();
    sqlite3_bind_int64(stmt, p, n);
  };
  switch (daoType) {
    case dbBoolean: {
      bool b;
      // Strings convert through vb::CBool and numbers by being non-zero. The stored value is
      // always 1 or 0.
      if (const bool* pb = std::get_if<bool>(&v.Raw())) b = *pb;
      else if (v.IsString()) {
        try {
          b = vb::CBool(v);
        } catch (const vb::Error&) {
          ConversionError();
        }
      } else b = NumberOf(v) != 0.0;
      sqlite3_bind_int(stmt, p, b ? 1 : 0);
      return;
    }
    case dbByte: return bindRange(0, 255);
    case dbInteger: return bindRange(-32768, 32767);
    case dbLong: return bindRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    case dbBigInt: return bindRange(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    case dbCurrency: {
      if (const vb::Currency* c = std::get_if<vb::Currency>(&v.Raw())) {
        sqlite3_bind_double(stmt, p, c->ToDouble());
        return;
      }
      // The value is rounded to four decimals, for example 1.23456 becomes llround(12345.6)/10000
      // = 1.2346. The negated bound also raises Overflow on NaN and infinity.
      double d = NumberOf(v);
      if (!(std::fabs(d) < 922337203685477.0)) Overflow();
      sqlite3_bind_double(stmt, p, static_cast<double>(std::llround(d * 10000.0)) / 10000.0);
      return;
    }
    case dbSingle: {
      double d = NumberOf(v);
      if (std::fabs(d) > std::numeric_limits<float>::max()) Overflow();
      // Rounding to float precision first means a later read returns the same Single that was
      // written.
      sqlite3_bind_double(stmt, p, static_cast<double>(static_cast<float>(d)));
      return;
    }
    case dbDouble:
    case dbDecimal:
    case dbNumeric:
    case dbFloat:
      sqlite3_bind_double(stmt, p, NumberOf(v));
      return;
    case dbDate:
    case dbTime:
    case dbTimeStamp: {
      if (const vb::Date* d = std::get_if<vb::Date>(&v.Raw())) {
        sqlite3_bind_double(stmt, p, d->serial);
      } else if (const std::string* s = std::get_if<std::string>(&v.Raw())) {
        if (auto serial = ParseIsoDate(*s)) {
          sqlite3_bind_double(stmt, p, *serial);
        } else {
          try {
            sqlite3_bind_double(stmt, p, vb::CDate(v).serial);
          } catch (const vb::Error&) {
            ConversionError();
          }
        }
      } else {
        sqlite3_bind_double(stmt, p, NumberOf(v));
      }
      return;
    }
    case dbText:
    case dbChar:
    case dbMemo:
    case dbGUID: {
      std::string text;
      if (const std::string* s = std::get_if<std::string>(&v.Raw())) text = *s;
      else {
        try {
          text = vb::CStr(v);
        } catch (const vb::Error&) {
          ConversionError();
        }
      }
      // The limit counts characters, not bytes: a TEXT(5) field takes "ações", which is 5
      // characters in 7 bytes. Memo and GUID fields have no limit.
      if (size > 0 && (daoType == dbText || daoType == dbChar) && Utf8Length(text) > static_cast<size_t>(size))
        Raise(kFieldTooSmall, {}, "Field");
      sqlite3_bind_text(stmt, p, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      return;
    }
    case dbBinary:
    case dbVarBinary:
    case dbLongBinary: {
      // Binary fields accept only String values, used as raw bytes. Any other value raises a
      // conversion error.
      if (const std::string* s = std::get_if<std::string>(&v.Raw())) {
        sqlite3_bind_blob(stmt, p, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        return;
      }
      ConversionError();
    }
    default:
      // Types with no case above are bound with their Variant's own type.
      BindPlain(stmt, p, v);
  }
}

}  // namespace dao
