// The GTK implementation as the core sees it: the toolkit lives in a separate
// module (quelt_ui_gtk.so) that is loaded the first time a window is needed, so
// that a run that never shows one (a bad argument, a console run) never pays
// for loading GTK. When the module cannot load or no display answers, the boxes
// go to the console instead, after one line that says why.
//
// The module is looked for, in this order:
//   1. $QUELT_UI_GTK_MODULE (a path to the file; when set, nowhere else);
//   2. beside the running executable;
//   3. in ../lib/ next to the executable's folder;
//   4. in the build tree's lib/ folder (compiled in, for programs run from the build).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/console_ui.h"
#include "platform/ui/ui.h"
#include "platform/ui/window_module.h"

namespace ui {

// The module's file name.
inline constexpr const char* kGtkModuleFileName = "quelt_ui_gtk.so";

// The path of the GTK module by the rule above; nothing when no file is there.
std::optional<std::string> FindGtkModule();

class GtkUI : public Backend {
 public:
  // modulePath: the module's file (normally FindGtkModule()).
  explicit GtkUI(std::string modulePath);
  ~GtkUI() override;

  std::string Name() const override { return "gtk"; }
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  void ShowStatus(const StatusWindow& w) override;
  void HideStatus() override;
  std::optional<std::string> ShowSave(const SaveDialogRequest& r) override;
  void ClipboardClear() override;
  void ClipboardSetText(const std::string& text) override;
  void ClipboardSetImagePng(const std::vector<uint8_t>& png) override;
  // Lets pending window events through; nothing to do before any window exists.
  void DoEvents() override;
  void SetMousePointer(int pointer) override;

  // The loaded module, loading it now if needed; nullptr when it cannot load
  // (LoadError() says why). Tests use its hooks.
  WindowModule* Window();
  bool Loaded() const { return module_ != nullptr; }
  const std::string& LoadError() const { return error_; }

 private:
  WindowModule* WindowOrNull();  // Window() that announces the fallback once
  ConsoleUI& Console();

  std::string path_;
  bool tried_ = false;
  std::unique_ptr<WindowModule> module_;
  std::string error_;
  std::unique_ptr<ConsoleUI> console_;
  int pointer_ = vbDefault;
};

}  // namespace ui
