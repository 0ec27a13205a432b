// A small program for the user-interface tests, and for trying the windows by
// hand: each command runs in a fresh process of its own.
//
//   ui_probe console-run        a box, the status window, a save dialog and
//                               DoEvents through ui::Current(); prints the
//                               answer and whether GTK got mapped
//   ui_probe set-text TEXT      puts TEXT on the clipboard and exits
//   ui_probe set-png FILE       puts the PNG file on the clipboard and exits
//   ui_probe clear              empties the clipboard
//   ui_probe msgbox TEXT STYLE  shows a box, prints the answer
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/ui/ui.h"
#include "vb/error.h"

namespace {

bool GtkMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libgtk-3") != std::string::npos || line.find("quelt_ui_gtk") != std::string::npos) return true;
  return false;
}

int Usage() {
  std::fprintf(stderr, "uso: ui_probe console-run | set-text TEXTO | set-png ARQUIVO | clear | msgbox TEXTO ESTILO\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  try {
    ui::Backend& ui = ui::Current();
    if (cmd == "console-run") {
      int answer = ui::MsgBox("Deseja substituí-lo?", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
      ui.ShowStatus(ui::StatusWindow{});
      ui.SetMousePointer(ui::vbHourglass);
      ui::DoEvents();
      auto chosen = ui.ShowSave({"Salvar", "/tmp", "X.pdf", "Arquivo PDF (*.pdf)|*.pdf", "pdf"});
      ui.HideStatus();
      std::printf("backend=%s answer=%d saved=%s gtk=%s\n", ui.Name().c_str(), answer,
                  chosen ? chosen->c_str() : "-", GtkMapped() ? "mapped" : "absent");
      return 0;
    }
    if (cmd == "set-text" && argc == 3) {
      ui.ClipboardSetText(argv[2]);
      return 0;
    }
    if (cmd == "set-png" && argc == 3) {
      std::ifstream in(argv[2], std::ios::binary);
      std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ui.ClipboardSetImagePng(png);
      return 0;
    }
    if (cmd == "clear") {
      ui.ClipboardClear();
      return 0;
    }
    if (cmd == "msgbox" && argc == 4) {
      std::printf("%d\n", ui::MsgBox(argv[2], std::atoi(argv[3])));
      return 0;
    }
  } catch (const vb::Error& e) {
    std::fprintf(stderr, "erro %ld: %s\n", e.Number(), e.Description().c_str());
    return 1;
  }
  return Usage();
}
