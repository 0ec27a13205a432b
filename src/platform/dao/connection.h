// The open SQLite file behind a Database, shared by its record sets, table and
// query definitions. Internal to the engine: callers use Database.
//
// Statements are prepared once per SQL text and kept in a small cache: a text
// that runs again (the same lookup for every item of a receipt) is only reset
// and rebound. A statement in use by an open record set leaves the cache while
// it is in use, so two record sets of the same text each have their own.
#pragma once

#include <sqlite3.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dao/errors.h"
#include "platform/dao/lockfile.h"

namespace dao {

class RecordsetCore;

// A prepared statement borrowed from the cache; returned (reset) when destroyed.
class Statement {
 public:
  Statement() = default;
  Statement(class Connection* owner, std::string key, sqlite3_stmt* stmt)
      : owner_(owner), key_(std::move(key)), stmt_(stmt) {}
  Statement(Statement&& o) noexcept : owner_(o.owner_), key_(std::move(o.key_)), stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { Return(); }

  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  // Gives the statement back to the cache now (reset, bindings cleared).
  void Return() noexcept;
  // Finalizes instead of caching (the connection is closing).
  void Discard() noexcept;

 private:
  class Connection* owner_ = nullptr;
  std::string key_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
 public:
  Connection(sqlite3* db, std::string path, bool exclusive, bool readOnly, LockFile lock);
  ~Connection();

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }
  bool exclusive() const { return exclusive_; }
  bool readOnly() const { return readOnly_; }
  bool closed() const { return db_ == nullptr; }

  // Raises 3420 once the database is closed.
  void CheckOpen(std::string_view object = "Database") const;

  // A prepared statement for the text (from the cache when it ran before).
  // Failures raise the Jet error for `activity`, naming `subject`.
  Statement Prepare(const std::string& sql, Activity activity = Activity::Read, std::string_view subject = {});
  // Prepares, binds nothing, steps to the end. Returns sqlite3_changes().
  int Run(const std::string& sql, Activity activity, std::string_view subject = {});
  // Runs several statements without caching (schema changes).
  void RunScript(const std::string& sql, Activity activity, std::string_view subject = {});

  // Steps once; raises the Jet error on failure. True while a row is there.
  bool Step(sqlite3_stmt* stmt, Activity activity, std::string_view subject = {});

  // Attaches another database file under an alias (once per alias).
  void Attach(const std::string& path, const std::string& password, const std::string& alias);

  // Record sets open on this database, closed with it.
  void Register(RecordsetCore* rs) { recordsets_.push_back(rs); }
  void Unregister(RecordsetCore* rs);

  // What an editable-dynaset probe found for a SELECT text: the one table it
  // edits, or "" when it edits none. Forgotten with the statement cache.
  std::unordered_map<std::string, std::string>& DynasetTables() { return dynasetTables_; }

  // Drops every cached statement (after a schema change that may leave them stale).
  void FlushCache() noexcept;

  // Closes every record set, the file and the lock file. Never raises.
  void Close() noexcept;

  // Schema version counter: bumped by every structure change made through the engine.
  long schemaGeneration() const { return generation_; }
  void SchemaChanged() noexcept;

 private:
  friend class Statement;
  void Give(const std::string& key, sqlite3_stmt* stmt) noexcept;

  sqlite3* db_;
  std::string path_;
  bool exclusive_;
  bool readOnly_;
  LockFile lock_;
  std::list<std::pair<std::string, sqlite3_stmt*>> lru_;  // front = most recent
  std::unordered_map<std::string, std::list<std::pair<std::string, sqlite3_stmt*>>::iterator> cache_;
  std::vector<RecordsetCore*> recordsets_;
  std::unordered_map<std::string, std::string> dynasetTables_;
  std::map<std::string, std::string> attached_;  // alias (upper-cased) -> path
  long generation_ = 0;
};

// Double-quotes an identifier for SQLite.
std::string Quote(std::string_view name);
// Upper-cased ASCII (names compare case-insensitively, as Jet's do).
std::string UpperAscii(std::string_view s);
bool SameName(std::string_view a, std::string_view b);

}  // namespace dao
