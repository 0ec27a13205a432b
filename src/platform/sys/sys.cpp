/*
 * Answers folder, clock and process questions from environment variables and POSIX calls. Folder
 * lookups fall back from environment variables to HOME and then /tmp. Now reads either the system
 * clock or a function installed by SetClock, and SetClock also hands that function to the vb
 * runtime. Spawn starts programs through posix_spawnp, and ShellOpen builds on it.
 */
#include "platform/sys/sys.h"

#include "vb/datetime.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

extern char** environ;

namespace sys {
namespace {

// Appends '/' unless one is already there, so an empty string becomes "/".
std::string WithSlash(std::string p) {
  if (p.empty() || p.back() != '/') p += '/';
  return p;
}

// A function-local static, so the slot exists before any caller uses it; it stays empty until
// SetClock installs a function.
std::function<vb::Date()>& ClockSlot() {
  static std::function<vb::Date()> clock;
  return clock;
}

}  // namespace

std::optional<std::string> GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string UserProfile() {
  auto p = GetEnv("USERPROFILE");
  if (!p || p->empty()) p = GetEnv("HOME");
  std::string s = p && !p->empty() ? *p : std::string("/tmp");
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string DriveRoot() {
  auto r = GetEnv("QUELT_ROOT");
  if (r && !r->empty()) return WithSlash(*r);
  auto home = GetEnv("HOME");
  return WithSlash((home && !home->empty() ? *home : std::string("/tmp")) + "/.quelt");
}

std::string WindowsDirectory() {
  auto w = GetEnv("QUELT_WINDIR");
  if (w && !w->empty()) return WithSlash(*w);
  return DriveRoot() + "Windows/";
}

std::string CurrentDirectory() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string(".") : p.string();
}

std::string ExecutableBaseName() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Falls back to a fixed name when /proc/self/exe cannot be read.
  if (ec) return "ImprimeOrcamento";
  return p.stem().string();
}

std::string ExecutableDirectory() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return WithSlash(p.parent_path().string());
}

vb::Date Now() {
  if (ClockSlot()) return ClockSlot()();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so both are shifted here.
  return vb::Date::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                             tm.tm_sec);
}

void SetClock(std::function<vb::Date()> clock) {
  // The runtime's own date functions (Jet's NOW(), dates written without a
  // year) read the same clock.
  vb::SetDateClock(clock);
  ClockSlot() = std::move(clock);
}

double MonotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int Spawn(const std::vector<std::string>& argv, bool wait) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!wait) {
    // A detached opener must not write into our console.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  // posix_spawnp searches PATH for args[0]. The char pointers point into argv's strings, which
  // stay alive for the whole call.
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  if (!wait) return pid;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Spawn without wait returns the child's pid, so any positive value means xdg-open was started;
// xdg-open's own exit status is not checked.
bool ShellOpen(const std::string& path) { return Spawn({"xdg-open", path}, false) > 0; }

}  // namespace sys
