/*
 * Loads the GTK window module with dlopen the first time a window is needed, then passes box,
 * status and save calls to it. When the module cannot load, those calls go to a ConsoleUI instead,
 * created on first need. The tried_ flag makes loading happen once: later calls get the same
 * module, or nullptr, without trying again. WindowOrNull prints the reason to standard error only
 * on that first failed attempt. A mouse pointer set before loading is kept in pointer_ and applied
 * once the module is up, while clipboard calls go straight to the clipboard functions.
 */
#include "platform/ui/gtk_ui.h"

#include <dlfcn.h>
#include <unistd.h>

#include "platform/sys/sys.h"
#include "platform/ui/clipboard.h"

namespace ui {
namespace {

// A path counts as found only if it is non-empty and readable.
bool IsFile(const std::string& p) { return !p.empty() && access(p.c_str(), R_OK) == 0; }

}  // namespace

std::optional<std::string> FindGtkModule() {
  // When the variable is set and non-empty, it is the only place looked at: a missing file gives
  // nothing rather than a search elsewhere.
  if (auto forced = sys::GetEnv("QUELT_UI_GTK_MODULE"); forced && !forced->empty()) {
    if (IsFile(*forced)) return *forced;
    return std::nullopt;
  }
  std::string exeDir = sys::ExecutableDirectory();
  // The names are appended to exeDir as is, with no separator added.
  for (const std::string& p : {exeDir + kGtkModuleFileName, exeDir + "../lib/" + kGtkModuleFileName}) {
    if (IsFile(p)) return p;
  }
#ifdef QUELT_UI_GTK_FALLBACK
  if (IsFile(QUELT_UI_GTK_FALLBACK)) return std::string(QUELT_UI_GTK_FALLBACK);
#endif
  return std::nullopt;
}

GtkUI::GtkUI(std::string modulePath) : path_(std::move(modulePath)) {}

// The module stays mapped after its windows go: GTK cannot be unloaded.
GtkUI::~GtkUI() = default;

WindowModule* GtkUI::Window() {
  if (tried_) return module_.get();
  tried_ = true;
  if (path_.empty()) {
    error_ = "módulo da interface gráfica (" + std::string(kGtkModuleFileName) + ") não encontrado";
    return nullptr;
  }
  // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here and not midway
  // through a run.
  void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error_ = "não foi possível carregar " + path_ + ": " + (why ? why : "?");
    return nullptr;
  }
  auto factory = reinterpret_cast<WindowModuleFactory>(dlsym(handle, kWindowModuleFactoryName));
  if (!factory) {
    error_ = path_ + " não é um módulo de interface";
    return nullptr;
  }
  // The buffer starts empty, so a factory that writes no reason leads to the generic message.
  char why[512] = "";
  module_.reset(factory(kWindowModuleAbi, why, sizeof why));
  if (!module_) {
    error_ = why[0] ? why : "a interface gráfica não pôde ser iniciada";
    return nullptr;
  }
  module_->SetAppTitle(AppTitle());
  // Replays a pointer that was set before the module existed.
  if (pointer_ != vbDefault) module_->SetMousePointer(pointer_);
  return module_.get();
}

WindowModule* GtkUI::WindowOrNull() {
  bool first = !tried_;
  WindowModule* w = Window();
  if (!w && first) {
    std::fprintf(stderr, "%s: interface gráfica indisponível (%s); mensagens no console.\n",
                 AppTitle().c_str(), error_.c_str());
  }
  return w;
}

ConsoleUI& GtkUI::Console() {
  if (!console_) console_ = std::make_unique<ConsoleUI>();
  return *console_;
}

int GtkUI::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  const std::string& t = title.empty() ? AppTitle() : title;
  if (auto* w = WindowOrNull()) return w->MsgBox(prompt, buttons, t);
  return Console().MsgBox(prompt, buttons, t);
}

void GtkUI::ShowStatus(const StatusWindow& s) {
  if (auto* w = WindowOrNull()) return w->ShowStatus(s);
  Console().ShowStatus(s);
}

void GtkUI::HideStatus() {
  // HideStatus never loads the module: with nothing shown there is nothing to hide, and the
  // console is told only if it already exists.
  if (module_) return module_->HideStatus();
  if (console_) console_->HideStatus();
}

std::optional<std::string> GtkUI::ShowSave(const SaveDialogRequest& r) {
  if (auto* w = WindowOrNull()) return w->ShowSave(r);
  return Console().ShowSave(r);
}

void GtkUI::ClipboardClear() { clipboard::Clear(); }
void GtkUI::ClipboardSetText(const std::string& text) { clipboard::SetText(text); }
void GtkUI::ClipboardSetImagePng(const std::vector<uint8_t>& png) { clipboard::SetPng(png); }

void GtkUI::DoEvents() {
  if (module_) module_->DoEvents();
}

void GtkUI::SetMousePointer(int pointer) {
  // The pointer is stored even without a module, so Window() can apply it later.
  pointer_ = pointer;
  if (module_) module_->SetMousePointer(pointer);
}

}  // namespace ui
