/*
 * Keeps the process-wide Backend in a function-local static slot that Current() fills on first
 * use, by Choose, from QUELT_UI or the display variables. SetBackend swaps the slot's contents,
 * and ScopedScriptedUI uses it to install a ScriptedUI and later put back the previous backend.
 * ScriptedUI answers boxes from its queue, or with the default button when the queue is empty. It
 * throws logic_error for an answer the box cannot give and records every call.
 */
#include "platform/ui/ui.h"

#include <cstdio>
#include <stdexcept>

#include "platform/sys/sys.h"
#include "platform/ui/console_ui.h"
#include "platform/ui/gtk_ui.h"
#include "platform/ui/msgbox_buttons.h"

namespace ui {
namespace {

// The static is created on first call, so the backend is chosen only when something first asks for
// it.
std::unique_ptr<Backend>& Slot() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

// Only ASCII letters are lowered, so "GTK" and "Gtk" both match.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool Set(const char* name) {
  auto v = sys::GetEnv(name);
  return v && !v->empty();
}

std::unique_ptr<Backend> Choose() {
  std::string forced = Lower(sys::GetEnv("QUELT_UI").value_or(""));
  if (forced == "console") return std::make_unique<ConsoleUI>();
  if (forced == "scripted") return std::make_unique<ScriptedUI>();
  // A forced gtk with no module found still builds a GtkUI with an empty path. Its Window() then
  // reports the module as not found, and its calls fall back to the console.
  if (forced == "gtk") return std::make_unique<GtkUI>(FindGtkModule().value_or(""));
  if (!forced.empty()) {
    std::fprintf(stderr, "%s: QUELT_UI=%s desconhecido (gtk, console ou scripted); escolha automática.\n",
                 AppTitle().c_str(), forced.c_str());
  }
  // GTK is chosen automatically only when a display variable is non-empty and the module file is
  // found as well.
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
    if (auto module = FindGtkModule()) return std::make_unique<GtkUI>(*module);
  }
  return std::make_unique<ConsoleUI>();
}

std::string Describe(int buttons) {
  std::string s;
  auto set = msgbox::Buttons(buttons);
  // Joins the button captions with slashes: vbYesNo gives "Sim/Não".
  for (int i = 0; i < set.count; ++i) s += (i ? "/" : "") + std::string(msgbox::Label(set.answers[i]));
  return s;
}

}  // namespace

int DefaultAnswer(int buttons) { return msgbox::Default(buttons); }

Backend& Current() {
  auto& slot = Slot();
  if (!slot) slot = Choose();
  return *slot;
}

std::unique_ptr<Backend> SetBackend(std::unique_ptr<Backend> backend) {
  // Moving out of the slot leaves it empty before the new backend is stored.
  std::unique_ptr<Backend> previous = std::move(Slot());
  Slot() = std::move(backend);  // empty: chosen again at the next use
  return previous;
}

const std::string& AppTitle() {
  static const std::string title = "ImprimeOrcamento";
  return title;
}

int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  return Current().MsgBox(prompt, buttons, title);
}

void DoEvents() { Current().DoEvents(); }

// ------------------------------------------------------------------ ScriptedUI

int ScriptedUI::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  int answer = msgbox::Default(buttons);
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
    // An answer the box cannot give means the code asked another question than
    // the test expects: stop here rather than go on with an impossible answer.
    if (!msgbox::Offers(buttons, answer)) {
      throw std::logic_error("ScriptedUI: resposta " + std::to_string(answer) +
                             " impossível numa caixa " + Describe(buttons) + ": \"" + prompt + "\"");
    }
  }
  boxes.push_back({prompt, buttons, title.empty() ? AppTitle() : title, answer});
  return answer;
}

void ScriptedUI::ShowStatus(const StatusWindow& w) {
  // A caption is recorded only when it differs from the last one, or when the window is shown
  // again after being hidden. ShowStatus("A") twice records one entry, while hiding and then
  // showing "A" again records a second.
  if (!statusVisible || statusCaptions.empty() || statusCaptions.back() != w.caption)
    statusCaptions.push_back(w.caption);
  statusVisible = true;
}

std::optional<std::string> ScriptedUI::ShowSave(const SaveDialogRequest& r) {
  saveRequests.push_back(r);
  // An empty queue answers as a cancel.
  if (saveAnswers.empty()) return std::nullopt;
  auto a = std::move(saveAnswers.front());
  saveAnswers.pop_front();
  return a;
}

void ScriptedUI::ClipboardClear() {
  ++clipboardClears;
  clipboardText.clear();
  clipboardPng.clear();
}

void ScriptedUI::ClipboardSetText(const std::string& text) {
  // Setting text drops any PNG, and setting a PNG drops any text, so the record holds at most one
  // of the two.
  clipboardPng.clear();
  clipboardText = text;
}

void ScriptedUI::ClipboardSetImagePng(const std::vector<uint8_t>& png) {
  clipboardText.clear();
  clipboardPng = png;
}

ScopedScriptedUI::ScopedScriptedUI() {
  auto fresh = std::make_unique<ScriptedUI>();
  // The raw pointer is taken before ownership moves into the slot. It stays valid only while the
  // slot still owns that ScriptedUI.
  ui_ = fresh.get();
  previous_ = SetBackend(std::move(fresh));
}

// Restoring the previous backend destroys this ScriptedUI, because the returned pointer is
// discarded.
ScopedScriptedUI::~ScopedScriptedUI() { SetBackend(std::move(previous_)); }

}  // namespace ui
