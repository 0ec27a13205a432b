// The user interface the program needs: message boxes, the status window, the
// save dialog, the clipboard, DoEvents and the mouse pointer, behind one
// interface with three implementations:
//   - GTK 3, when a display is available (loaded on demand from a module, so a
//     console run never loads GTK);
//   - the console: boxes go to standard error with icon, title and text, and a
//     question takes its default button and says so;
//   - scripted, for tests: records every box and answers from a queue.
// QUELT_UI=gtk|console|scripted forces one; otherwise GTK when DISPLAY or
// WAYLAND_DISPLAY is set and the module is found (gtk_ui.h: it loads with the
// first window, and the console takes over if it cannot), else the console.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// MsgBox buttons, icons and default button (added together), as the platform numbers them.
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton1 = 0,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};

// MsgBox answers.
enum MsgBoxResult : int {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7,
};

// The answer a box gives when nobody can choose: its default button.
int DefaultAnswer(int buttons);

// Mouse pointer shapes used by the program.
enum MousePointer : int { vbDefault = 0, vbHourglass = 11 };

// The status window: white, 8175 x 1410 twips, centred, one label and two pictures.
struct StatusWindow {
  std::string caption = "Imprimindo comprovante de orçamento ...";
};

// A save dialog request (the common dialog's ShowSave).
struct SaveDialogRequest {
  std::string title;
  std::string initialDir;
  std::string fileName;     // proposed name
  std::string filter;       // "PDF (*.pdf)|*.pdf"
  std::string defaultExt;   // "pdf"
};

/// Abstract so that tests can script it. Implementations: ConsoleUI, GtkUI (a
/// module loaded on demand) and ScriptedUI.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string Name() const = 0;

  // Shows a box and returns one of MsgBoxResult.
  virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;

  // Status window: shown, caption changed, brought to front and repainted, hidden.
  virtual void ShowStatus(const StatusWindow& w) = 0;
  virtual void HideStatus() = 0;

  // Returns the chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> ShowSave(const SaveDialogRequest& r) = 0;

  // Clipboard. Put* raise vb::Error when no clipboard can be reached; the content
  // outlives the process.
  virtual void ClipboardClear() = 0;
  virtual void ClipboardSetText(const std::string& text) = 0;
  virtual void ClipboardSetImagePng(const std::vector<uint8_t>& png) = 0;

  // Let pending window messages through.
  virtual void DoEvents() = 0;
  virtual void SetMousePointer(int pointer) = 0;
};

// The current implementation, chosen at first use (see above).
Backend& Current();
// Replaces the current implementation (tests); returns the previous one. An
// empty pointer makes the next Current() choose again.
std::unique_ptr<Backend> SetBackend(std::unique_ptr<Backend> backend);

// The program's title, used as the title of every box.
const std::string& AppTitle();

// Conveniences over Current().
int MsgBox(const std::string& prompt, int buttons = vbOKOnly, const std::string& title = {});
void DoEvents();

// For tests: records every box and answers from a queue (the default button
// when the queue is empty). Clipboard and status calls are recorded too.
class ScriptedUI : public Backend {
 public:
  struct Box {
    std::string prompt;
    int buttons;
    std::string title;
    int answer;
  };

  std::string Name() const override { return "scripted"; }
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  void ShowStatus(const StatusWindow& w) override;
  void HideStatus() override { statusVisible = false; }
  std::optional<std::string> ShowSave(const SaveDialogRequest& r) override;
  void ClipboardClear() override;
  void ClipboardSetText(const std::string& text) override;
  void ClipboardSetImagePng(const std::vector<uint8_t>& png) override;
  void DoEvents() override { ++doEventsCalls; }
  void SetMousePointer(int pointer) override { mousePointer = pointer; }

  // Script.
  std::deque<int> answers;                          // MsgBox answers, in order
  std::deque<std::optional<std::string>> saveAnswers;  // ShowSave answers (nullopt = cancel)

  // Record.
  std::vector<Box> boxes;
  std::vector<SaveDialogRequest> saveRequests;
  std::vector<std::string> statusCaptions;
  bool statusVisible = false;
  std::string clipboardText;
  std::vector<uint8_t> clipboardPng;
  int clipboardClears = 0;
  long doEventsCalls = 0;
  int mousePointer = vbDefault;
};

// Installs a fresh ScriptedUI for the life of the guard and restores the
// previous implementation afterwards.
class ScopedScriptedUI {
 public:
  ScopedScriptedUI();
  ~ScopedScriptedUI();
  ScriptedUI& operator*() { return *ui_; }
  ScriptedUI* operator->() { return ui_; }

 private:
  ScriptedUI* ui_;
  std::unique_ptr<Backend> previous_;
};

}  // namespace ui
