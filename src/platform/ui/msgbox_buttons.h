// The buttons, icon and default button that a MsgBox style asks for, shared by
// every implementation (the GTK module included, which has no other link to the
// core library), so that all of them agree on what a box offers.
#pragma once

#include "platform/ui/ui.h"

namespace ui::msgbox {

// The buttons of a box, left to right, as the answers they give.
struct ButtonSet {
  int count;
  int answers[3];
};

inline ButtonSet Buttons(int style) {
  switch (style & 7) {
    case vbOKCancel: return {2, {vbOK, vbCancel, 0}};
    case vbAbortRetryIgnore: return {3, {vbAbort, vbRetry, vbIgnore}};
    case vbYesNoCancel: return {3, {vbYes, vbNo, vbCancel}};
    case vbYesNo: return {2, {vbYes, vbNo, 0}};
    case vbRetryCancel: return {2, {vbRetry, vbCancel, 0}};
    default: return {1, {vbOK, 0, 0}};  // vbOKOnly, and the sets this program never asks for
  }
}

// Index of the default button; a default past the last button falls back to the
// first one, as the platform does.
inline int DefaultIndex(int style) {
  int i = (style >> 8) & 3;
  return i < Buttons(style).count ? i : 0;
}

inline int Default(int style) { return Buttons(style).answers[DefaultIndex(style)]; }

// vbCritical, vbQuestion, vbExclamation, vbInformation or 0.
inline int Icon(int style) {
  int icon = style & 0x70;
  return icon <= vbInformation ? icon : 0;
}

// The answer that Escape or closing the window gives: Cancel when the box has one,
// OK for a lone OK button, nothing (0) when the user must choose (Yes/No, Abort/Retry/Ignore).
inline int EscapeAnswer(int style) {
  ButtonSet b = Buttons(style);
  for (int i = 0; i < b.count; ++i)
    if (b.answers[i] == vbCancel) return vbCancel;
  return b.count == 1 ? vbOK : 0;
}

inline bool Offers(int style, int answer) {
  ButtonSet b = Buttons(style);
  for (int i = 0; i < b.count; ++i)
    if (b.answers[i] == answer) return true;
  return false;
}

// The button's caption as a Portuguese system shows it.
inline const char* Label(int answer) {
  switch (answer) {
    case vbOK: return "OK";
    case vbCancel: return "Cancelar";
    case vbAbort: return "Anular";
    case vbRetry: return "Repetir";
    case vbIgnore: return "Ignorar";
    case vbYes: return "Sim";
    case vbNo: return "Não";
    default: return "?";
  }
}

// The icon said as a word, for the console.
inline const char* IconWord(int style) {
  switch (Icon(style)) {
    case vbCritical: return "Erro";
    case vbQuestion: return "Pergunta";
    case vbExclamation: return "Aviso";
    case vbInformation: return "Informação";
    default: return "Mensagem";
  }
}

}  // namespace ui::msgbox
