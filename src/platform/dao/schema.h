// Reading table and index definitions from the SQLite schema, as Jet presents
// them: declared types give DAO types, "<table>.<index>" index names give Jet's
// per-table names, and a table's PRIMARY KEY appears as its "PrimaryKey" index.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/types.h"

namespace dao {

class Connection;

struct ColumnDef {
  std::string name;
  std::string declared;
  ColumnType type;
  bool notNull = false;
  bool hasDefault = false;
  std::string defaultValue;  // as written in the schema
  int primaryKeyPosition = 0;
};

struct IndexDef {
  std::string name;        // Jet's name
  std::string sqliteName;  // empty for a row-id primary key (no index of its own)
  bool primary = false;
  bool unique = false;
  bool ignoreNulls = false;
  bool fromConstraint = false;  // PRIMARY KEY or UNIQUE written in CREATE TABLE
  std::vector<std::string> columns;
};

// The stored name of a local table or view (names compare without case); nothing when absent.
std::optional<std::string> FindLocalTable(Connection& c, std::string_view name, bool* isView = nullptr);
// Local tables, our catalogue's included, SQLite's internal ones left out.
std::vector<std::string> LocalTableNames(Connection& c);
std::vector<ColumnDef> ReadColumns(Connection& c, const std::string& table);
std::vector<IndexDef> ReadIndexes(Connection& c, const std::string& table);

}  // namespace dao
