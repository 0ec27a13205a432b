// Jet's SQL functions and text comparison on a SQLite connection.
//
// RegisterFunctions installs, on one connection, everything the statements
// that TranslateSql (jet_sql.h) writes call:
//   - Jet's functions under the names JET_<NAME> (JET_FORMAT, JET_CVDATE,
//     JET_MID ...; the translator maps FORMAT -> JET_FORMAT), so that SQLite's
//     own functions of the same name (format, instr, date ...) stay intact for
//     the engine's internal statements. They follow the runtime's semantics
//     (vb/strings.h, vb/format.h, vb/datetime.h): positions count characters,
//     numbers read and print with the regional settings, INSTR compares as
//     text (case-insensitive) as Jet does in a query.
//   - Null: every function gives Null for a Null argument, except
//     JET_CONCAT (Null only when all are Null), JET_NZ, JET_ISNULL-like tests
//     (ISDATE, ISNUMERIC give 0) and CHOOSE's unused choices. Where the
//     runtime would raise 94 (CDbl(Null), Val(Null)) a query gives Null too:
//     Jet marks only that one cell as an error, while a raised error would
//     fail the whole statement here.
//   - Booleans come back as 1 / 0 (see jet_sql.h: YESNO columns hold 0/1).
//   - Dates: a date argument may be a day number (REAL or INTEGER, days since
//     1899-12-30, the fraction the time), ISO text 'YYYY-MM-DD[ HH:MM[:SS]]'
//     or a text in the regional form ('25/12/2023'); date results are day
//     numbers (REAL).
//   - NOCASE is replaced by Jet's case-insensitive comparison: ASCII and the
//     accented Latin letters fold to lower case ("ÇÃO" = "ção", "José" =
//     "JOSÉ"), accents still count ("JOSE" <> "JOSÉ"). For ASCII text the order
//     is exactly SQLite's NOCASE, so indexes made by other tools stay valid;
//     for accented text it differs only between a capital and a small
//     accented letter in the same place, where SQLite's NOCASE (ASCII only)
//     would call them different.
//   - A function that fails (a text that is not a number for CDBL, an
//     invalid argument) fails the statement with the message
//     "[Jet <number>] <description>", the runtime's number and text;
//     ParseFunctionError reads them back.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace dao::jet {

// Registers Jet's functions and collation on `db`. Call once per connection,
// before preparing statements (SQLite refuses to replace a collation while
// statements are active); calling it again is harmless. Raises nothing.
void RegisterFunctions(sqlite3* db);

// Reads "[Jet 13] Tipos incompatíveis" (from sqlite3_errmsg after a failed
// step) into 13 and "Tipos incompatíveis". False for any other message.
bool ParseFunctionError(std::string_view sqliteMessage, long* number, std::string* description);

// Jet's text comparison used by the NOCASE collation: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);

// Jet's LIKE: `pattern` with * (any run), ? (one character), # (one digit),
// [abc], [a-z], [!abc]; case-insensitive as CompareText.
bool LikeMatch(std::string_view text, std::string_view pattern);

}  // namespace dao::jet
