/*
 * Implements the console backend: each message box becomes one block of text written and flushed
 * to the stream given at construction, and is answered with its default button. The status window
 * prints a line only when it appears or its caption changes; visible_ and caption_ track this, and
 * HideStatus resets visible_ so the same caption prints again. The save dialog always cancels, and
 * the clipboard calls pass straight to the clipboard functions.
 */
#include "platform/ui/console_ui.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/msgbox_buttons.h"

namespace ui {
namespace {

// The box's text with its line breaks (CR LF, CR or LF) as continuation lines.
std::string Indented(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break, so "a\r\nb" becomes "a\n    b" and not two continuation lines.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\n    ";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void ConsoleUI::Write(const std::string& s) {
  std::fputs(s.c_str(), out_);
  // Flushed on each write so the line is out before the caller goes on.
  std::fflush(out_);
}

int ConsoleUI::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  int answer = msgbox::Default(buttons);
  std::string line = std::string("[") + msgbox::IconWord(buttons) + "] " +
                     (title.empty() ? AppTitle() : title) + ": " + Indented(prompt) + "\n";
  // A single-button box has no choice to report, so this line is left out.
  if (msgbox::Buttons(buttons).count > 1)
    line += std::string("    Resposta automática: ") + msgbox::Label(answer) + "\n";
  Write(line);
  return answer;
}

void ConsoleUI::ShowStatus(const StatusWindow& w) {
  // A repeat of the shown caption prints nothing.
  if (visible_ && w.caption == caption_) return;
  visible_ = true;
  caption_ = w.caption;
  Write(AppTitle() + ": " + w.caption + "\n");
}

std::optional<std::string> ConsoleUI::ShowSave(const SaveDialogRequest& r) {
  std::string what = r.fileName.empty() ? std::string() : " \"" + r.fileName + "\"";
  Write("[Salvar] " + (r.title.empty() ? AppTitle() : r.title) +
        ": sem tela gráfica para escolher o arquivo" + what + "; gravação cancelada.\n");
  return std::nullopt;
}

void ConsoleUI::ClipboardClear() { clipboard::Clear(); }
void ConsoleUI::ClipboardSetText(const std::string& text) { clipboard::SetText(text); }
void ConsoleUI::ClipboardSetImagePng(const std::vector<uint8_t>& png) { clipboard::SetPng(png); }

}  // namespace ui
