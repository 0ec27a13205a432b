// The lock file beside an open database ("QUELT.MDB" -> "QUELT.LDB").
//
// Name: a final ".mdb" extension, in any case, is replaced by ".LDB"; any other
// name gets ".LDB" appended ("base.db" -> "base.db.LDB"), so two databases of
// one folder never share a lock file.
//
// Life: every Database that opens the file, in this process or another, opens
// the lock file (creating it when missing) and holds an advisory open-file-
// description lock (fcntl F_OFD_SETLK) on its byte 0: shared for a shared
// open, exclusive for an exclusive one. OFD locks belong to the open file, not
// to the process, so two Database objects of one process conflict exactly as
// two processes do, and closing one does not drop the other's lock. The
// kernel drops the locks of a process that dies, so:
//   * a lock file with no lock held on it was left by a crashed process: it is
//     stale, and the next opener simply takes it over;
//   * the holder that closes last (it can turn its lock into an exclusive one)
//     deletes the file while still holding the lock.
// An opener that finds the file unlinked under it (the last holder was just
// closing) starts again on a fresh file.
//
// Each holder also claims a slot (an exclusive lock on byte 1 + n) and writes
// its machine and user names in the 64-byte record n, as Jet's lock file
// does, so that "opened exclusively by user U on machine M" can name them.
#pragma once

#include <string>

namespace dao {

// The lock file's path for a database path.
std::string LockFilePath(const std::string& databasePath);

// Machine and user names of the first holder of the lock file, or "?" / "Admin".
struct LockHolder {
  std::string machine = "?";
  std::string user = "Admin";
};

class LockFile {
 public:
  LockFile() = default;
  // Joins the holders of the database's lock file. Raises 3356 when the file
  // is held exclusively by another Database, or when `exclusive` is asked and
  // anyone else holds it; 3051 when the lock file cannot be created (a read-only
  // open then goes on without one, as the folder cannot be written anyway).
  static LockFile Acquire(const std::string& databasePath, bool exclusive, bool readOnly);

  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile() { Release(); }

  // Leaves the holders; deletes the file when no other holder is left.
  void Release() noexcept;

  bool Held() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Names the holder of a lock file (for messages); defaults when there is none.
LockHolder FirstHolder(const std::string& lockPath);

}  // namespace dao
