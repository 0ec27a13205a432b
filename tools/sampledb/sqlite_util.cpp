/*
 * Implements the SQLite wrappers. Database opens a file and runs whole scripts or single-column
 * queries, and Prepare hands its raw connection to a Statement that binds Values and runs each
 * statement to completion. Every failure becomes a std::runtime_error carrying SQLite's message,
 * with the SQL cut to 80 characters. Statements borrow the connection, so Close fails while any is
 * still unfinalized.
 */
#include "sqlite_util.h"

#include <stdexcept>

namespace sampledb {

namespace {

// Adds SQLite's latest error text only when a connection is given, since db may be null.
[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  std::string message = what;
  if (db) message += ": " + std::string(sqlite3_errmsg(db));
  throw std::runtime_error(message);
}

}  // namespace

void Value::BindTo(sqlite3_stmt* stmt, int index) const {
  int rc = SQLITE_OK;
  switch (kind_) {
    case kNull: rc = sqlite3_bind_null(stmt, index); break;
    case kInt: rc = sqlite3_bind_int64(stmt, index, i_); break;
    case kReal: rc = sqlite3_bind_double(stmt, index, d_); break;
    case kText:
      // SQLITE_TRANSIENT makes SQLite copy the text, so the binding outlives this Value, such as
      // the temporary built in Statement::Run.
      rc = sqlite3_bind_text(stmt, index, s_.data(), static_cast<int>(s_.size()), SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) Fail(sqlite3_db_handle(stmt), "binding value " + std::to_string(index));
}

Database::Database(const std::string& path) : path_(path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = "cannot open " + path + ": " +
                          (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // A failed open may still return a handle, which must be closed. sqlite3_errstr covers the
    // case where no handle exists.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error(message);
  }
}

Database::~Database() {
  // sqlite3_close_v2 defers the close until live statements are finalized, so the destructor
  // cannot fail.
  if (db_) sqlite3_close_v2(db_);
}

void Database::Close() {
  if (!db_) return;
  // sqlite3_close reports busy while statements remain open; db_ is then kept, so the destructor
  // still closes it.
  if (sqlite3_close(db_) != SQLITE_OK) Fail(db_, "closing " + path_);
  db_ = nullptr;
}

void Database::Exec(std::string_view sql) {
  // Statement by statement, so that a failure names the statement at fault.
  std::string text(sql);
  // The copy gives a NUL-terminated buffer, which the -1 length and the tail pointer both rely on.
  const char* rest = text.c_str();
  while (*rest) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, rest, -1, &stmt, &tail) != SQLITE_OK)
      Fail(db_, "preparing \"" + std::string(rest).substr(0, 80) + "\"");
    // stmt is null for text holding only whitespace or comments, such as anything after the last
    // ";".
    if (stmt) {
      int rc;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) {
        std::string statement = sqlite3_sql(stmt);
        std::string message = "running \"" + statement.substr(0, 80) + "\": " + sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        throw std::runtime_error(message);
      }
      sqlite3_finalize(stmt);
    }
    rest = tail;
  }
}

std::vector<std::string> Database::Column(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    Fail(db_, "preparing \"" + std::string(sql.substr(0, 80)) + "\"");
  std::vector<std::string> values;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto text = sqlite3_column_text(stmt, 0);
    // A Null first column yields "".
    values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) Fail(db_, "running \"" + std::string(sql.substr(0, 80)) + "\"");
  return values;
}

Statement Database::Prepare(std::string_view sql) { return Statement(db_, sql); }

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    Fail(db, "preparing \"" + std::string(sql.substr(0, 80)) + "\"");
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : stmt_(other.stmt_), db_(other.db_) {
  // Only stmt_ is cleared, so the moved-from destructor skips finalizing.
  other.stmt_ = nullptr;
}

void Statement::Step() {
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    std::string message = "running \"" + std::string(sqlite3_sql(stmt_)).substr(0, 80) +
                          "\": " + sqlite3_errmsg(db_);
    // Resetting on failure too leaves the statement ready to Run again.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    throw std::runtime_error(message);
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

}  // namespace sampledb
