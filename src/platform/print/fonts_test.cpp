#include "platform/print/fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace print {
namespace {

// The receipt is laid out for Arial; its stand-in must be installed and
// resolved, or every width below is meaningless.
TEST(FontsTest, WindowsNamesResolveToInstalledMetricCompatibleFamilies) {
  struct Case {
    const char* windows;
    const char* family;
  } cases[] = {
      {"Arial", "Liberation Sans"},           {"arial", "Liberation Sans"},
      {"Segoe UI", "Liberation Sans"},        {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveFontFamily(c.windows), c.family) << c.windows;
    EXPECT_EQ(FontFace::Get(c.windows, 10, false, false)->ActualFamily(), c.family)
        << c.windows << ": is the package fonts-liberation2 installed?";
  }
  EXPECT_EQ(FontFace::Get("Arial", 10, true, false)->ActualFamily(), "Liberation Sans");
}

// Advance widths of Arial, in 1/1000 em: Liberation Sans has the same.
TEST(FontsTest, LiberationSansMeasuresLikeArial) {
  struct Case {
    const char* text;
    int units;  // sum of the characters' Arial advances, 1/1000 em
  } cases[] = {
      {"a", 556},           {"W", 944},        {" ", 278},
      {"0123456789", 5560}, {"i", 222},        {"M", 833},
      {"Total:", 611 + 556 + 278 + 556 + 222 + 278},
      {"R$ 1.234,56", 722 + 556 + 278 + 556 + 278 + 556 * 3 + 278 + 556 * 2},
  };
  for (double size : {10.0, 12.0}) {
    const FontFace* f = FontFace::Get("Arial", size, false, false);
    ASSERT_EQ(f->ActualFamily(), "Liberation Sans") << "fonts-liberation2 is missing";
    for (const auto& c : cases) {
      double expected = c.units / 1000.0 * size * kTwipsPerPoint;
      // Liberation's 2048-unit em rounds Arial's widths by less than 0.03%.
      EXPECT_NEAR(f->TextWidth(c.text), expected, 0.0005 * expected + 0.05)
          << '"' << c.text << "\" at " << size;
    }
    // Line height: Arial's ascent plus descent, 2288/2048 em.
    EXPECT_NEAR(f->Height(), 2288.0 / 2048 * size * kTwipsPerPoint, 0.01);
  }
}

// The table-sum fast path must give exactly what Pango gives, on every font
// style the receipt uses; texts that need shaping must leave the fast path.
TEST(FontsTest, FastWidthsEqualPangoWidths) {
  struct Case {
    const char* text;
    bool simple;  // drawn from the glyph table
  } cases[] = {
      {"Orçamento", true},
      {"ORÇAMENTO Nº 000123 - SÃO PAULO/SP", true},
      {"R$ 1.234.567,89", true},
      {"Qtde  Descrição do produto   Unit.", true},
      {"àáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ", true},
      {"ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞß", true},
      {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", true},
      {"¡¢£¤¥¦§¨©ª«¬®¯°±²³´µ¶·¸¹º»¼½¾¿", true},
      {"fi fl ffi AV To Wa", true},  // no ligatures, no kerning
      {"“aspas” – travessão — €  …", true},
      {"Ελληνικά Кириллица", true},
      {"e\xCC\x81 combinado", false},  // e + combining acute
      {"مرحبا", false},
      {"漢字", false},
      {"tab\there", false},
      {"", true},
  };
  const FontFace* faces[] = {
      FontFace::Get("Arial", 10, false, false),         FontFace::Get("Arial", 12, true, false),
      FontFace::Get("Arial", 7.5, false, true),         FontFace::Get("Times New Roman", 9, false, false),
      FontFace::Get("Courier New", 8, true, true),
  };
  std::vector<cairo_glyph_t> glyphs;
  for (const FontFace* f : faces) {
    for (const auto& c : cases) {
      EXPECT_EQ(f->TextWidth(c.text), f->PangoTextWidth(c.text))
          << '"' << c.text << "\" in " << f->ActualFamily() << " " << f->SizePoints();
      double w = -1;
      EXPECT_EQ(f->SimpleGlyphs(c.text, 0, 0, glyphs, nullptr, &w), c.simple) << c.text;
      if (c.simple) {
        EXPECT_EQ(w, f->PangoTextWidth(c.text)) << c.text;
      }
    }
  }
}

TEST(FontsTest, InvalidUtf8IsMeasuredNotTrusted) {
  const FontFace* f = FontFace::Get("Arial", 10, false, false);
  std::string bad = "abc\xC3";  // truncated sequence
  std::vector<cairo_glyph_t> glyphs;
  EXPECT_FALSE(f->SimpleGlyphs(bad, 0, 0, glyphs, nullptr, nullptr));
  EXPECT_GT(f->TextWidth(bad), f->TextWidth("abc"));  // the repaired character counts
}

TEST(FontsTest, FontsListsInstalledFamilies) {
  ASSERT_GT(FontCount(), 0);
  bool liberation = false;
  for (int i = 0; i < FontCount(); ++i) liberation |= FontName(i) == "Liberation Sans";
  EXPECT_TRUE(liberation);
  EXPECT_EQ(FontName(-1), "");
  EXPECT_EQ(FontName(FontCount()), "");
}

TEST(FontsTest, FacesAreKeptAndShared) {
  const FontFace* a = FontFace::Get("Arial", 10, false, false);
  EXPECT_EQ(a, FontFace::Get("Arial", 10, false, false));
  EXPECT_EQ(a, FontFace::Get("ARIAL", 10, false, false));
  EXPECT_NE(a, FontFace::Get("Arial", 10, true, false));
  EXPECT_GT(FontFace::Get("Arial", 10, true, false)->TextWidth("Total"), a->TextWidth("Total"));
}

}  // namespace
}  // namespace print
