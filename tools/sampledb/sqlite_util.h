// A thin RAII layer over the SQLite C interface for the sample database tool:
// one owner for the connection, one for each prepared statement, and failures
// as std::runtime_error carrying SQLite's own message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sampledb {

// A value to bind: Null, a whole number, a real number or a text.
class Value {
 public:
  Value() = default;                       // Null
  Value(std::nullopt_t) {}                 // Null
  Value(int v) : kind_(kInt), i_(v) {}
  Value(long v) : kind_(kInt), i_(v) {}
  Value(long long v) : kind_(kInt), i_(v) {}
  Value(double v) : kind_(kReal), d_(v) {}
  Value(const char* v) : kind_(kText), s_(v) {}
  Value(std::string v) : kind_(kText), s_(std::move(v)) {}
  Value(std::string_view v) : kind_(kText), s_(v) {}
  template <typename T>
  Value(const std::optional<T>& v) : Value(v ? Value(*v) : Value()) {}

  void BindTo(sqlite3_stmt* stmt, int index) const;

 private:
  enum Kind { kNull, kInt, kReal, kText } kind_ = kNull;
  long long i_ = 0;
  double d_ = 0;
  std::string s_;
};

class Statement;

// An open database file. Closing happens in the destructor; Close() closes
// early and reports a failure to close.
class Database {
 public:
  // Opens (creating when missing) the file at `path` for reading and writing.
  // Throws std::runtime_error when SQLite cannot open it.
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements separated by ";". Throws on the first failure,
  // naming the statement that failed.
  void Exec(std::string_view sql);

  // The first column of every row of a query, as text (Null as "").
  std::vector<std::string> Column(std::string_view sql);

  // Prepares one statement; the Statement must not outlive this Database.
  Statement Prepare(std::string_view sql);

  void Close();
  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  // Binds the values to ?1, ?2 ... in order, runs the statement to its end and
  // resets it for the next use. Throws on failure (a broken constraint too).
  template <typename... Ts>
  void Run(const Ts&... values) {
    int index = 0;
    (Value(values).BindTo(stmt_, ++index), ...);
    Step();
  }

 private:
  void Step();
  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
};

}  // namespace sampledb
