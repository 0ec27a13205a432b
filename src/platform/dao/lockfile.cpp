#include "platform/dao/lockfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/dao/errors.h"

namespace dao {
namespace {

constexpr off_t kModeByte = 0;
constexpr int kSlots = 255;
constexpr size_t kRecord = 64;  // machine name (32 bytes) + user name (32 bytes)

bool SetLock(int fd, short type, off_t start, off_t len = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;
  fl.l_pid = 0;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool IsHeld(int fd, off_t start) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = 1;
  fl.l_pid = 0;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// True while `path` still names the file open on `fd`.
bool StillLinked(int fd, const std::string& path) {
  struct stat a {}, b {};
  if (fstat(fd, &a) != 0 || stat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "?";
  return buf;
}

std::string UserName() {
  const char* u = getenv("USER");
  return u && *u ? u : "Admin";
}

void WriteSlot(int fd) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!SetLock(fd, F_WRLCK, 1 + slot)) continue;
    char record[kRecord] = {};
    std::string machine = HostName(), user = UserName();
    std::memcpy(record, machine.data(), std::min(machine.size(), size_t{31}));
    std::memcpy(record + 32, user.data(), std::min(user.size(), size_t{31}));
    if (pwrite(fd, record, kRecord, static_cast<off_t>(slot * kRecord)) != static_cast<ssize_t>(kRecord)) {
      // The names only serve messages; a holder without them is still a holder.
    }
    return;
  }
}

}  // namespace

std::string LockFilePath(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && path.size() - dot == 4) {
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".MDB") return path.substr(0, dot) + ".LDB";
  }
  return path + ".LDB";
}

LockHolder FirstHolder(const std::string& lockPath) {
  LockHolder holder;
  int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return holder;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!IsHeld(fd, 1 + slot)) continue;
    char record[kRecord] = {};
    if (pread(fd, record, kRecord, static_cast<off_t>(slot * kRecord)) == static_cast<ssize_t>(kRecord)) {
      record[31] = record[63] = 0;
      if (record[0]) holder.machine = record;
      if (record[32]) holder.user = record + 32;
    }
    break;
  }
  close(fd);
  return holder;
}

LockFile LockFile::Acquire(const std::string& databasePath, bool exclusive, bool readOnly) {
  LockFile lock;
  lock.path_ = LockFilePath(databasePath);
  // A failed attempt is retried for a short while: the last holder of a file
  // holds it exclusively for the instant it takes to delete it.
  for (int attempt = 0; attempt < 6; ++attempt) {
    int fd = open(lock.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (readOnly) return LockFile{};
      Raise(kFileInUse, {databasePath}, "DBEngine");
    }
    if (SetLock(fd, exclusive ? F_WRLCK : F_RDLCK, kModeByte)) {
      if (StillLinked(fd, lock.path_)) {
        WriteSlot(fd);
        lock.fd_ = fd;
        return lock;
      }
      close(fd);  // deleted by its last holder meanwhile: start on a fresh file
      continue;
    }
    bool linked = StillLinked(fd, lock.path_);
    close(fd);
    if (linked) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  LockHolder holder = FirstHolder(lock.path_);
  lock.path_.clear();
  Raise(kOpenedExclusively, {holder.machine, holder.user}, "DBEngine");
}

LockFile::LockFile(LockFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void LockFile::Release() noexcept {
  if (fd_ < 0) return;
  // Alone when the shared lock can become exclusive: then nobody else holds
  // the file and it can go, deleted before the lock is let go.
  if (SetLock(fd_, F_WRLCK, kModeByte) && StillLinked(fd_, path_)) unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

}  // namespace dao
