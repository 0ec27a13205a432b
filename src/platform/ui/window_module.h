// The contract between the core user-interface library and a window module (the
// GTK one): the module is a shared library loaded with dlopen only when a window
// is first needed, so that a run without windows never maps the toolkit. It
// exports one C function, kWindowModuleFactoryName, of type WindowModuleFactory.
//
// Both sides are built from this header by the same compiler in the same build;
// kWindowModuleAbi changes whenever this header does, and the factory refuses a
// caller of another version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

namespace ui {

inline constexpr int kWindowModuleAbi = 1;
inline constexpr const char* kWindowModuleFactoryName = "quelt_ui_gtk_create";

// What the last dialog looked like (tests).
struct DialogRecord {
  std::string kind;                  // "msgbox" or "save"
  std::string title;
  std::string text;                  // msgbox: the prompt as shown
  int icon = 0;                      // msgbox: vbCritical, vbQuestion, ...
  std::vector<std::string> buttons;  // captions, left to right
  int defaultAnswer = 0;             // msgbox: the answer of the default button
  bool mapped = false;               // it reached the screen
  bool overwriteConfirmation = false;  // save: the toolkit's own replace question
  std::string folder;                // save: folder shown
  std::string name;                  // save: name proposed
  std::vector<std::string> filters;  // save: filter names
};

// The status window as it is on the screen (tests).
struct StatusSnapshot {
  bool visible = false;
  int x = 0, y = 0, width = 0, height = 0;  // pixels, root window coordinates
  std::string caption;
  std::string fontFamily;                   // the family the label is drawn with
  bool busyCursor = false;
  std::vector<uint32_t> pixels;             // 0xRRGGBB, row by row, width x height
};

/// The windowed members of Backend. The core keeps the clipboard (it needs no
/// toolkit) and forwards the rest here.
class WindowModule {
 public:
  virtual ~WindowModule() = default;

  virtual void SetAppTitle(const std::string& title) = 0;
  virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
  virtual void ShowStatus(const StatusWindow& w) = 0;
  virtual void HideStatus() = 0;
  virtual std::optional<std::string> ShowSave(const SaveDialogRequest& r) = 0;
  virtual void DoEvents() = 0;
  virtual void SetMousePointer(int pointer) = 0;

  // Test hooks. The next message box, once on the screen, is answered by
  // clicking the button of `answer`, or with 0 by pressing Enter (its default
  // button). The next save dialog is answered with `path`, or cancelled.
  virtual void AnswerNextDialog(int answer) = 0;
  virtual void AnswerNextSave(std::optional<std::string> path) = 0;
  virtual DialogRecord LastDialog() const = 0;
  virtual StatusSnapshot CurrentStatus() = 0;
};

// Creates the module's implementation, or returns nullptr and writes the reason
// (Portuguese, NUL-terminated) into error when the toolkit cannot start (no
// reachable display) or abi differs. The caller owns the result.
using WindowModuleFactory = WindowModule* (*)(int abi, char* error, unsigned long errorSize);

}  // namespace ui
