// The clipboard owner process and the Wayland fallback.
//
// Map of this file:
//   1. content and text conversion
//   2. the owner process (runs in the grandchild: Xlib only, then _exit)
//   3. starting the owner and waiting until it holds the selection
//   4. Wayland through wl-copy
//   5. the public calls
#include "platform/ui/clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <utility>

#include "platform/sys/on_demand_library.h"
#include "platform/sys/sys.h"
#include "vb/error.h"

namespace ui::clipboard {
namespace {

// ---------------------------------------------------------------- 1. content

struct Content {
  bool picture = false;
  std::string bytes;   // UTF-8 text or PNG
  std::string latin1;  // text only, for STRING
};

const char kUnavailable[] = "Área de transferência indisponível: ";

[[noreturn]] void Unavailable(const std::string& why) {
  vb::Raise(kClipboardUnavailable, std::string(kUnavailable) + why, "Clipboard");
}

int& LastOwner() {
  static int pid = 0;
  return pid;
}

// ------------------------------------------------------ 2. the owner process

// Writes all of s to fd, ignoring failures: the parent reads what arrives.
void Tell(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = write(fd, s.data() + off, s.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}

// libX11 is opened by the first use of the clipboard, not at every start of
// the program. The owner process finds the table filled before the fork.
#define QUELT_X11_FUNCTIONS(F)                                                                        \
  F(XOpenDisplay) F(XCloseDisplay) F(XCreateSimpleWindow) F(XExtendedMaxRequestSize) F(XMaxRequestSize) \
  F(XFlush) F(XGetSelectionOwner) F(XInternAtom) F(XNextEvent) F(XSelectInput) F(XSendEvent)           \
  F(XSetErrorHandler) F(XSetIOErrorHandler) F(XSetSelectionOwner) F(XSync) F(XWindowEvent) F(XChangeProperty)

struct XlibApi {
  QUELT_X11_FUNCTIONS(QUELT_ON_DEMAND_MEMBER)
};

const XlibApi& Xlib() {
  static sys::OnDemandLibrary lib("libX11.so.6", "área de transferência");
  static const XlibApi api = [] {
    XlibApi a;
#define QUELT_RESOLVE(fn) a.fn = lib.Function<decltype(a.fn)>(#fn);
    QUELT_X11_FUNCTIONS(QUELT_RESOLVE)
#undef QUELT_RESOLVE
    return a;
  }();
  return api;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }  // a requestor that vanished
int ExitOnIoError(Display*) { _exit(0); }                // the display went away

struct Transfer {  // one INCR transfer in progress
  Atom type;
  size_t offset;
  bool finished;
};

class Owner {
 public:
  Owner(Display* d, const Content& c) : d_(d), c_(c) {
    clipboard_ = Intern("CLIPBOARD");
    targets_ = Intern("TARGETS");
    timestamp_ = Intern("TIMESTAMP");
    incr_ = Intern("INCR");
    utf8_ = Intern("UTF8_STRING");
    text_ = Intern("TEXT");
    textPlainUtf8_ = Intern("text/plain;charset=utf-8");
    png_ = Intern("image/png");
    // Chunks stay well under the largest request the server takes.
    long maxRequest = Xlib().XExtendedMaxRequestSize(d_);
    if (maxRequest == 0) maxRequest = Xlib().XMaxRequestSize(d_);
    chunk_ = static_cast<size_t>(maxRequest) * 4 - 1024;
    if (chunk_ > 256 * 1024) chunk_ = 256 * 1024;
  }

  // Takes the selection; returns false when the server gives it to somebody else.
  bool Take() {
    window_ = Xlib().XCreateSimpleWindow(d_, DefaultRootWindow(d_), -10, -10, 1, 1, 0, 0, 0);
    Xlib().XSelectInput(d_, window_, PropertyChangeMask);
    // The ownership needs a real server time: an empty append to one of our own
    // properties brings one back in its PropertyNotify.
    Xlib().XChangeProperty(d_, window_, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    do {
      Xlib().XWindowEvent(d_, window_, PropertyChangeMask, &ev);
    } while (ev.type != PropertyNotify);
    time_ = ev.xproperty.time;
    Xlib().XSetSelectionOwner(d_, clipboard_, window_, time_);
    return Xlib().XGetSelectionOwner(d_, clipboard_) == window_;
  }

  [[noreturn]] void Serve() {
    for (;;) {
      XEvent ev;
      Xlib().XNextEvent(d_, &ev);
      switch (ev.type) {
        case SelectionClear:
          if (ev.xselectionclear.selection == clipboard_) _exit(0);
          break;
        case SelectionRequest:
          Answer(ev.xselectionrequest);
          break;
        case PropertyNotify:
          if (ev.xproperty.state == PropertyDelete) Continue(ev.xproperty.window, ev.xproperty.atom);
          break;
        default:
          break;
      }
    }
  }

 private:
  ::Atom Intern(const char* name) { return Xlib().XInternAtom(d_, name, False); }

  std::vector<::Atom> Offered() {
    std::vector<::Atom> t{targets_, timestamp_};
    if (c_.picture) {
      t.push_back(png_);
    } else {
      t.insert(t.end(), {utf8_, textPlainUtf8_, XA_STRING, text_});
    }
    return t;
  }

  void Answer(const XSelectionRequestEvent& req) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = req.display;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    // Old clients name no property: the target serves as one.
    ::Atom property = req.property == None ? req.target : req.property;
    reply.property = None;

    bool owned = req.selection == clipboard_ && (req.time == CurrentTime || req.time >= time_);
    if (owned) {
      if (req.target == targets_) {
        auto t = Offered();
        Xlib().XChangeProperty(d_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(t.data()), static_cast<int>(t.size()));
        reply.property = property;
      } else if (req.target == timestamp_) {
        long t = static_cast<long>(time_);
        Xlib().XChangeProperty(d_, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&t), 1);
        reply.property = property;
      } else if (const std::string* data = DataFor(req.target)) {
        // TEXT lets the owner choose the encoding: UTF-8.
        ::Atom type = req.target == text_ ? utf8_ : req.target;
        if (data->size() <= chunk_) {
          Xlib().XChangeProperty(d_, req.requestor, property, type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(data->data()),
                          static_cast<int>(data->size()));
        } else {
          // Too large for one request: announce INCR with a lower bound of the
          // size, then send a chunk each time the requestor deletes the property.
          Xlib().XSelectInput(d_, req.requestor, PropertyChangeMask);
          long size = static_cast<long>(data->size());
          Xlib().XChangeProperty(d_, req.requestor, property, incr_, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          transfers_[{req.requestor, property}] = Transfer{type, 0, false};
        }
        reply.property = property;
      }
    }
    XEvent out;
    out.xselection = reply;
    Xlib().XSendEvent(d_, req.requestor, False, NoEventMask, &out);
    Xlib().XFlush(d_);
  }

  const std::string* DataFor(::Atom target) const {
    if (c_.picture) return target == png_ ? &c_.bytes : nullptr;
    if (target == utf8_ || target == textPlainUtf8_ || target == text_) return &c_.bytes;
    if (target == XA_STRING) return &c_.latin1;
    return nullptr;
  }

  void Continue(Window requestor, ::Atom property) {
    auto it = transfers_.find({requestor, property});
    if (it == transfers_.end()) return;
    Transfer& t = it->second;
    if (t.finished) {  // the requestor took the final empty chunk
      Xlib().XSelectInput(d_, requestor, NoEventMask);
      transfers_.erase(it);
      return;
    }
    const std::string& data = *DataFor(t.type);
    size_t n = std::min(chunk_, data.size() - t.offset);
    Xlib().XChangeProperty(d_, requestor, property, t.type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data() + t.offset),
                    static_cast<int>(n));
    t.offset += n;
    if (n == 0) t.finished = true;
    Xlib().XFlush(d_);
  }

  Display* d_;
  const Content& c_;
  Window window_ = None;
  Time time_ = CurrentTime;
  size_t chunk_;
  ::Atom clipboard_, targets_, timestamp_, incr_, utf8_, text_, textPlainUtf8_, png_;
  std::map<std::pair<Window, ::Atom>, Transfer> transfers_;
};

// Runs in the owner process: detached from our session, our files and our
// folder, so that a caller reading our output until it closes is not held by
// the clipboard, nor a folder kept busy.
[[noreturn]] void RunOwner(int syncFd, const Content& c) {
  if (syncFd != 3) {
    dup2(syncFd, 3);
    syncFd = 3;
  }
  close_range(4, ~0U, 0);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 3) close(null);
  }
  if (chdir("/") != 0) {
    // Not fatal: the folder only stays busy.
  }
  signal(SIGPIPE, SIG_IGN);
  Tell(syncFd, "P" + std::to_string(getpid()) + "\n");

  Display* d = Xlib().XOpenDisplay(nullptr);
  if (!d) {
    const char* name = getenv("DISPLAY");
    Tell(syncFd, std::string("Enão foi possível abrir a tela gráfica \"") + (name ? name : "") + "\".\n");
    _exit(1);
  }
  Xlib().XSetErrorHandler(IgnoreXError);
  Xlib().XSetIOErrorHandler(ExitOnIoError);
  Owner owner(d, c);
  if (!owner.Take()) {
    Tell(syncFd, "Eoutro programa não liberou a área de transferência.\n");
    _exit(1);
  }
  Tell(syncFd, "O\n");
  close(syncFd);
  owner.Serve();
}

// ------------------------------------- 3. starting the owner and waiting for it

void StartOwner(const Content& c) {
  // The owner process calls X only through the table: fill it here, where a
  // missing library can still be reported.
  try {
    Xlib();
  } catch (const vb::Error& e) {
    Unavailable(e.Description());
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) Unavailable(std::string("não foi possível criar o canal (") + strerror(errno) + ").");
  std::fflush(nullptr);  // nothing buffered may be written twice
  pid_t middle = fork();
  if (middle < 0) {
    int e = errno;
    close(fds[0]);
    close(fds[1]);
    Unavailable(std::string("não foi possível iniciar o processo que a mantém (") + strerror(e) + ").");
  }
  if (middle == 0) {
    // The middle process only gives the owner away to init, so that nobody has
    // to wait for it and it never lingers as a zombie of ours.
    close(fds[0]);
    setsid();
    pid_t owner = fork();
    if (owner == 0) RunOwner(fds[1], c);
    _exit(owner < 0 ? 1 : 0);
  }
  close(fds[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }

  // Read "P<pid>", then "O" (it holds the selection) or "E<why>".
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[512];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    if (got.find("\nO\n") != std::string::npos || got.find("\nE") != std::string::npos) {
      if (got.back() == '\n') break;
    }
  }
  close(fds[0]);

  int pid = 0;
  if (got.size() > 1 && got[0] == 'P') pid = std::atoi(got.c_str() + 1);
  LastOwner() = pid;
  size_t e = got.find("\nE");
  if (e != std::string::npos) {
    std::string why = got.substr(e + 2);
    while (!why.empty() && why.back() == '\n') why.pop_back();
    Unavailable(why);
  }
  if (got.find("\nO\n") == std::string::npos) {
    if (pid > 0) kill(pid, SIGKILL);
    Unavailable("a tela gráfica não respondeu.");
  }
}

// --------------------------------------------------- 4. Wayland through wl-copy

bool OnPath(const std::string& program) {
  auto path = sys::GetEnv("PATH");
  std::string p = path ? *path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs wl-copy with the content on its standard input; wl-copy itself stays in
// the background as the owner.
void WlCopy(const std::vector<std::string>& args, const std::string* input) {
  if (!OnPath("wl-copy")) {
    Unavailable("sessão Wayland sem tela X (DISPLAY) e sem o programa wl-copy (pacote wl-clipboard).");
  }
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) Unavailable("não foi possível criar o canal.");
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  if (pid < 0) {
    close(in[1]);
    Unavailable("não foi possível iniciar o wl-copy.");
  }
  auto old = signal(SIGPIPE, SIG_IGN);
  if (input) Tell(in[1], *input);
  close(in[1]);
  signal(SIGPIPE, old);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Unavailable("o wl-copy falhou (código " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ").");
  }
}

// ------------------------------------------------------------ 5. public calls

bool HasX() {
  auto d = sys::GetEnv("DISPLAY");
  return d && !d->empty();
}

bool HasWayland() {
  auto w = sys::GetEnv("WAYLAND_DISPLAY");
  return w && !w->empty();
}

void Put(const Content& c) {
  if (HasX()) return StartOwner(c);
  if (HasWayland()) {
    return WlCopy({"wl-copy", "--type", c.picture ? "image/png" : "text/plain;charset=utf-8"}, &c.bytes);
  }
  Unavailable("nenhuma tela gráfica (DISPLAY) encontrada.");
}

}  // namespace

std::string Utf8ToLatin1(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp;
    size_t len;
    if (c < 0x80) {
      cp = c, len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    bool ok = i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    i += len;
  }
  return out;
}

void SetText(const std::string& utf8) {
  Content c;
  c.bytes = utf8;
  c.latin1 = Utf8ToLatin1(utf8);
  Put(c);
}

void SetPng(const std::vector<uint8_t>& png) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
    vb::Raise(vb::kInvalidProcedureCall, "A imagem para a área de transferência não é um PNG.", "Clipboard");
  }
  Content c;
  c.picture = true;
  c.bytes.assign(png.begin(), png.end());
  Put(c);
}

void Clear() {
  if (HasX()) {
    // Giving the selection to nobody empties it; our own owner, if any, hears of
    // it and exits.
    const XlibApi* x = nullptr;
    try {
      x = &Xlib();
    } catch (const vb::Error&) {
      return;  // no X library: nothing of ours can hold the selection
    }
    Display* d = x->XOpenDisplay(nullptr);
    if (!d) return;
    x->XSetSelectionOwner(d, x->XInternAtom(d, "CLIPBOARD", False), None, CurrentTime);
    x->XSync(d, False);
    x->XCloseDisplay(d);
    return;
  }
  if (HasWayland() && OnPath("wl-copy")) {
    try {
      WlCopy({"wl-copy", "--clear"}, nullptr);
    } catch (const vb::Error&) {
      // Emptying cannot fail in the platform's terms; a later put reports.
    }
  }
}

int LastOwnerPid() { return LastOwner(); }

}  // namespace ui::clipboard
