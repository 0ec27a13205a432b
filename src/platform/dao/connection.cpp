/*
 * Keeps one open SQLite handle and a least-recently-used cache of prepared statements keyed by
 * their SQL text. Prepare takes a cached statement out of the cache, so two borrowers never share
 * one, or prepares a new one. The Statement wrapper hands it back through Give when it is
 * destroyed; Give resets it and caches it unless the connection is closed. Attach, SchemaChanged
 * and Close all call FlushCache. Close first closes the registered record sets, then finalizes the
 * cached statements, closes the handle and releases the lock file.
 */
#include "platform/dao/connection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/dao/catalogue.h"
#include "platform/dao/recordset_core.h"

namespace dao {
namespace {
// Upper bound on cached statements: once a 65th is returned, Give evicts from the back of lru_.
constexpr size_t kCacheSize = 64;
}

// Doubles each embedded double quote and wraps the result, so a"b becomes "a""b" with outer quotes
// added.
std::string Quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Compares byte by byte after ASCII upper-casing, so strings of different lengths fail at once.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Returns the statement it holds first so it is not lost, then takes the other's; the source is
// left null, so its destructor does nothing.
Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    Return();
    owner_ = o.owner_;
    key_ = std::move(o.key_);
    stmt_ = o.stmt_;
    o.stmt_ = nullptr;
  }
  return *this;
}

void Statement::Return() noexcept {
  if (!stmt_) return;
  // A closed connection has already flushed its cache in Close, so a statement that comes back
  // later is finalized instead of cached.
  if (owner_ && !owner_->closed()) owner_->Give(key_, stmt_);
  else sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

void Statement::Discard() noexcept {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

Connection::Connection(sqlite3* db, std::string path, bool exclusive, bool readOnly, LockFile lock)
    : db_(db), path_(std::move(path)), exclusive_(exclusive), readOnly_(readOnly), lock_(std::move(lock)) {}

Connection::~Connection() { Close(); }

void Connection::CheckOpen(std::string_view object) const {
  if (closed()) Raise(kObjectInvalid, {}, object);
}

// A cache hit removes the entry from both lru_ and cache_, so the borrower holds the only handle
// until Return gives it back. A miss prepares with SQLITE_PREPARE_PERSISTENT because the statement
// is expected to be reused.
Statement Connection::Prepare(const std::string& sql, Activity activity, std::string_view subject) {
  CheckOpen();
  if (auto it = cache_.find(sql); it != cache_.end()) {
    sqlite3_stmt* stmt = it->second->second;
    lru_.erase(it->second);
    cache_.erase(it);
    return Statement(this, sql, stmt);
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                              nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    RaiseSqlite(db_, rc, activity, subject);
  }
  // Text holding only whitespace or comments prepares with SQLITE_OK but yields no statement.
  if (!stmt) Raise(kSyntaxError, {"instrução vazia"});
  return Statement(this, sql, stmt);
}

// Reset and clear bindings so the next borrower starts fresh. A key already present means another
// borrower of the same text returned first, so this copy is finalized and only one is kept per
// key.
void Connection::Give(const std::string& key, sqlite3_stmt* stmt) noexcept {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (cache_.count(key)) {  // a twin is cached already
    sqlite3_finalize(stmt);
    return;
  }
  // The newest entry goes to the front; the loop evicts from the back, so the 65th return pushes
  // out the least recently returned text.
  lru_.emplace_front(key, stmt);
  cache_[key] = lru_.begin();
  while (lru_.size() > kCacheSize) {
    cache_.erase(lru_.back().first);
    sqlite3_finalize(lru_.back().second);
    lru_.pop_back();
  }
}

bool Connection::Step(sqlite3_stmt* stmt, Activity activity, std::string_view subject) {
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The extended code is read before the reset, and rc is used when it is zero.
  int ext = sqlite3_extended_errcode(db_);
  sqlite3_reset(stmt);
  RaiseSqlite(db_, ext ? ext : rc, activity, subject);
}

int Connection::Run(const std::string& sql, Activity activity, std::string_view subject) {
  Statement st = Prepare(sql, activity, subject);
  while (Step(st.get(), activity, subject)) {
  }
  // Rows changed by the most recent INSERT, UPDATE or DELETE on this handle.
  return sqlite3_changes(db_);
}

void Connection::RunScript(const std::string& sql, Activity activity, std::string_view subject) {
  CheckOpen();
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  // The message text is dropped; the raised error comes from the handle's extended code instead.
  sqlite3_free(err);
  if (rc != SQLITE_OK) RaiseSqlite(db_, sqlite3_extended_errcode(db_), activity, subject);
}

void Connection::Attach(const std::string& path, const std::string& password, const std::string& alias) {
  CheckOpen();
  std::string key = UpperAscii(alias);
  // Aliases are upper-cased, so Foo and FOO name the same slot. The same alias on the same path
  // returns with no work.
  if (auto it = attached_.find(key); it != attached_.end() && it->second == path) return;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) Raise(kFileNotFound, {path});
  if (attached_.count(key)) {
    // Flushing before the detach drops cached statements that may name objects of the old file.
    FlushCache();
    RunScript("DETACH DATABASE " + Quote(alias), Activity::Open, path);
    attached_.erase(key);
  }
  Statement att = Prepare("ATTACH DATABASE ?1 AS " + Quote(alias), Activity::Open, path);
  sqlite3_bind_text(att.get(), 1, path.c_str(), -1, SQLITE_TRANSIENT);
  Step(att.get(), Activity::Open, path);
  // Finalized rather than cached, so the ATTACH text does not take a cache slot.
  att.Discard();
  try {
    CheckFileReadable(*this, alias, path);
    CheckPassword(*this, alias, password);
  } catch (...) {
    FlushCache();
    sqlite3_exec(db_, ("DETACH DATABASE " + Quote(alias)).c_str(), nullptr, nullptr, nullptr);
    throw;
  }
  attached_[key] = path;
}

void Connection::Unregister(RecordsetCore* rs) {
  // Erase-remove drops every occurrence of rs.
  recordsets_.erase(std::remove(recordsets_.begin(), recordsets_.end(), rs), recordsets_.end());
}

void Connection::FlushCache() noexcept {
  for (auto& [key, stmt] : lru_) sqlite3_finalize(stmt);
  lru_.clear();
  cache_.clear();
  dynasetTables_.clear();
}

// The counter lets holders of schema-derived data compare against schemaGeneration().
void Connection::SchemaChanged() noexcept {
  ++generation_;
  FlushCache();
}

void Connection::Close() noexcept {
  if (!db_) return;
  // Closing record sets releases their statements before the file goes.
  std::vector<RecordsetCore*> open = recordsets_;
  // Iterates a copy, so the loop holds even if a record set unregisters itself while closing.
  for (RecordsetCore* rs : open) rs->CloseQuietly();
  recordsets_.clear();
  FlushCache();
  // close_v2 defers the real close while any statement, such as one still held by a Statement, is
  // unfinalized.
  sqlite3_close_v2(db_);
  db_ = nullptr;
  lock_.Release();
}

}  // namespace dao
