#include "platform/profile/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/profile/ini_document.h"
#include "vb/strings.h"

namespace profile {
namespace {

// What identifies one version of a file on disk. A file replaced by rename
// has a new inode; a file edited in place has a new size or time stamp.
struct Identity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};

  static Identity Of(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  bool operator==(const Identity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

struct CachedFile {
  Identity id;
  std::shared_ptr<const IniDocument> doc;  // null: no readable file there
  uint64_t checkedInBatch = 0;             // the batch that last checked it
};

// The batch in force (0: none) and how deep batches are nested.
uint64_t gBatch = 0;
uint64_t gLastBatch = 0;
int gBatchDepth = 0;

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}

std::unordered_map<std::string, CachedFile>& Cache() {
  static std::unordered_map<std::string, CachedFile> c;
  return c;
}

// Reads a whole regular file. Nothing when it cannot be opened or read.
std::optional<std::string> ReadAll(const std::string& path, Identity& id) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    bool ok = true;
    while (true) {
      if (got == bytes.size()) bytes.resize(bytes.size() + 4096);  // grew meanwhile
      ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) { ok = false; break; }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (ok) {
      bytes.resize(got);
      id = Identity::Of(st);
      out = std::move(bytes);
    }
  }
  ::close(fd);
  return out;
}

// The parsed file at path, from the cache when the file did not change (or,
// for a read inside a batch, when the batch already checked it). Null when the
// file does not exist or cannot be read. Caller holds the lock.
std::shared_ptr<const IniDocument> Load(const std::string& path, bool forWrite = false) {
  auto& cache = Cache();
  auto it = cache.find(path);
  if (!forWrite && it != cache.end() && gBatch != 0 && it->second.checkedInBatch == gBatch)
    return it->second.doc;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    cache[path] = CachedFile{Identity{}, nullptr, gBatch};
    return nullptr;
  }
  if (it != cache.end() && it->second.doc && it->second.id == Identity::Of(st)) {
    it->second.checkedInBatch = gBatch;
    return it->second.doc;
  }
  Identity id;
  auto bytes = ReadAll(path, id);
  if (!bytes) {
    cache[path] = CachedFile{Identity{}, nullptr, gBatch};
    return nullptr;
  }
  auto doc = std::make_shared<const IniDocument>(std::move(*bytes));
  cache[path] = CachedFile{id, doc, gBatch};
  return doc;
}

std::function<bool(std::string_view)>& WriteFault() {
  static std::function<bool(std::string_view)> fault;
  return fault;
}

bool StepAllowed(std::string_view step) { return !WriteFault() || WriteFault()(step); }

bool WriteFully(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file at path with bytes through a temporary file in the same
// folder. On success stores the new file's identity in id.
bool ReplaceFile(const std::string& path, const std::string& bytes, Identity& id) {
  // Write through a symbolic link to the file it names, as an in-place write would.
  std::string target = path;
  struct stat lst;
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    target = real;
    std::free(real);
  }
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string tmp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".XXXXXX";

  mode_t mode = 0644;
  struct stat st;
  bool existed = ::stat(target.c_str(), &st) == 0;
  if (existed) {
    if (!S_ISREG(st.st_mode)) return false;
    mode = st.st_mode & 07777;
  }

  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return false;
  bool ok;
  if (StepAllowed("write")) {
    ok = WriteFully(fd, bytes);
  } else {  // a disk that fills up half way
    ok = false;
    (void)!::write(fd, bytes.data(), bytes.size() / 2);
  }
  ok = ok && ::fchmod(fd, mode) == 0 && StepAllowed("sync") && ::fsync(fd) == 0;
  struct stat nst;
  ok = ok && ::fstat(fd, &nst) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && (!StepAllowed("rename") || ::rename(tmp.c_str(), target.c_str()) != 0)) ok = false;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; the data already is.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // rename changes the ctime; take the identity the next stat will see.
  if (::stat(target.c_str(), &nst) != 0) return true;
  id = Identity::Of(nst);
  return true;
}

// Trailing blanks of a default are dropped, but never its first character.
std::string_view TrimDefault(std::string_view d) {
  size_t e = d.size();
  while (e > 1 && d[e - 1] == ' ') --e;
  return d.substr(0, e);
}

}  // namespace

ProfileString GetPrivateProfileString(std::string_view lpAppName, std::string_view lpKeyName,
                                      std::string_view lpDefault, uint32_t nSize,
                                      const std::string& lpFileName) {
  ProfileString out;
  if (nSize == 0) return out;
  const std::string section = vb::ToAnsi(lpAppName);
  const std::string key = vb::ToAnsi(lpKeyName);
  std::string ansi;
  bool found = false;
  {
    std::lock_guard lock(CacheMutex());
    auto doc = Load(lpFileName);
    std::optional<std::string_view> v;
    if (doc) v = doc->Find(section, key);
    if (v) {
      found = true;
      ansi.assign(*v);
    }
  }
  if (!found) ansi = std::string(TrimDefault(vb::ToAnsi(lpDefault)));
  if (ansi.size() > nSize - 1) ansi.resize(nSize - 1);
  out.count = static_cast<uint32_t>(ansi.size());
  out.text = vb::FromAnsi(ansi);
  return out;
}

uint32_t GetPrivateProfileInt(std::string_view lpAppName, std::string_view lpKeyName,
                              int32_t nDefault, const std::string& lpFileName) {
  std::string ansi;
  {
    std::lock_guard lock(CacheMutex());
    auto doc = Load(lpFileName);
    if (!doc) return static_cast<uint32_t>(nDefault);
    auto v = doc->Find(vb::ToAnsi(lpAppName), vb::ToAnsi(lpKeyName));
    if (!v || v->empty()) return static_cast<uint32_t>(nDefault);
    ansi.assign(*v);
  }
  size_t i = 0;
  while (i < ansi.size() && static_cast<unsigned char>(ansi[i]) <= ' ') ++i;
  bool negative = false;
  if (i < ansi.size() && (ansi[i] == '+' || ansi[i] == '-')) negative = ansi[i++] == '-';
  unsigned base = 10;
  if (i + 1 < ansi.size() && ansi[i] == '0') {
    char p = ansi[i + 1];
    if (p == 'x' || p == 'X') base = 16;
    else if (p == 'o' || p == 'O') base = 8;
    else if (p == 'b' || p == 'B') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < ansi.size(); ++i) {
    char c = ansi[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else break;
    if (d >= base) break;
    value = value * base + d;  // wraps modulo 2^32, as the platform's does
  }
  return negative ? 0u - value : value;
}

bool WritePrivateProfileString(std::string_view lpAppName, std::string_view lpKeyName,
                               std::string_view lpString, const std::string& lpFileName) {
  std::lock_guard lock(CacheMutex());
  auto current = Load(lpFileName, /*forWrite=*/true);
  IniDocument doc = current ? *current : IniDocument();
  if (!current) {
    // A path that exists but is no regular file (a folder) is never replaced.
    struct stat st;
    if (::stat(lpFileName.c_str(), &st) == 0) return false;
  }
  if (!doc.Set(vb::ToAnsi(lpAppName), vb::ToAnsi(lpKeyName), vb::ToAnsi(lpString))) return false;
  if (current && doc.Bytes() == current->Bytes()) return true;  // already so on disk
  Identity id;
  if (!ReplaceFile(lpFileName, doc.Bytes(), id)) return false;
  auto& cache = Cache();
  if (id.ino != 0)
    cache[lpFileName] = CachedFile{id, std::make_shared<const IniDocument>(std::move(doc)), gBatch};
  else
    cache.erase(lpFileName);
  return true;
}

void SetWriteFaultForTesting(std::function<bool(std::string_view step)> fault) {
  std::lock_guard lock(CacheMutex());
  WriteFault() = std::move(fault);
}

ProfileBatch::ProfileBatch() {
  std::lock_guard lock(CacheMutex());
  if (gBatchDepth++ == 0) gBatch = ++gLastBatch;
}

ProfileBatch::~ProfileBatch() {
  std::lock_guard lock(CacheMutex());
  if (--gBatchDepth == 0) gBatch = 0;
}

void ClearProfileCache() {
  std::lock_guard lock(CacheMutex());
  Cache().clear();
}

}  // namespace profile
