// Stand-ins for the operating-system services the program asks Windows for:
// the Windows folder and its drive root, the user profile, the clock, the
// executable's name, the current folder, processes and the shell's Open verb.
//
// Environment (defaults in brackets; documented in the README):
//   QUELT_ROOT     the drive root that holds the Windows folder  [$HOME/.quelt/]
//   QUELT_WINDIR   the Windows folder                            [$QUELT_ROOT/Windows/]
//   USERPROFILE    the user's profile folder                     [$HOME]
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vb/date.h"

namespace sys {

// Value of an environment variable; nothing when unset.
std::optional<std::string> GetEnv(const std::string& name);

// The drive root that holds the Windows folder, with a trailing "/".
std::string DriveRoot();
// The Windows folder, with a trailing "/".
std::string WindowsDirectory();
// The user's profile folder (USERPROFILE, else HOME), without a trailing "/".
std::string UserProfile();
// The current folder, without a trailing "/".
std::string CurrentDirectory();
// The running executable's file name without folder and extension ("ImprimeOrcamento").
std::string ExecutableBaseName();
// The folder of the running executable, with a trailing "/".
std::string ExecutableDirectory();

// Wall clock, settable for tests: Now() is the local date and time as a Date.
vb::Date Now();
// Replaces the clock (tests); an empty function restores the system clock.
void SetClock(std::function<vb::Date()> clock);

// Monotonic seconds since an arbitrary start; never goes back, ignores the time of day.
double MonotonicSeconds();

// Starts a program with an argument vector (never through a shell). Returns the
// process id, or -1 when it cannot be started. With wait, waits and returns the
// exit status instead (or -1).
int Spawn(const std::vector<std::string>& argv, bool wait);

// The shell's "Open" verb: hands a file to the desktop's opener (xdg-open).
// Returns false when no opener could be started.
bool ShellOpen(const std::string& path);

}  // namespace sys
