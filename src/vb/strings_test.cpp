// String functions over UTF-8, counted in characters as the runtime counts them.
#include "vb/strings.h"

#include <gtest/gtest.h>

#include "vb/error.h"

namespace vb {
namespace {

// Other exception types pass through ErrorOf and fail the test.
template <class F>
long ErrorOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    // Gives back the vb::Error number that f raised; 0 means f raised nothing.
    return e.Number();
  }
  return 0;
}

TEST(Strings, LengthAndPiecesCountCharacters) {
  EXPECT_EQ(3, Len("ção"));
  EXPECT_EQ(0, Len(""));
  EXPECT_EQ(9, Len("Orçamento"));
  // "ç" is two bytes but one character, so Left(…, 3) returns 3 characters, which is 4 bytes.
  EXPECT_EQ("Orç", Left("Orçamento", 3));
  EXPECT_EQ("ento", Right("Orçamento", 4));
  EXPECT_EQ("çam", Mid("Orçamento", 3, 3));
  EXPECT_EQ("çamento", Mid("Orçamento", 3));
  // A start one past the end, or well past it, gives "" rather than an error.
  EXPECT_EQ("", Mid("abc", 4));
  EXPECT_EQ("", Mid("abc", 10, 2));
  EXPECT_EQ("abc", Left("abc", 10));
  EXPECT_EQ("abc", Right("abc", 10));
  EXPECT_EQ("", Left("abc", 0));
  EXPECT_EQ("bc", Mid("abc", 2, 100));
  // A start of 0, or a negative length or count, raises invalid procedure call.
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Mid("abc", 0); }));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Mid("abc", 1, -1); }));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Left("abc", -1); }));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Right("abc", -1); }));
}

TEST(Strings, InvalidBytesCountAsOneCharacterAndSurvive) {
  // 0xE7 followed by 'o' is not valid UTF-8, so it counts as one character; UCase keeps that byte
  // and raises only the ASCII letters around it.
  std::string latin1 = "a\xE7o";  // "aço" written in Windows-1252 by mistake
  EXPECT_EQ(3, Len(latin1));
  EXPECT_EQ("\xE7o", Mid(latin1, 2));
  EXPECT_EQ("A\xE7O", UCase(latin1));
}

TEST(Strings, InStrBinaryAndText) {
  // Each row holds start, text, sought, compare method and the expected position.
  struct { int64_t start; const char* s; const char* t; CompareMethod c; int64_t out; } cases[] = {
      {1, "Pré-venda", "venda", vbBinaryCompare, 5},
      {1, "Pré-venda", "VENDA", vbBinaryCompare, 0},
      {1, "Pré-venda", "VENDA", vbTextCompare, 5},
      {1, "AÇÃO", "ção", vbTextCompare, 2},
      {1, "ação", "ÇÃ", vbTextCompare, 2},
      {3, "abcabc", "abc", vbBinaryCompare, 4},
      {4, "abcabc", "abc", vbBinaryCompare, 4},
      {5, "abcabc", "abc", vbBinaryCompare, 0},
      {2, "abc", "", vbBinaryCompare, 2},
      {4, "abc", "", vbBinaryCompare, 0},
      {1, "", "a", vbBinaryCompare, 0},
      {1, "çaçb", "b", vbBinaryCompare, 4},
  };
  // Streams the failing row's texts into the message.
  for (auto c : cases) EXPECT_EQ(c.out, InStr(c.start, c.s, c.t, c.c)) << c.s << " / " << c.t;
  EXPECT_EQ(2, InStr("abc", "b"));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { InStr(0, "abc", "a"); }));
}

TEST(Strings, InStrRev) {
  // The two "ç" are characters 3 and 7; the last one wins.
  EXPECT_EQ(7, InStrRev("ação ação", "ç"));
  EXPECT_EQ(6, InStrRev("a\\b\\c\\d", "\\"));
  // The backslashes sit at 2, 4 and 6; with start 5 the one at 6 ends too late, so 4 is returned.
  EXPECT_EQ(4, InStrRev("a\\b\\c\\d", "\\", 5));
  EXPECT_EQ(2, InStrRev("a\\b\\c\\d", "\\", 3));
  EXPECT_EQ(0, InStrRev("abc", "x"));
  EXPECT_EQ(3, InStrRev("abC", "c", -1, vbTextCompare));
  // An empty sought with start -1 gives Len("abc") = 3.
  EXPECT_EQ(3, InStrRev("abc", ""));
  // The "c" at position 3 ends after start 2, so the result is 0.
  EXPECT_EQ(0, InStrRev("abc", "c", 2));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { InStrRev("abc", "c", 0); }));
}

TEST(Strings, CaseOfPortugueseLetters) {
  EXPECT_EQ("ÇÃO", UCase("ção"));
  EXPECT_EQ("ção", LCase("ÇÃO"));
  EXPECT_EQ("ÁÉÍÓÚÂÊÔÀÜÕ", UCase("áéíóúâêôàüõ"));
  EXPECT_EQ("áéíóúâêôàüõ", LCase("ÁÉÍÓÚÂÊÔÀÜÕ"));
  EXPECT_EQ("PRÉ-VENDA 12/B", UCase("Pré-venda 12/b"));
  // Ÿ lies outside the accented block of the other capitals, yet still lowers to ÿ.
  EXPECT_EQ("ÿ", LCase("Ÿ"));
  EXPECT_EQ("ß×÷", UCase("ß×÷"));  // no single capital, and signs are not letters
  EXPECT_EQ("€ 1", UCase("€ 1"));
}

TEST(Strings, TrimTakesOnlyBlanks) {
  EXPECT_EQ("a b", Trim("  a b  "));
  EXPECT_EQ("a b  ", LTrim("  a b  "));
  EXPECT_EQ("  a b", RTrim("  a b  "));
  // Only the outer spaces go; the tab and the line feed stay.
  EXPECT_EQ("\ta\n", Trim(" \ta\n "));
  EXPECT_EQ("", Trim("    "));
  EXPECT_EQ("", Trim(""));
}

TEST(Strings, SpaceAndString) {
  EXPECT_EQ("   ", Space(3));
  EXPECT_EQ("", Space(0));
  EXPECT_EQ("---", String(3, "-"));
  // Only the first character, "ç", is repeated.
  EXPECT_EQ("ççç", String(3, "ção"));
  EXPECT_EQ("AA", String(2, 65));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Space(-1); }));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { String(2, ""); }));
}

TEST(Strings, Replace) {
  EXPECT_EQ("1.5", Replace("1,5", ",", "."));
  EXPECT_EQ("xbxb", Replace("abab", "a", "x"));
  EXPECT_EQ("xbab", Replace("abab", "a", "x", 1, 1));
  // Start 2 drops the leading "a" before any replacing.
  EXPECT_EQ("bxb", Replace("abab", "a", "x", 2));  // the part before start is dropped
  EXPECT_EQ("x-x", Replace("Ção-ção", "ÇÃO", "x", 1, -1, vbTextCompare));
  EXPECT_EQ("abc", Replace("abc", "", "x"));
  EXPECT_EQ("O''Neil", Replace("O'Neil", "'", "''"));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Replace("abc", "a", "b", 0); }));
}

TEST(Strings, SplitAndJoin) {
  using V = std::vector<std::string>;
  // Adjacent delimiters yield an empty piece between them.
  EXPECT_EQ((V{"a", "b", "", "c"}), Split("a|b||c", "|"));
  EXPECT_EQ((V{}), Split("", "|"));
  EXPECT_EQ((V{"abc"}), Split("abc", ""));
  EXPECT_EQ((V{"a", "b|c"}), Split("a|b|c", "|", 2));
  EXPECT_EQ((V{"a", "b"}), Split("a b"));
  EXPECT_EQ((V{"x", "y"}), Split("xANDy", "and", -1, vbTextCompare));
  // A text that is only a delimiter gives two empty pieces.
  EXPECT_EQ((V{"", ""}), Split(";", ";"));
  EXPECT_EQ("a;b", Join({"a", "b"}, ";"));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Split("a", ",", 0); }));
}

TEST(Strings, StrComp) {
  EXPECT_EQ(0, StrComp("abc", "abc"));
  EXPECT_EQ(-1, StrComp("ABC", "abc"));
  EXPECT_EQ(0, StrComp("ABC", "abc", vbTextCompare));
  EXPECT_EQ(0, StrComp("AÇÃO", "ação", vbTextCompare));
  EXPECT_EQ(1, StrComp("b", "a"));
  EXPECT_EQ(-1, StrComp("", "a"));
}

TEST(Strings, CharacterCodes) {
  EXPECT_EQ(65, Asc("ABC"));
  EXPECT_EQ(231, Asc("ç"));
  EXPECT_EQ(128, Asc("€"));
  // ☺ has no Windows-1252 code, so Asc gives 63.
  EXPECT_EQ(63, Asc("☺"));
  EXPECT_EQ(8364, AscW("€"));
  EXPECT_EQ(231, AscW("ç"));
  EXPECT_EQ("ç", Chr(231));
  EXPECT_EQ("€", Chr(128));
  EXPECT_EQ("\r\n", Chr(13) + Chr(10));
  EXPECT_EQ("€", ChrW(8364));
  // -1 counts from 65536, giving U+FFFF, which is three bytes in UTF-8.
  EXPECT_EQ("\xEF\xBF\xBF", ChrW(-1));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Asc(""); }));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { Chr(256); }));
  EXPECT_EQ(kInvalidProcedureCall, ErrorOf([] { ChrW(70000); }));
}

TEST(Strings, WindowsCodePage) {
  EXPECT_EQ("Or\xE7" "amento", ToAnsi("Orçamento"));
  EXPECT_EQ("\x80 \x93x\x94", ToAnsi("€ “x”"));
  EXPECT_EQ("a?b", ToAnsi("a☺b"));
  EXPECT_EQ("a?b", ToAnsi("a\U0001F600b"));
  EXPECT_EQ("Orçamento", FromAnsi("Or\xE7" "amento"));
  // 0x9F is Ÿ in Windows-1252.
  EXPECT_EQ("€ “x” Ÿ", FromAnsi("\x80 \x93x\x94 \x9F"));
  // Every byte survives a round trip.
  std::string all;
  // Bytes 1 to 255 include the five unused codes, which pass through their control characters and
  // back.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(all, ToAnsi(FromAnsi(all)));
}

TEST(Strings, StrAndReverse) {
  EXPECT_EQ(" 1.5", Str(1.5));
  EXPECT_EQ("-2", Str(-2));
  // Zero also gets the leading blank.
  EXPECT_EQ(" 0", Str(0));
  EXPECT_EQ("oãça", StrReverse("ação"));
}

}  // namespace
}  // namespace vb
