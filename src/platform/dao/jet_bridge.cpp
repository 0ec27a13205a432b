/*
 * Gives the library its SQL translation, DDL execution, index naming and attachment aliasing when
 * the build does not define DAO_HAVE_JET_SQL, and its function registration and error parsing when
 * it does not define DAO_HAVE_JET_FUNCTIONS. The SQL text passes through unchanged and is only
 * classified. DDL runs through sqlite3_exec and raises SqliteFailure on error. Index names are
 * stored as "table.index" plus ".primary" for the primary key, and IndexNameFromSqlite reverses
 * that. No functions are registered, and no message is read as a function error.
 */
#include "platform/dao/jet_bridge.h"

#include <cctype>
#include <cstdio>
#include <functional>

#include "platform/dao/errors.h"

// Stand-ins used only while the translator or the functions are missing from
// the library (CMake defines DAO_HAVE_JET_SQL / DAO_HAVE_JET_FUNCTIONS when
// their sources are present).
namespace dao::jet {

#ifndef DAO_HAVE_JET_SQL
Translation TranslateSql(std::string_view accessSql) {
  Translation t;
  t.sql = std::string(accessSql);
  Activity a = ClassifyStatement(accessSql);
  // Treats CreateTable and every Activity value ordered after it as DDL.
  t.isDdl = a >= Activity::CreateTable;
  // Command is reported as an insert; every other non-DDL activity is reported as a select.
  t.kind = t.isDdl ? StatementKind::kDdl
           : a == Activity::Command ? StatementKind::kInsert
                                    : StatementKind::kSelect;
  return t;
}

long ExecuteDdl(sqlite3* db, const Translation& t) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, t.sql.c_str(), nullptr, nullptr, &err);
  // The message is copied before sqlite3_free releases it; err stays null when SQLite gave no
  // message.
  std::string msg = err ? err : "";
  sqlite3_free(err);
  if (rc != SQLITE_OK) throw SqliteFailure(rc, sqlite3_extended_errcode(db), msg);
  return 0;
}

std::string SqliteIndexName(std::string_view table, std::string_view index, bool primary) {
  // For example, table "Orders", index "ByDate" and primary give "Orders.ByDate.primary".
  std::string name = std::string(table) + "." + std::string(index);
  if (primary) name += ".primary";
  return name;
}

std::string IndexNameFromSqlite(std::string_view table, std::string_view sqliteName, bool* primary) {
  if (primary) *primary = false;
  std::string name(sqliteName);
  // Needs at least one character after the dot, and the table prefix is compared without case. A
  // name that does not start with this table is returned whole.
  if (name.size() > table.size() + 1 && name[table.size()] == '.') {
    bool same = true;
    for (size_t i = 0; i < table.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(table[i])))
        same = false;
    if (same) {
      name = name.substr(table.size() + 1);
      // Requiring more than 8 characters keeps a bare ".primary" as the name. For example,
      // "ORDERS.ByDate.primary" under table "Orders" gives "ByDate" with *primary true.
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".primary") == 0) {
        name.resize(name.size() - 8);
        if (primary) *primary = true;
      }
    }
  }
  return name;
}

std::string AttachmentAlias(std::string_view path) {
  std::string upper(path);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  char buf[32];
  // Hashes the upper-cased path, so paths differing only in case share one alias; "jetx_" plus 16
  // hex digits fits the buffer.
  std::snprintf(buf, sizeof buf, "jetx_%016zx", std::hash<std::string>{}(upper));
  return buf;
}
#endif

#ifndef DAO_HAVE_JET_FUNCTIONS
// Registers nothing and never recognises a message, so every error is left as a plain SQLite
// error.
void RegisterFunctions(sqlite3*) {}
bool ParseFunctionError(std::string_view, long*, std::string*) { return false; }
#endif

}  // namespace dao::jet
