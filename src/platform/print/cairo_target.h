// The rendering that the printer and the picture box share: a drawing target
// whose surface is a Cairo context in twips. Text of plain Latin (and the
// other scripts a font draws without shaping) goes out as glyphs from the
// face's table on a Cairo font kept per face; other text through Pango.
#pragma once

#include <cairo.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/print/draw_target.h"

namespace print {

class CairoTarget : public DrawTarget {
 public:
  ~CairoTarget() override;

 protected:
  CairoTarget() = default;

  // The context to draw on, its user space in twips. The printer starts its
  // document here. Never null.
  virtual cairo_t* Context() = 0;
  // Forget the Cairo fonts made for the current context (when it is replaced);
  // text still waiting is drawn first.
  void ContextChanged();
  // Draws the text waiting in the run (see RenderText). Called before anything
  // else touches the context or reads the surface: other drawing, a new page,
  // a change of transformation, the end of the document, a look at the pixels.
  void FlushText();

  void RenderText(std::string_view text, double x, double y, double width) override;
  void RenderLine(double x1, double y1, double x2, double y2, Color color, LineKind kind) override;
  void RenderCircle(double x, double y, double rx, double ry, Color color, std::optional<double> start,
                    std::optional<double> end, bool radiusToStart, bool radiusToEnd) override;
  void RenderPicture(const Picture& picture, double x, double y, double w, double h, double sx,
                     double sy, double sw, double sh) override;

  static void SetSource(cairo_t* cr, Color c);
  // Added to the coordinates of strokes: on a bitmap a pen at y covers the pixel
  // row from y down, as the platform draws, not the boundary between two rows.
  virtual double StrokeOffset() const { return 0; }

 private:
  // Sets width, dash and caps for the current DrawWidth/DrawStyle; false when
  // the pen is invisible.
  bool ApplyPen(cairo_t* cr);
  cairo_scaled_font_t* ScaledFontFor(cairo_t* cr, const FontFace& face);

  std::unordered_map<const FontFace*, cairo_scaled_font_t*> fonts_;
  const FontFace* lastFace_ = nullptr;
  std::vector<cairo_glyph_t> glyphs_;
  std::vector<cairo_text_cluster_t> clusters_;

  // Consecutive strings of one face and colour go to Cairo as one glyph run: a
  // page of a long receipt holds thousands of short strings, and each call is
  // an operation that the PDF surface records, analyses and writes out on its
  // own. A run stays on one line: its glyphs keep their own positions, but
  // Cairo writes a jump to another line relative to the glyph before, which
  // would land a few millionths of a point away from where the string alone
  // is drawn. Within a line the run draws exactly what the strings would.
  struct TextRun {
    cairo_t* cr = nullptr;
    const FontFace* face = nullptr;
    Color color = 0;
    bool textAware = false;  // the text and its clusters go along (PDF)
    std::string text;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
  } run_;
};

}  // namespace print
