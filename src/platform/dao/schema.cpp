#include "platform/dao/schema.h"

#include "platform/dao/connection.h"
#include "platform/dao/jet_functions.h"
#include "platform/dao/jet_sql.h"

namespace dao {
namespace {

// A NULL column comes back as an empty string, so NULL and empty text look the same here. That is
// why ReadColumns checks the column's type to decide hasDefault.
std::string Text(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? reinterpret_cast<const char*>(t) : "";
}

}  // namespace

std::optional<std::string> FindLocalTable(Connection& c, std::string_view name, bool* isView) {
  Statement st = c.Prepare(
      "SELECT name, type FROM main.sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE");
  // The name is bound with its explicit length, so a string_view that is not null-terminated is
  // read correctly.
  sqlite3_bind_text(st.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  // No row means no matching table or view. Nothing is returned and *isView is left as the caller
  // set it.
  if (!c.Step(st.get(), Activity::Read)) return std::nullopt;
  if (isView) *isView = Text(st.get(), 1) == "view";
  std::string found = Text(st.get(), 0);
  // Names that start with sqlite_, in any case, are SQLite's own tables and are reported as
  // absent. This matches the filter LocalTableNames applies in SQL. substr(0, 7) of a shorter name
  // is the whole name.
  if (UpperAscii(found.substr(0, 7)) == "SQLITE_") return std::nullopt;
  return found;
}

std::vector<std::string> LocalTableNames(Connection& c) {
  std::vector<std::string> out;
  // Views are left out here, unlike in FindLocalTable.
  Statement st = c.Prepare(
      "SELECT name FROM main.sqlite_master WHERE type = 'table' AND lower(substr(name, 1, 7)) <> 'sqlite_' "
      "ORDER BY name COLLATE NOCASE");
  while (c.Step(st.get(), Activity::Read)) out.push_back(Text(st.get(), 0));
  return out;
}

std::vector<ColumnDef> ReadColumns(Connection& c, const std::string& table) {
  std::vector<ColumnDef> out;
  // The pk column holds the column's 1-based position in the primary key, or 0 when the column is
  // not part of it.
  Statement st = c.Prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, 'main')");
  sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
  int pkCount = 0;
  while (c.Step(st.get(), Activity::Read)) {
    ColumnDef col;
    col.name = Text(st.get(), 0);
    col.declared = Text(st.get(), 1);
    col.notNull = sqlite3_column_int(st.get(), 2) != 0;
    // Taken from the column type rather than the text, because Text maps NULL to "".
    col.hasDefault = sqlite3_column_type(st.get(), 3) != SQLITE_NULL;
    col.defaultValue = Text(st.get(), 3);
    col.primaryKeyPosition = sqlite3_column_int(st.get(), 4);
    if (col.primaryKeyPosition) ++pkCount;
    out.push_back(std::move(col));
  }
  // A second pass is needed because the row-id decision depends on pkCount for the whole table.
  // "id INTEGER PRIMARY KEY" alone gives rowidAlias. PRIMARY KEY(a, b) makes pkCount 2, so neither
  // column qualifies. "id INT PRIMARY KEY" is not declared exactly INTEGER, so it is not an alias
  // either.
  for (ColumnDef& col : out) {
    bool rowidAlias = pkCount == 1 && col.primaryKeyPosition == 1 && UpperAscii(col.declared) == "INTEGER";
    col.type = ParseDeclaredType(col.declared, rowidAlias);
  }
  return out;
}

std::vector<IndexDef> ReadIndexes(Connection& c, const std::string& table) {
  std::vector<IndexDef> out;
  bool havePkIndex = false;
  {
    // origin is "pk" for a PRIMARY KEY, "u" for a UNIQUE constraint and "c" for CREATE INDEX.
    // partial is set for indexes with a WHERE clause.
    Statement list = c.Prepare("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1, 'main') ORDER BY seq DESC");
    sqlite3_bind_text(list.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (c.Step(list.get(), Activity::Read)) {
      IndexDef idx;
      idx.sqliteName = Text(list.get(), 0);
      idx.unique = sqlite3_column_int(list.get(), 1) != 0;
      std::string origin = Text(list.get(), 2);
      idx.ignoreNulls = sqlite3_column_int(list.get(), 3) != 0;
      // Only CREATE INDEX indexes have origin "c". Every other origin comes from a constraint
      // written in the table definition.
      idx.fromConstraint = origin != "c";
      if (origin == "pk") {
        idx.primary = true;
        idx.name = "PrimaryKey";
        havePkIndex = true;
      } else if (origin == "u") {
        idx.name = idx.sqliteName;
      } else {
        // For CREATE INDEX indexes, jet::IndexNameFromSqlite works out both the Jet name and
        // whether the index is primary from the SQLite name. A primary one is marked unique
        // whatever SQLite's flag says.
        bool primary = false;
        idx.name = jet::IndexNameFromSqlite(table, idx.sqliteName, &primary);
        idx.primary = primary;
        if (primary) idx.unique = true;
      }
      out.push_back(std::move(idx));
    }
  }
  // The list statement's block has ended, so it is out of scope before these per-index queries
  // run. Columns are collected in key order, by seqno.
  for (IndexDef& idx : out) {
    Statement info = c.Prepare("SELECT name FROM pragma_index_info(?1, 'main') ORDER BY seqno");
    sqlite3_bind_text(info.get(), 1, idx.sqliteName.c_str(), -1, SQLITE_TRANSIENT);
    while (c.Step(info.get(), Activity::Read)) idx.columns.push_back(Text(info.get(), 0));
  }
  // The synthesized primary key is put at the front and has an empty sqliteName. Callers use that
  // empty name to refuse renaming or dropping it.
  if (!havePkIndex) {
    // An INTEGER PRIMARY KEY is the row id itself and has no index of its own.
    for (const ColumnDef& col : ReadColumns(c, table)) {
      // This relies on ParseDeclaredType having marked the row-id alias as autoIncrement in
      // ReadColumns.
      if (col.primaryKeyPosition == 1 && col.type.autoIncrement && UpperAscii(col.declared) == "INTEGER") {
        IndexDef idx;
        idx.name = "PrimaryKey";
        idx.primary = idx.unique = idx.fromConstraint = true;
        idx.columns = {col.name};
        out.insert(out.begin(), std::move(idx));
      }
    }
  }
  return out;
}

}  // namespace dao
