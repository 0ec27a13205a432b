// String functions of the runtime over UTF-8 text.
//
// Positions and lengths count characters (code points), as the runtime
// counts the UTF-16 units of Latin text: Len("ção") is 3, Mid("ação", 2, 2)
// is "çã". Positions are 1-based. A byte that is not valid UTF-8 counts as
// one character and is kept as it is.
//
// "Binary" comparison compares code points; "Text" comparison ignores case,
// accented capitals included ("ÇÃO" equals "ção").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

enum CompareMethod : int { vbBinaryCompare = 0, vbTextCompare = 1 };

// Len: the number of characters.
int64_t Len(std::string_view s);

// Left / Right: the first / last n characters (all of them when n is larger).
// Raise 5 when n < 0.
std::string Left(std::string_view s, int64_t n);
std::string Right(std::string_view s, int64_t n);

// Mid(s, start[, length]): from the character at `start` (1-based) to the end
// or for `length` characters. "" when start is past the end. Raise 5 when
// start < 1 or length < 0.
std::string Mid(std::string_view s, int64_t start);
std::string Mid(std::string_view s, int64_t start, int64_t length);

// InStr([start,] s, sought[, compare]): the 1-based position of the first
// occurrence of `sought` at or after `start`, 0 when absent or when start is
// past the end of s; an empty `sought` gives start. Raise 5 when start < 1.
int64_t InStr(std::string_view s, std::string_view sought, CompareMethod compare = vbBinaryCompare);
int64_t InStr(int64_t start, std::string_view s, std::string_view sought,
              CompareMethod compare = vbBinaryCompare);

// InStrRev(s, sought[, start[, compare]]): the position of the last occurrence
// that ends at or before `start` (-1: the end of s). An empty `sought` gives
// start (Len(s) for -1). 0 when absent. Raise 5 when start is 0 or below -1.
int64_t InStrRev(std::string_view s, std::string_view sought, int64_t start = -1,
                 CompareMethod compare = vbBinaryCompare);

// UCase / LCase: ASCII and the Latin letters with accents ("ção" <-> "ÇÃO").
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);

// Trim / LTrim / RTrim: remove blanks (the space character only, as the
// runtime does; tabs and line breaks stay).
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Space(n) and String(n, character): n blanks, or n times the first character
// of `character` (String(3, "ab") is "aaa"). String(n, code) takes a
// character code as Chr does. Raise 5 when n < 0 or `character` is empty.
std::string Space(int64_t n);
std::string String(int64_t n, std::string_view character);
std::string String(int64_t n, int code);

// Replace(s, find, with[, start[, count[, compare]]]): the text from `start`
// on (the part before start is dropped, as the runtime does) with up to
// `count` occurrences (-1: all) of `find` replaced. An empty `find` leaves the
// text as it is. Raise 5 when start < 1 or count < -1.
std::string Replace(std::string_view s, std::string_view find, std::string_view with, int64_t start = 1,
                    int64_t count = -1, CompareMethod compare = vbBinaryCompare);

// Split(s[, delimiter[, limit[, compare]]]): the pieces between delimiters;
// an empty text gives no pieces; an empty delimiter gives the whole text as
// one piece; `limit` (> 0) caps the number of pieces, the last holding the
// rest. Raise 5 when limit is 0 or below -1.
std::vector<std::string> Split(std::string_view s, std::string_view delimiter = " ", int64_t limit = -1,
                               CompareMethod compare = vbBinaryCompare);
std::string Join(const std::vector<std::string>& pieces, std::string_view delimiter = " ");

// StrComp: -1, 0 or 1 as a sorts before, equal to or after b.
int StrComp(std::string_view a, std::string_view b, CompareMethod compare = vbBinaryCompare);

// Asc: the Windows-1252 code of the first character ("ç" is 231, "€" 128; a
// character outside that code page gives 63, "?"). AscW: its Unicode code
// point. Raise 5 on an empty text.
int Asc(std::string_view s);
int AscW(std::string_view s);

// Chr: the character of a Windows-1252 code (0..255); ChrW: of a Unicode code
// point (0..65535, negative values count from 65536 as the runtime's
// Integer does). Raise 5 out of range.
std::string Chr(int code);
std::string ChrW(int code);

// StrReverse: the characters in reverse order.
std::string StrReverse(std::string_view s);

// Str: a number as text with "." as the decimal sign and a leading blank for
// a positive number (Str(1.5) is " 1.5", Str(-2) is "-2").
std::string Str(double value);

// Windows-1252 ("ANSI") at the boundary with files and printers.
// ToAnsi: each character becomes its byte; a character the code page lacks
// becomes "?". FromAnsi: each byte becomes its character (the five unused
// codes 0x81, 0x8D, 0x8F, 0x90, 0x9D map to the control characters of the
// same number, as Windows does). Never raise.
std::string ToAnsi(std::string_view utf8);
std::string FromAnsi(std::string_view ansi);

// UTF-8 helpers shared with Format and the text measurers.
// Decodes the character at s[*pos] and advances *pos past it. An invalid
// byte decodes as itself (0x80..0xFF) and advances one byte.
char32_t NextCodePoint(std::string_view s, size_t* pos);
void AppendUtf8(std::string& out, char32_t cp);
// The byte offset of the character with 0-based index `index` (s.size() when
// past the end).
size_t ByteOffsetOfChar(std::string_view s, int64_t index);

}  // namespace vb
