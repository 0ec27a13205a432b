// The system clipboard, shared by every backend (it needs no toolkit).
//
// X11: putting something starts a small owner process that takes the CLIPBOARD
// selection and serves it (text as UTF8_STRING, STRING, TEXT and
// text/plain;charset=utf-8; a picture as image/png, in INCR chunks when large)
// until another program takes the clipboard; then it exits. So the content
// outlives this process, as with the command-line clipboard tools. The call
// returns once the owner holds the selection.
// Wayland without an X display: the content goes through wl-copy when it is
// installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui::clipboard {

// The number raised when no clipboard can be reached ("can't open clipboard").
inline constexpr long kClipboardUnavailable = 521;

// Replaces the clipboard's content with text (UTF-8). Raises vb::Error 521 with
// a Portuguese description when there is no display, it cannot be reached, or
// another program keeps the selection.
void SetText(const std::string& utf8);

// Replaces the clipboard's content with a PNG picture. Raises vb::Error 5 when
// the bytes are not a PNG, and 521 as SetText.
void SetPng(const std::vector<uint8_t>& png);

// Empties the clipboard. Never raises: without a display there is nothing to empty.
void Clear();

// Process id of the last owner process this process started (0 before any), for tests.
int LastOwnerPid();

// The text as ISO-8859-1 (the X STRING type): characters outside it become "?".
std::string Utf8ToLatin1(const std::string& utf8);

}  // namespace ui::clipboard
