/*
 * Converts text between UTF-8 and Windows-1252. Bytes below 0x80 and from 0xA0 to 0xFF have the
 * code point of their own value, so only 0x80..0x9F go through the kHigh table. ToAnsiByte
 * searches that table in one direction, and AnsiToUtf8 indexes it in the other. Utf8ToAnsi decodes
 * one sequence at a time with DecodeUtf8 and keeps the raw byte whenever decoding fails.
 */
#include "platform/profile/ansi.h"

#include <cstdint>

namespace profile {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

int ToAnsiByte(char32_t cp) {
  // U+00E9 becomes the byte 0xE9 directly; the 32 table entries are searched one by one, and -1
  // means the code page has no byte for cp.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // At most three bytes are written; both callers here pass either a table entry or a single byte
  // value, all below 0x10000.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes
// there are not a valid, shortest-form sequence.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  size_t len;
  char32_t min;
  if (c < 0x80) { cp = c; return 1; }
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut short by the end of the text is rejected.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it fails. UTF-16
  // surrogate values and code points above 0x10FFFF fail too.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Each step writes one byte for one or more bytes read, so the output never grows past the
  // reserved input size.
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    size_t n = DecodeUtf8(utf8, i, cp);
    if (n == 0) {  // not UTF-8: keep the byte as it is
      out += utf8[i++];
      continue;
    }
    int a = ToAnsiByte(cp);
    // "ç" as C3 A7 decodes to U+00E7 and becomes the single byte 0xE7.
    out += a < 0 ? '?' : static_cast<char>(a);
    i += n;
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 8);
  for (char ch : ansi) {
    auto c = static_cast<uint8_t>(ch);
    if (c < 0x80) out += ch;
    else if (c < 0xA0) AppendUtf8(out, kHigh[c - 0x80]);
    else AppendUtf8(out, c);
  }
  return out;
}

}  // namespace profile
