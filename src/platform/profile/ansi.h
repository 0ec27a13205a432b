// Windows-1252, the ANSI code page the settings files are kept in. Inside the
// program every text is UTF-8; the profile functions convert at the file's edge.
#pragma once

#include <string>
#include <string_view>

namespace profile {

// UTF-8 to Windows-1252. A character the code page cannot hold becomes "?",
// as the platform's own conversion does with its default character; a byte
// that is not valid UTF-8 is taken as the Windows-1252 byte it is, so text that
// was already ANSI passes through unchanged.
std::string Utf8ToAnsi(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same value, so
// that any file reads and writes back byte for byte.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace profile
