#include "pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sampledb {

namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void FailErrno(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) FailErrno("cannot open " + path);
  int rc = ::fsync(fd);
  int saved = errno;
  ::close(fd);
  errno = saved;
  if (rc != 0) FailErrno("cannot flush " + path);
}

}  // namespace

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  if (target_.empty() || target_.back() == '/') throw std::runtime_error("no file name in \"" + target_ + "\"");
  std::string pattern = FolderOf(target_) + "/." + NameOf(target_) + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  int fd = ::mkstemp(buffer.data());
  if (fd < 0) FailErrno("cannot create a file in " + FolderOf(target_));
  ::close(fd);
  temp_ = buffer.data();
}

PendingFile::~PendingFile() {
  if (!committed_ && !temp_.empty()) {
    ::unlink(temp_.c_str());
    // SQLite's side files, should a failure have left any.
    ::unlink((temp_ + "-journal").c_str());
  }
}

void PendingFile::Commit() {
  // mkstemp makes the file private (0600); the database is as shareable as any
  // file the user creates.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::chmod(temp_.c_str(), 0666 & ~mask) != 0) FailErrno("cannot set the permissions of " + temp_);
  SyncPath(temp_, O_RDONLY);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) FailErrno("cannot replace " + target_);
  committed_ = true;
  // The rename itself survives a crash only once the folder is flushed too.
  try {
    SyncPath(FolderOf(target_), O_RDONLY | O_DIRECTORY);
  } catch (const std::runtime_error&) {
    // The file is in place; a folder that cannot be flushed is no reason to fail.
  }
}

}  // namespace sampledb
