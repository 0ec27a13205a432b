// The console implementation: for runs without a display (a service, a
// terminal, a test). Nobody can answer, so every box is written to standard
// error and takes its default button, saying which.
#pragma once

#include <cstdio>
#include <string>

#include "platform/ui/ui.h"

namespace ui {

class ConsoleUI : public Backend {
 public:
  // Writes to `out` (standard error unless a test says otherwise); not owned.
  explicit ConsoleUI(std::FILE* out = stderr) : out_(out) {}

  std::string Name() const override { return "console"; }
  // Writes "[Icon] title: text" (further lines of the text indented) and, for a
  // box with a choice, "Resposta automática: <button>". Returns the default button.
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  // One line when the window appears or its caption changes; nothing otherwise.
  void ShowStatus(const StatusWindow& w) override;
  void HideStatus() override { visible_ = false; }
  // Nobody can choose a file here: says so and returns nothing (cancel).
  std::optional<std::string> ShowSave(const SaveDialogRequest& r) override;
  // The system clipboard (see clipboard.h): it works whenever a display exists,
  // even when the boxes go to the console.
  void ClipboardClear() override;
  void ClipboardSetText(const std::string& text) override;
  void ClipboardSetImagePng(const std::vector<uint8_t>& png) override;
  void DoEvents() override {}
  void SetMousePointer(int) override {}

 private:
  void Write(const std::string& s);

  std::FILE* out_;
  bool visible_ = false;
  std::string caption_;
};

}  // namespace ui
