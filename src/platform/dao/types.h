// Field types: DAO's type codes, how a column's declared type names one, and how
// values travel between SQLite's storage classes and vb::Variant.
//
// A column's declared type is its Jet type: TEXT(n), MEMO, BYTE, INTEGER (16
// bits), LONG, SINGLE, DOUBLE, CURRENCY, DATETIME/DATE, YESNO, COUNTER. SQLite's
// own names map to the nearest (INT -> LONG, REAL -> DOUBLE, TEXT -> TEXT(255),
// BLOB -> LONGBINARY). An INTEGER PRIMARY KEY (SQLite's row id) is a counter.
// Stored values:
//   DATETIME  a REAL day number (days since 1899-12-30, the fraction is the time);
//             ISO text 'YYYY-MM-DD[ HH:MM:SS]' found there reads as the same date
//   YESNO     0 / 1 (any non-zero reads as True)
//   CURRENCY  REAL, read as Currency rounded to four decimals
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

#include "vb/variant.h"

namespace dao {

// DataTypeEnum.
enum DataType : int {
  dbBoolean = 1,
  dbByte = 2,
  dbInteger = 3,
  dbLong = 4,
  dbCurrency = 5,
  dbSingle = 6,
  dbDouble = 7,
  dbDate = 8,
  dbBinary = 9,
  dbText = 10,
  dbLongBinary = 11,
  dbMemo = 12,
  dbGUID = 15,
  dbBigInt = 16,
  dbVarBinary = 17,
  dbChar = 18,
  dbNumeric = 19,
  dbDecimal = 20,
  dbFloat = 21,
  dbTime = 22,
  dbTimeStamp = 23,
};

// Field.Attributes bits.
enum FieldAttribute : long {
  dbFixedField = 1,
  dbVariableField = 2,
  dbAutoIncrField = 16,
  dbUpdatableField = 32,
};

struct ColumnType {
  int type = dbText;
  long size = 255;        // bytes for numbers, characters for text, 0 for memo and binary
  bool autoIncrement = false;
};

// The DAO type of a declared column type. `rowidAlias` is true for the column
// that is the table's INTEGER PRIMARY KEY.
ColumnType ParseDeclaredType(std::string_view declared, bool rowidAlias = false);

// The declared type written for a DAO type in CREATE TABLE / ADD COLUMN.
std::string DeclaredTypeFor(int daoType, long size);

// The DAO type of a value of a query expression that names no column.
int TypeOfStorage(int sqliteStorageClass);

// Column value -> Variant, read as the field's type. Never raises: a value that
// does not fit the type is handed over in the nearest wider form.
vb::Variant ReadValue(sqlite3_stmt* stmt, int column, int daoType);

// Variant -> statement parameter, converted to the field's type. Raises 3421
// for a value that cannot be converted, 3349 for a number out of the type's
// range, 3163 for a text longer than the field's size (size 0: no limit).
void BindValue(sqlite3_stmt* stmt, int parameter, const vb::Variant& value, int daoType, long size);

// Binds a value as it is, without a field type (Seek keys, SQL parameters).
void BindPlain(sqlite3_stmt* stmt, int parameter, const vb::Variant& value);

// Jet day numbers <-> calendar dates (proleptic Gregorian).
double DaySerial(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);
// Reads 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS[.fff]]' or with a 'T'; nothing otherwise.
std::optional<double> ParseIsoDate(std::string_view text);

// Number of characters of a UTF-8 text.
size_t Utf8Length(std::string_view text);

}  // namespace dao
