#include "platform/dao/engine.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dao/catalogue.h"
#include "platform/dao/connection.h"
#include "platform/dao/jet_functions.h"
#include "platform/dao/jet_sql.h"

namespace dao {
namespace {

// Jet's way of waiting on a locked file: a number of retries, a delay between
// them. Read at each wait, so SetOption acts on databases already open.
int BusyRetry(void*, int attempt) {
  const DBEngine& engine = DBEngine::Instance();
  if (attempt >= engine.LockRetry()) return 0;
  sqlite3_sleep(engine.LockDelay());
  return 1;
}

// Opens the SQLite file; raises the open's Jet errors. The caller owns the handle.
sqlite3* OpenFile(const std::string& path, bool readOnly, bool create, int busyMs) {
  sqlite3* db = nullptr;
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | (create ? SQLITE_OPEN_CREATE : 0) |
              SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    Raise(kDiskOrNetworkError, {path}, "DBEngine");
  }
  sqlite3_extended_result_codes(db, 1);
  (void)busyMs;
  sqlite3_busy_handler(db, BusyRetry, nullptr);
  sqlite3_exec(db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
  jet::RegisterFunctions(db);
  return db;
}

void CheckExists(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) Raise(kFileNotFound, {path}, "DBEngine");
    Raise(kDiskOrNetworkError, {path}, "DBEngine");
  }
  if (S_ISDIR(st.st_mode)) Raise(kDiskOrNetworkError, {path}, "DBEngine");
  // An empty file is a new SQLite database to SQLite, but no database to us:
  // it is what a failed copy leaves behind.
  if (st.st_size == 0) Raise(kUnrecognizedFormat, {path}, "DBEngine");
}

}  // namespace

DBEngine& DBEngine::Instance() {
  static DBEngine engine;
  return engine;
}

void DBEngine::SetOption(long option, long value) {
  if (option == dbLockRetry && value > 0) lockRetry_ = static_cast<int>(value);
  if (option == dbLockDelay && value > 0) lockDelay_ = static_cast<int>(value);
}

Database DBEngine::OpenDatabase(const std::string& name, bool exclusive, bool readOnly, std::string_view connect) {
  CheckExists(name);
  LockFile lock = LockFile::Acquire(name, exclusive, readOnly);
  sqlite3* db = OpenFile(name, readOnly, false, BusyTimeoutMs());
  // A file the user may not write opens read-only, as Jet opens it.
  bool writable = !readOnly && sqlite3_db_readonly(db, "main") == 0;
  auto conn = std::make_shared<Connection>(db, name, exclusive, !writable, std::move(lock));
  try {
    CheckFileReadable(*conn, "main", name);
    CheckPassword(*conn, "main", PasswordFromConnect(connect));
  } catch (...) {
    conn->Close();
    throw;
  }
  return Database(conn);
}

Database DBEngine::CreateDatabase(const std::string& name, std::string_view connect) {
  struct stat st {};
  if (stat(name.c_str(), &st) == 0) Raise(kDatabaseExists, {name}, "DBEngine");
  {
    LockFile lock = LockFile::Acquire(name, true, false);
    sqlite3* db = OpenFile(name, false, true, BusyTimeoutMs());
    auto conn = std::make_shared<Connection>(db, name, true, false, std::move(lock));
    try {
      // Writing the catalogue gives the new file its first pages.
      SaveLinkedTable(*conn, {"~", "", "", 0});
      DeleteLinkedTable(*conn, "~");
      StorePassword(*conn, PasswordFromConnect(connect));
    } catch (...) {
      conn->Close();
      throw;
    }
    conn->Close();
  }
  return OpenDatabase(name, false, false, connect);
}

}  // namespace dao
