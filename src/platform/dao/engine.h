// DBEngine: opens ".MDB" files, which here are SQLite files.
//
// The file: plain SQLite that any tool reads and writes. Declared column types
// are Jet types (types.h); Jet's catalogue (links, saved queries, password
// hash) lives in tables of ours (catalogue.h) that a file made with sqlite3
// alone may lack. While a Database is open, the lock file "<name>.LDB" exists
// beside the file (lockfile.h).
//
// Connection settings: the journal mode of the file is left as it is (no WAL:
// the suite's files live on shared folders, where WAL's shared memory does
// not work), foreign keys as SQLite's default, temporary data in memory, and
// a short busy wait (DBEngine's lock retry x lock delay, 1 second unless
// SetOption changes them), since the data layer offers its own retry on the
// busy errors.
#pragma once

#include <string>
#include <string_view>

#include "platform/dao/database.h"
#include "platform/dao/errors.h"

namespace dao {

// SetOptionEnum values the engine reads; every other option is accepted and ignored.
enum SetOptionEnum : long {
  dbPageTimeout = 6,
  dbMaxBufferSize = 8,
  dbLockRetry = 57,
  dbLockDelay = 60,
  dbMaxLocksPerFile = 62,
};

class DBEngine {
 public:
  // The process's engine (DAO has exactly one).
  static DBEngine& Instance();

  // Opens a database. `connect` is ";pwd=<password>" (other keys are ignored).
  // Raises:
  //   3024  the file does not exist ("Não foi possível encontrar o arquivo '<path>'.")
  //   3343  the file is not a database ("Formato de banco de dados '<path>' não reconhecido.")
  //   3049  the file is a damaged database
  //   3043  the path cannot be read (a folder, an I/O failure)
  //   3031  the password is wrong (a file without a password opens with any text)
  //   3356  the file is open exclusively elsewhere, or an exclusive open finds it open
  //   3051  the lock file cannot be made beside a file opened for writing
  Database OpenDatabase(const std::string& name, bool exclusive = false, bool readOnly = false,
                        std::string_view connect = {});

  // Makes a new, empty database (3204 when the file exists); `connect` may
  // carry ";pwd=<password>". Returns it open, shared.
  Database CreateDatabase(const std::string& name, std::string_view connect = {});

  void SetOption(long option, long value);
  // A statement on a busy file retries LockRetry times, LockDelay ms apart, then fails.
  int LockRetry() const { return lockRetry_; }
  int LockDelay() const { return lockDelay_; }
  int BusyTimeoutMs() const { return lockRetry_ * lockDelay_; }

  // The error(s) of the last failure, most specific first.
  const dao::Errors& Errors() const { return EngineErrors(); }

 private:
  DBEngine() = default;
  int lockRetry_ = 10;
  int lockDelay_ = 100;
};

}  // namespace dao
