// Database: one open ".MDB" file (a SQLite file, see engine.h).
//
// Move-only and RAII: Close(), or the destructor, closes the file, every
// record set opened on it and the lock file. Use after Close raises 3420.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dao/querydef.h"
#include "platform/dao/recordset.h"
#include "platform/dao/tabledef.h"

namespace dao {

class Connection;

class Database {
 public:
  Database() = default;
  explicit Database(std::shared_ptr<Connection> conn) : conn_(std::move(conn)) {}
  Database(Database&&) noexcept = default;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  bool IsOpen() const;
  // The file's path, as it was opened.
  std::string Name() const;
  bool Updatable() const;

  dao::TableDefs TableDefs() const;
  dao::QueryDefs QueryDefs() const;

  // A table name, a saved query name or a SQL text. Type 0 takes DAO's
  // default: a table record set for a local table, a dynaset otherwise.
  // Raises 3078 for a name or a query's table that does not exist, 3151 for a
  // linked table or a pass-through query, 3219 for dbOpenTable on a query.
  Recordset OpenRecordset(std::string_view source, int type = 0, int options = 0, int lockEdit = 0);

  // Runs an action query or DDL in the Access dialect. A failing statement
  // changes nothing, with or without dbFailOnError, and raises its Jet error
  // (3022 duplicate key, 3078 missing table, 3010 / 3376 / 3380 / 3381 /
  // 3375 / 3372 / 3283 for DDL, 3218 / 3262 busy). 3065 for a SELECT.
  void Execute(std::string_view sql, int options = 0);
  // Rows touched by the last Execute.
  long RecordsAffected() const { return recordsAffected_; }

  // Changes the password ("" removes it). Needs an exclusive open (3621) and
  // the current password (3031).
  void NewPassword(std::string_view oldPassword, std::string_view newPassword);

  TableDef CreateTableDef(const std::string& name = {}, long attributes = 0, const std::string& sourceTableName = {},
                          const std::string& connect = {}) const;
  // A name saves the query at once (3012 when the name is taken); an empty
  // name makes a temporary query that is never saved.
  QueryDef CreateQueryDef(const std::string& name = {}, const std::string& sql = {});

  void BeginTrans();
  void CommitTrans();
  void Rollback();

  void Close();

 private:
  Connection& conn() const;
  std::shared_ptr<Connection> conn_;
  long recordsAffected_ = 0;
};

}  // namespace dao
