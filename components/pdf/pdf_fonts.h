// Fonts of the PDF component, measured in points.
//
// Text is the hot path: a long receipt draws tens of thousands of strings. A
// Face (family, size, bold, italic) is made once and kept for the life of the
// process with its Pango font, metrics, Cairo scaled font and a table of glyph
// index and advance per character (filled from Pango's own shaping, so both
// paths agree). Plain Latin text is measured by summing the table and drawn as
// glyphs; anything that needs shaping (marks, other scripts, characters only a
// fallback font has) goes through a Pango layout. Kerning and ligatures are off
// so that a text's width is the sum of its characters'.
//
// The program's printer does the same in twips; this component is built apart
// from the program, so it carries its own copy of the idea.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelt_pdf {

// The installed family for a Windows font name ("Arial" -> "Liberation Sans").
std::string ResolveFamily(const std::string& windowsName);

class Face {
 public:
  // Never null; kept for the life of the process.
  static const Face* Get(const std::string& name, double sizePoints, bool bold, bool italic);

  double Ascent() const { return ascent_; }
  double Height() const { return ascent_ + descent_; }
  double UnderlinePosition() const { return underlinePos_; }
  double UnderlineThickness() const { return underlineThick_; }
  double StrikethroughPosition() const { return strikePos_; }
  double StrikethroughThickness() const { return strikeThick_; }
  const std::string& ActualFamily() const { return actualFamily_; }

  // Width in points of one line of UTF-8 text.
  double Width(std::string_view utf8) const;

  // The fast path: appends the glyphs from (x, baseline y). False when the
  // text needs Pango (what was appended is then of no use). Each character of
  // this path is one glyph of the font itself, so the document maps glyphs
  // back to text from the font's own table.
  bool Glyphs(std::string_view utf8, double x, double y, std::vector<cairo_glyph_t>& glyphs,
              double* width) const;

  // The slow path: a layout holding the text, valid until the next call.
  PangoLayout* Layout(std::string_view utf8) const;

  cairo_scaled_font_t* ScaledFont() const { return scaledFont_; }

  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

 private:
  Face(const std::string& family, double sizePoints, bool bold, bool italic);

  struct Glyph {
    std::uint32_t index = 0;
    std::int32_t advance = kSlow;  // Pango units (1/1024 point)
    static constexpr std::int32_t kSlow = INT32_MIN;
  };
  const Glyph& Lookup(char32_t c) const;
  void ReadMetrics(PangoFont* font);
  void Learn(const std::u32string& chars) const;
  double PangoWidth(std::string_view utf8) const;

  std::string actualFamily_;
  double ascent_ = 0, descent_ = 0;
  double underlinePos_ = 0, underlineThick_ = 0, strikePos_ = 0, strikeThick_ = 0;
  PangoFontDescription* desc_ = nullptr;
  PangoFont* font_ = nullptr;
  PangoLayout* layout_ = nullptr;
  cairo_scaled_font_t* scaledFont_ = nullptr;
  mutable std::array<Glyph, 256> latin_{};
  mutable std::unordered_map<char32_t, Glyph> others_;
};

}  // namespace quelt_pdf
