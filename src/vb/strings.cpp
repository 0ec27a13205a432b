/*
 * Implements the runtime's string functions on UTF-8 text, counting positions in code points
 * rather than bytes. NextCodePoint decodes one character at a time and keeps any byte that is not
 * valid UTF-8 as a one-byte character. ByteOffsetOfChar and CharIndexOfByte convert between
 * character positions and byte offsets for slicing and searching. Text comparison lowers both
 * sides with LowerCp and searches the folded copies. Asc, Chr, ToAnsi and FromAnsi go through the
 * Windows-1252 table, while AscW and ChrW use Unicode values.
 */
#include "vb/strings.h"

#include <charconv>
#include <cstring>

#include "vb/error.h"

namespace vb {

// ---- UTF-8 ----------------------------------------------------------------------

char32_t NextCodePoint(std::string_view s, size_t* pos) {
  // Requires *pos < s.size(), because s[i] is read unchecked.
  size_t i = *pos;
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { *pos = i + 1; return c; }
  // Lead bytes C2–DF start two bytes, E0–EF three, and F0–F4 four. Continuation bytes, C0, C1 and
  // F5–FF get 0.
  int len = (c >= 0xF0 && c < 0xF5) ? 4 : (c >= 0xE0) && c < 0xF0 ? 3 : (c >= 0xC2 && c < 0xE0) ? 2 : 0;
  // An invalid or truncated sequence returns the lead byte itself and advances one byte. Callers
  // recognise this as a code point of 0x80 or more that used a single byte.
  if (len == 0 || i + len > s.size()) { *pos = i + 1; return c; }
  // Masks off the length marker: 0x1F for two bytes, 0x0F for three, 0x07 for four. For C3 A9 this
  // gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  char32_t cp = c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) { *pos = i + 1; return c; }
    cp = (cp << 6) | (d & 0x3F);
  }
  // Overlong forms and surrogates are not characters: keep the lead byte.
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    *pos = i + 1;
    return c;
  }
  *pos = i + len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Appends the original bytes of the character decoded between two offsets
// (keeps invalid bytes as they were instead of re-encoding them).
void AppendRaw(std::string& out, std::string_view s, size_t from, size_t to) { out.append(s.substr(from, to - from)); }

// Covers ASCII, Latin-1 and Latin Extended-A and returns anything else unchanged. Every pair it
// maps has the same UTF-8 byte length, and the same holds for LowerCp.
char32_t UpperCp(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0xB5) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // In these ranges capitals are even and small letters odd (0x101 → 0x100). In the next two
  // ranges it is the reverse (0x13A → 0x139).
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  return c;
}

char32_t LowerCp(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c : c + 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  return c;
}

template <char32_t (*Map)(char32_t)>
std::string MapCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Pure ASCII is mapped byte by byte without decoding.
  if (IsAscii(s)) {
    for (char c : s) out += static_cast<char>(Map(static_cast<unsigned char>(c)));
    return out;
  }
  size_t i = 0;
  while (i < s.size()) {
    size_t from = i;
    char32_t cp = NextCodePoint(s, &i);
    char32_t m = Map(cp);
    // A lone lead byte such as 0xC3 decodes to its own value, so mapping it would re-encode it as
    // a different, valid character. It is therefore copied unchanged.
    bool invalid = cp >= 0x80 && i - from == 1;  // a stray byte: keep it
    if (m == cp || invalid) AppendRaw(out, s, from, i);
    else AppendUtf8(out, m);
  }
  return out;
}

// Counts the characters that start before byteOffset, which turns a byte offset from a search into
// a 0-based character index.
int64_t CharIndexOfByte(std::string_view s, size_t byteOffset) {
  int64_t n = 0;
  size_t i = 0;
  while (i < byteOffset && i < s.size()) {
    NextCodePoint(s, &i);
    ++n;
  }
  return n;
}

// Text comparison folds case; both sides fold to the same lengths in
// characters, so positions found in the folded texts hold in the originals.
std::string Fold(std::string_view s) { return MapCase<LowerCp>(s); }

void CheckStart(int64_t start, const char* fn) {
  if (start < 1) Raise(kInvalidProcedureCall, {}, fn);
}

}  // namespace

size_t ByteOffsetOfChar(std::string_view s, int64_t index) {
  // Returns the byte offset where 0-based character `index` starts, or s.size() when the text is
  // shorter.
  if (index <= 0) return 0;
  if (IsAscii(s)) return index >= static_cast<int64_t>(s.size()) ? s.size() : static_cast<size_t>(index);
  size_t i = 0;
  for (int64_t k = 0; k < index && i < s.size(); ++k) NextCodePoint(s, &i);
  return i;
}

// ---- Length and pieces ----------------------------------------------------------------

int64_t Len(std::string_view s) {
  // Each stray byte counts as one character.
  if (IsAscii(s)) return static_cast<int64_t>(s.size());
  return CharIndexOfByte(s, s.size());
}

std::string Left(std::string_view s, int64_t n) {
  if (n < 0) Raise(kInvalidProcedureCall, {}, "Left");
  // ByteOffsetOfChar clamps, so an n past the end returns the whole text.
  return std::string(s.substr(0, ByteOffsetOfChar(s, n)));
}

std::string Right(std::string_view s, int64_t n) {
  if (n < 0) Raise(kInvalidProcedureCall, {}, "Right");
  int64_t len = Len(s);
  if (n >= len) return std::string(s);
  return std::string(s.substr(ByteOffsetOfChar(s, len - n)));
}

std::string Mid(std::string_view s, int64_t start) {
  CheckStart(start, "Mid");
  // A start past the end gives an empty text.
  return std::string(s.substr(ByteOffsetOfChar(s, start - 1)));
}

std::string Mid(std::string_view s, int64_t start, int64_t length) {
  CheckStart(start, "Mid");
  if (length < 0) Raise(kInvalidProcedureCall, {}, "Mid");
  size_t from = ByteOffsetOfChar(s, start - 1);
  std::string_view rest = s.substr(from);
  return std::string(rest.substr(0, ByteOffsetOfChar(rest, length)));
}

// ---- Searching ------------------------------------------------------------------------

int64_t InStr(std::string_view s, std::string_view sought, CompareMethod compare) {
  return InStr(1, s, sought, compare);
}

int64_t InStr(int64_t start, std::string_view s, std::string_view sought, CompareMethod compare) {
  CheckStart(start, "InStr");
  // A start beyond the end gives 0, even for an empty sought text, which otherwise returns start.
  if (start > Len(s)) return 0;
  if (sought.empty()) return start;
  // The folded copies are declared outside the branch so that the string_views rebound to them
  // stay valid.
  std::string fs, ft;
  if (compare == vbTextCompare) {
    fs = Fold(s);
    ft = Fold(sought);
    s = fs;
    sought = ft;
  }
  size_t from = ByteOffsetOfChar(s, start - 1);
  size_t at = s.find(sought, from);
  if (at == std::string_view::npos) return 0;
  // The offset and index are both taken in the folded text. InStr(1, "Maçã", "ÇÃ", vbTextCompare)
  // finds byte 2 of "maçã", which is index 2, and returns 3.
  return CharIndexOfByte(s, at) + 1;
}

int64_t InStrRev(std::string_view s, std::string_view sought, int64_t start, CompareMethod compare) {
  // -1 means search from the end; 0 and any other negative raise.
  if (start == 0 || start < -1) Raise(kInvalidProcedureCall, {}, "InStrRev");
  int64_t len = Len(s);
  if (start == -1) start = len;
  if (start > len) return 0;
  if (sought.empty()) return start;
  std::string fs, ft;
  if (compare == vbTextCompare) {
    fs = Fold(s);
    ft = Fold(sought);
    s = fs;
    sought = ft;
  }
  std::string_view prefix = s.substr(0, ByteOffsetOfChar(s, start));
  // rfind on the first `start` characters finds the last match lying wholly inside them.
  // InStrRev("abcabc", "bc") returns 5, and with start 4 it returns 2.
  size_t at = prefix.rfind(sought);
  if (at == std::string_view::npos) return 0;
  return CharIndexOfByte(s, at) + 1;
}

// ---- Case, blanks, repetition ---------------------------------------------------------------

std::string UCase(std::string_view s) { return MapCase<UpperCp>(s); }
std::string LCase(std::string_view s) { return MapCase<LowerCp>(s); }

std::string LTrim(std::string_view s) {
  // Only spaces are trimmed; tabs stay.
  size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string Space(int64_t n) {
  if (n < 0) Raise(kInvalidProcedureCall, {}, "Space");
  return std::string(static_cast<size_t>(n), ' ');
}

std::string String(int64_t n, std::string_view character) {
  if (n < 0 || character.empty()) Raise(kInvalidProcedureCall, {}, "String");
  size_t end = 0;
  // Only the first character is repeated, with all its bytes, so String(3, "ab") gives "aaa".
  NextCodePoint(character, &end);
  std::string_view ch = character.substr(0, end);
  std::string out;
  out.reserve(ch.size() * static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) out.append(ch);
  return out;
}

// The code is reduced into 0..255 before Chr, so -1 becomes 255 and 321 becomes 65.
std::string String(int64_t n, int code) { return String(n, Chr(code % 256 < 0 ? code % 256 + 256 : code % 256)); }

std::string StrReverse(std::string_view s) {
  std::vector<std::pair<size_t, size_t>> chars;
  size_t i = 0;
  while (i < s.size()) {
    size_t from = i;
    NextCodePoint(s, &i);
    chars.emplace_back(from, i);
  }
  std::string out;
  out.reserve(s.size());
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) out.append(s.substr(it->first, it->second - it->first));
  return out;
}

// ---- Replace, Split, Join, StrComp ----------------------------------------------------------

std::string Replace(std::string_view s, std::string_view find, std::string_view with, int64_t start, int64_t count,
                    CompareMethod compare) {
  CheckStart(start, "Replace");
  if (count < -1) Raise(kInvalidProcedureCall, {}, "Replace");
  // The result begins at `start`. With start 3, replacing "b" by "x" in "abcabc" gives "caxc".
  std::string_view text = s.substr(ByteOffsetOfChar(s, start - 1));
  if (find.empty() || count == 0) return std::string(text);
  std::string ft, ff;
  std::string_view hay = text, needle = find;
  if (compare == vbTextCompare) {
    ft = Fold(text);
    ff = Fold(find);
    hay = ft;
    needle = ff;
  }
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  int64_t done = 0;
  while (count == -1 || done < count) {
    // Matches are found in the folded text but cut from the original. This works because folding
    // keeps every character's byte length. The position moves past each match, so matches never
    // overlap.
    size_t at = hay.find(needle, pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos));
    out.append(with);
    pos = at + needle.size();
    ++done;
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<std::string> Split(std::string_view s, std::string_view delimiter, int64_t limit, CompareMethod compare) {
  if (limit == 0 || limit < -1) Raise(kInvalidProcedureCall, {}, "Split");
  std::vector<std::string> out;
  // An empty text gives no pieces, not one empty piece.
  if (s.empty()) return out;
  if (delimiter.empty() || limit == 1) {
    out.emplace_back(s);
    return out;
  }
  std::string fs, fd;
  std::string_view hay = s, needle = delimiter;
  if (compare == vbTextCompare) {
    fs = Fold(s);
    fd = Fold(delimiter);
    hay = fs;
    needle = fd;
  }
  size_t pos = 0;
  // At most limit - 1 cuts are made and the last piece holds the rest: "a,b,c" with limit 2 gives
  // "a" and "b,c".
  while (limit == -1 || static_cast<int64_t>(out.size()) < limit - 1) {
    size_t at = hay.find(needle, pos);
    if (at == std::string_view::npos) break;
    // Pieces are cut from the original text at offsets found in the folded one, as in Replace.
    out.emplace_back(s.substr(pos, at - pos));
    pos = at + needle.size();
  }
  out.emplace_back(s.substr(pos));
  return out;
}

std::string Join(const std::vector<std::string>& pieces, std::string_view delimiter) {
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i) out.append(delimiter);
    out.append(pieces[i]);
  }
  return out;
}

int StrComp(std::string_view a, std::string_view b, CompareMethod compare) {
  int r;
  if (compare == vbTextCompare) {
    std::string fa = Fold(a), fb = Fold(b);
    // Folding to lower case makes "ABC" and "abc" equal.
    r = fa.compare(fb);
  } else {
    r = a.compare(b);  // UTF-8 byte order is code point order
  }
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// ---- Character codes and Windows-1252 ------------------------------------------------------

namespace {
// Unicode of the bytes 0x80..0x9F in Windows-1252 (unused codes map to themselves).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 0x80–0x9F use the table; every other byte equals its Unicode code point.
char32_t FromAnsiByte(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b; }

// The reverse of FromAnsiByte: identity for ASCII and 0xA0–0xFF, a table search otherwise, and '?'
// when the code page has no byte for the character.
int ToAnsiCode(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kCp1252High[k] == cp) return 0x80 + k;
  return '?';
}
}  // namespace

int Asc(std::string_view s) {
  if (s.empty()) Raise(kInvalidProcedureCall, {}, "Asc");
  size_t i = 0;
  // Only the first character counts, and one outside the code page gives '?' (63).
  return ToAnsiCode(NextCodePoint(s, &i));
}

int AscW(std::string_view s) {
  if (s.empty()) Raise(kInvalidProcedureCall, {}, "AscW");
  size_t i = 0;
  // Returns the full code point, which exceeds 65535 for a four-byte character.
  return static_cast<int>(NextCodePoint(s, &i));
}

std::string Chr(int code) {
  if (code < 0 || code > 255) Raise(kInvalidProcedureCall, {}, "Chr");
  std::string out;
  AppendUtf8(out, FromAnsiByte(static_cast<unsigned char>(code)));
  return out;
}

std::string ChrW(int code) {
  if (code < -32768 || code > 65535) Raise(kInvalidProcedureCall, {}, "ChrW");
  // Negative codes are taken as 16-bit values, so -1 becomes 65535.
  if (code < 0) code += 65536;
  std::string out;
  AppendUtf8(out, static_cast<char32_t>(code));
  return out;
}

std::string ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    size_t from = i;
    char32_t cp = NextCodePoint(utf8, &i);
    // A stray byte (not UTF-8) is taken as already being in the code page.
    if (cp >= 0x80 && cp <= 0xFF && i - from == 1) out += static_cast<char>(cp);
    else out += static_cast<char>(ToAnsiCode(cp));
  }
  return out;
}

std::string FromAnsi(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (char c : ansi) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) out += c;
    else AppendUtf8(out, FromAnsiByte(b));
  }
  return out;
}

std::string Str(double value) {
  // Non-negative values get a leading space where negatives carry "-". Unlike NumberToText, this
  // always uses '.' and never reads the regional settings.
  std::string out = value >= 0 ? " " : "";
  if (value == 0) return " 0";
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  for (char* p = buf; p < r.ptr; ++p)
    if (*p == 'e') *p = 'E';
  out.append(buf, r.ptr);
  return out;
}

}  // namespace vb
