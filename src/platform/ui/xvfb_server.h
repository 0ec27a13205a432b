// A private X server for the tests: Xvfb on a free display number, stopped by
// its own process id when the test program ends. Header-only, tests only.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace ui::testing {

class XvfbServer {
 public:
  // The server shared by the tests of this process, started at first use.
  static XvfbServer& Shared() {
    static XvfbServer server;
    return server;
  }

  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
  }

 private:
  static bool Exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
  }

  XvfbServer() {
    if (!Exists("/usr/bin/Xvfb") && std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
      error_ = "Xvfb não está instalado (pacote xvfb; scripts/setup o instala)";
      return;
    }
    // Other test programs may start servers at the same time: a number whose
    // server fails to start (lock taken meanwhile) just moves us to the next.
    int base = 100 + getpid() % 500;
    for (int n = base; n < base + 60 && pid_ <= 0; ++n) {
      if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) || Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      TryStart(n);
    }
    if (pid_ <= 0 && error_.empty()) error_ = "nenhum número de tela livre para o Xvfb";
  }

  void TryStart(int n) {
    std::string disp = ":" + std::to_string(n);
    const char* argv[] = {"Xvfb", disp.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
      // A test program that crashes or is killed by a time-out takes its server along.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execvp("Xvfb", const_cast<char**>(argv));
      _exit(127);
    }
    if (pid < 0) {
      error_ = "não foi possível iniciar o Xvfb";
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) return;  // exited: number taken
      if (Exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        if (Display* d = XOpenDisplay(disp.c_str())) {
          XCloseDisplay(d);
          pid_ = pid;
          display_ = disp;
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    error_ = "o Xvfb não respondeu em " + disp;
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace ui::testing
