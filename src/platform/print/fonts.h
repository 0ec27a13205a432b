// Fonts for every drawing target: Windows font names resolved to installed
// families, one measuring context for the whole program, and per font (family,
// size, bold, italic) a FontFace that measures and lays out text in twips.
//
// Text is the hot path of a receipt (tens of thousands of strings measured and
// drawn), so a FontFace is made once and kept for the life of the program: its
// Pango font, its metrics and a table of glyph index and advance per character.
// Plain text (Latin, Greek, Cyrillic and common punctuation the font itself
// covers) is measured by summing that table and drawn from it as glyphs; any
// other text (combining marks, scripts that need shaping, characters that only a
// fallback font has) goes through a Pango layout. Both give the same widths:
// the table is filled from what Pango itself gives for each character.
//
// Kerning and ligatures are off, as in the platform's text output, so that the
// width of a text is the sum of its characters' widths. Metrics are unhinted:
// the same on the printer, the picture box and the recording target.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace print {

// Twips per point and the font-size unit conversions.
inline constexpr double kTwipsPerPoint = 20.0;

// The installed family that stands in for a Windows font name (compared without
// regard to case): "Arial", "Helvetica", "MS Sans Serif", "Segoe UI", "Tahoma",
// "Verdana" -> "Liberation Sans"; "Times New Roman" -> "Liberation Serif";
// "Courier New", "Courier" -> "Liberation Mono". Any other name is handed to
// fontconfig as it is (which picks its nearest family).
std::string ResolveFontFamily(const std::string& windowsName);

// The installed font families, sorted without regard to case (the printer's
// Fonts collection). FontName(i) is "" when i is out of range.
int FontCount();
std::string FontName(int index);

// One font at one size, measured in twips. Made by FontFace::Get and kept for the
// life of the program; callers keep the pointer.
class FontFace {
 public:
  // The face for a Windows font name, a size in points and a style. Never null.
  static const FontFace* Get(const std::string& name, double sizePoints, bool bold, bool italic);

  // The family that actually renders the text (after fontconfig's choice).
  const std::string& ActualFamily() const { return actualFamily_; }
  double SizePoints() const { return sizePoints_; }

  // Cell metrics in twips: ascent above and descent below the baseline; their sum
  // is the line height (TextHeight).
  double Ascent() const { return ascent_; }
  double Descent() const { return descent_; }
  double Height() const { return ascent_ + descent_; }
  // Underline and strikethrough: distance of the line's top above the baseline
  // (negative below) and thickness, in twips.
  double UnderlinePosition() const { return underlinePos_; }
  double UnderlineThickness() const { return underlineThick_; }
  double StrikethroughPosition() const { return strikePos_; }
  double StrikethroughThickness() const { return strikeThick_; }

  // Width of one line of UTF-8 text in twips (no line breaks inside).
  double TextWidth(std::string_view utf8) const;
  // The same through a Pango layout only (the reference for the fast path).
  double PangoTextWidth(std::string_view utf8) const;

  // The fast path: fills glyphs (positioned from x on the baseline y, in twips)
  // and, when clusters is given, one cluster per character for text-aware
  // surfaces (PDF). Returns false, with nothing usable filled, when the text
  // needs Pango. *width receives the text's width in twips.
  bool SimpleGlyphs(std::string_view utf8, double x, double y, std::vector<cairo_glyph_t>& glyphs,
                    std::vector<cairo_text_cluster_t>* clusters, double* width) const;

  // The slow path: a layout of this font holding the text (valid until the next
  // call on this face). The layout's units are twips.
  PangoLayout* Layout(std::string_view utf8) const;

  // The Cairo font behind the fast path (its matrix in twips; owned by the face).
  cairo_scaled_font_t* ScaledFont() const { return scaledFont_; }

  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

 private:
  FontFace(const std::string& family, double sizePoints, bool bold, bool italic);

  struct Glyph {
    std::uint32_t index = 0;
    std::int32_t advance = kSlow;  // Pango units (1/1024 twip); kSlow: needs Pango
    static constexpr std::int32_t kSlow = INT32_MIN;
  };
  // The table entry for a code point; filled on first use above U+00FF.
  const Glyph& Lookup(char32_t c) const;
  // Shapes text with Pango and stores one entry per character that the primary
  // font renders as a single glyph.
  void ReadMetrics(PangoFont* font);
  void Learn(const std::u32string& chars) const;

  std::string actualFamily_;
  double sizePoints_;
  double ascent_ = 0, descent_ = 0;
  double underlinePos_ = 0, underlineThick_ = 0, strikePos_ = 0, strikeThick_ = 0;
  PangoFontDescription* desc_ = nullptr;
  PangoFont* font_ = nullptr;
  PangoAttrList* attrs_ = nullptr;
  PangoLayout* layout_ = nullptr;
  cairo_scaled_font_t* scaledFont_ = nullptr;
  mutable std::array<Glyph, 256> latin_{};
  mutable std::unordered_map<char32_t, Glyph> others_;
};

}  // namespace print
