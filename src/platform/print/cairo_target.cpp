/*
 * Turns the drawing target's text, lines, boxes, circles and pictures into Cairo calls on the
 * context the derived class supplies. Text the face can lay out as simple glyphs collects in run_,
 * and FlushText draws it in one call when the context, face, colour, glyph mode or line changes,
 * or before any other drawing; other text goes straight through Pango. Cairo scaled fonts are
 * cached per face in fonts_ until ContextChanged, and lastFace_ records which one is set on the
 * context. Any step that may change the context's font clears lastFace_.
 */
#include "platform/print/cairo_target.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace print {

// The glyphs are dropped before ContextChanged so its FlushText draws nothing on a context that
// may already be gone; the cached fonts are then destroyed.
CairoTarget::~CairoTarget() {
  // The derived target has drawn or dropped its context already.
  run_.glyphs.clear();
  ContextChanged();
}

void CairoTarget::ContextChanged() {
  FlushText();
  // The cache owns each scaled font, which ScaledFontFor creates.
  for (auto& [face, font] : fonts_) cairo_scaled_font_destroy(font);
  fonts_.clear();
  lastFace_ = nullptr;
}

void CairoTarget::SetSource(cairo_t* cr, Color c) {
  Rgb rgb = ToRgb(c);
  cairo_set_source_rgb(cr, rgb.r, rgb.g, rgb.b);
}

// The face's font made for this context's transformation, so that Cairo keeps
// it as it is instead of looking for another one at every string.
cairo_scaled_font_t* CairoTarget::ScaledFontFor(cairo_t* cr, const FontFace& face) {
  // Keyed by the face's address; an entry fits only the transformation in force when it was made,
  // so ContextChanged empties the cache.
  auto it = fonts_.find(&face);
  if (it != fonts_.end()) return it->second;
  cairo_scaled_font_t* base = face.ScaledFont();
  cairo_matrix_t fontMatrix, ctm;
  cairo_scaled_font_get_font_matrix(base, &fontMatrix);
  cairo_get_matrix(cr, &ctm);
  // A scaled font depends only on the linear part of the matrix, so the translation is zeroed.
  ctm.x0 = ctm.y0 = 0;
  // Copies the base font's options so the new font renders with the same settings as the face's
  // own.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_get_font_options(base, options);
  cairo_scaled_font_t* font =
      cairo_scaled_font_create(cairo_scaled_font_get_font_face(base), &fontMatrix, &ctm, options);
  cairo_font_options_destroy(options);
  fonts_.emplace(&face, font);
  return font;
}

void CairoTarget::FlushText() {
  if (run_.glyphs.empty()) return;
  cairo_t* cr = run_.cr;
  // The font is set only when the face differs from the one last set; a null lastFace_ forces a
  // set.
  if (lastFace_ != run_.face) {
    cairo_set_scaled_font(cr, ScaledFontFor(cr, *run_.face));
    lastFace_ = run_.face;
  }
  SetSource(cr, run_.color);
  // On a surface that maps text to glyphs (PDF), the text and its clusters travel with the glyphs;
  // flag 0 means the clusters run forward.
  if (run_.textAware) {
    cairo_show_text_glyphs(cr, run_.text.data(), static_cast<int>(run_.text.size()), run_.glyphs.data(),
                           static_cast<int>(run_.glyphs.size()), run_.clusters.data(),
                           static_cast<int>(run_.clusters.size()), cairo_text_cluster_flags_t(0));
  } else {
    cairo_show_glyphs(cr, run_.glyphs.data(), static_cast<int>(run_.glyphs.size()));
  }
  // Only the contents are cleared; cr, face and colour stay and are compared only while glyphs are
  // waiting.
  run_.text.clear();
  run_.glyphs.clear();
  run_.clusters.clear();
}

void CairoTarget::RenderText(std::string_view text, double x, double y, double width) {
  cairo_t* cr = Context();
  const FontFace& face = Face();
  double baseline = y + face.Ascent();
  // An opaque background is filled as a box the face's height tall from y; the waiting run is
  // drawn first so that earlier text stays under this fill, in call order.
  if (!fontTransparent_) {
    FlushText();
    SetSource(cr, backColor_);
    cairo_rectangle(cr, x, y, width, face.Height());
    cairo_fill(cr);
  }
  bool textAware = cairo_surface_has_show_text_glyphs(cairo_get_target(cr));
  double w = 0;
  if (face.ScaledFont() &&
      face.SimpleGlyphs(text, x, baseline, glyphs_, textAware ? &clusters_ : nullptr, &w)) {
    constexpr size_t kLongestRun = 16384;
    // A string joins the run only when context, face, colour and glyph mode match, the run holds
    // at most 16384 glyphs, and the last waiting glyph sits on the same baseline.
    if (!run_.glyphs.empty() && (run_.cr != cr || run_.face != &face || run_.color != foreColor_ ||
                                 run_.textAware != textAware || run_.glyphs.size() > kLongestRun ||
                                 run_.glyphs.back().y != baseline))
      FlushText();
    run_.cr = cr;
    run_.face = &face;
    run_.color = foreColor_;
    run_.textAware = textAware;
    // glyphs_ and clusters_ are scratch buffers reused by every call, so their contents are copied
    // into the run.
    run_.glyphs.insert(run_.glyphs.end(), glyphs_.begin(), glyphs_.end());
    if (textAware) {
      run_.text.append(text);
      run_.clusters.insert(run_.clusters.end(), clusters_.begin(), clusters_.end());
    }
  } else {
    FlushText();
    SetSource(cr, foreColor_);
    // Pango draws only the first line of the layout, starting at the baseline; new_path then drops
    // the current point it leaves behind.
    PangoLayout* layout = face.Layout(text);
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
    cairo_new_path(cr);
    lastFace_ = nullptr;  // Pango set its own font on the context
  }
  // Underline and strikethrough must lie over the glyphs and need the foreground source, so the
  // run is drawn first; both are measured upward from the baseline across the full width.
  if (font_.Underline || font_.Strikethrough) {
    FlushText();
    SetSource(cr, foreColor_);
  }
  if (font_.Underline) {
    cairo_rectangle(cr, x, baseline - face.UnderlinePosition(), width, face.UnderlineThickness());
    cairo_fill(cr);
  }
  if (font_.Strikethrough) {
    cairo_rectangle(cr, x, baseline - face.StrikethroughPosition(), width,
                    face.StrikethroughThickness());
    cairo_fill(cr);
  }
}

bool CairoTarget::ApplyPen(cairo_t* cr) {
  if (drawStyle_ == vbInvisible) return false;
  double px = TwipsPerPixelX();
  // Width is in pixels times twips per pixel. Example: DrawWidth 2 at 15 twips per pixel gives a
  // 30-twip line.
  cairo_set_line_width(cr, drawWidth_ * px);
  // The platform's cosmetic pen patterns, in device pixels; wide pens are solid.
  static const double kDash[] = {18, 6};
  static const double kDot[] = {3, 3};
  static const double kDashDot[] = {9, 6, 3, 6};
  static const double kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  const double* pattern = nullptr;
  int count = 0;
  // Dash patterns apply only at width 1; a wider pen is solid whatever its style.
  if (drawWidth_ == 1) {
    switch (drawStyle_) {
      case vbDash: pattern = kDash; count = 2; break;
      case vbDot: pattern = kDot; count = 2; break;
      case vbDashDot: pattern = kDashDot; count = 4; break;
      case vbDashDotDot: pattern = kDashDotDot; count = 6; break;
      default: break;
    }
  }
  if (pattern) {
    double scaled[6];
    for (int i = 0; i < count; ++i) scaled[i] = pattern[i] * px;
    cairo_set_dash(cr, scaled, count, 0);
  } else {
    // The context keeps its dash between calls, so a solid pen must clear it explicitly.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  return true;
}

void CairoTarget::RenderLine(double x1, double y1, double x2, double y2, Color color, LineKind kind) {
  cairo_t* cr = Context();
  FlushText();
  // Normalises the corners so that either corner order draws the same rectangle.
  double left = std::min(x1, x2), top = std::min(y1, y2);
  double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  switch (kind) {
    case LineKind::kLine: {
      if (!ApplyPen(cr)) return;
      double o = StrokeOffset();
      // Wide pens get round caps; width 1 gets square caps.
      cairo_set_line_cap(cr, drawWidth_ > 1 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
      cairo_move_to(cr, x1 + o, y1 + o);
      cairo_line_to(cr, x2 + o, y2 + o);
      SetSource(cr, color);
      cairo_stroke(cr);
      break;
    }
    case LineKind::kBox:
    case LineKind::kBoxFilled: {
      bool pen = ApplyPen(cr);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
      // The rectangle shrinks by half the pen on each side so the stroke's outer edge lies on the
      // given box. Example: DrawWidth 4 at 15 twips per pixel gives half = 30, so a 1000×600 box
      // becomes 940×540; sizes never go below 0.
      if (pen && drawStyle_ == vbInsideSolid) {
        // The pen stays inside the box.
        double half = drawWidth_ * TwipsPerPixelX() / 2;
        left += half;
        top += half;
        w = std::max(0.0, w - 2 * half);
        h = std::max(0.0, h - 2 * half);
      }
      cairo_rectangle(cr, left, top, w, h);
      // A filled box takes the line colour; otherwise only a solid FillStyle fills, with
      // FillColor, and other fill styles draw no fill here.
      if (kind == LineKind::kBoxFilled) {
        SetSource(cr, color);
        cairo_fill_preserve(cr);
      } else if (fillStyle_ == vbFSSolid) {
        SetSource(cr, fillColor_);
        cairo_fill_preserve(cr);
      }
      if (pen) {
        double o = StrokeOffset();
        // The fill kept its path, but the outline is rebuilt with the stroke offset applied.
        cairo_new_path(cr);
        cairo_rectangle(cr, left + o, top + o, w, h);
        SetSource(cr, color);
        cairo_stroke(cr);
      } else {
        cairo_new_path(cr);
      }
      break;
    }
  }
}

void CairoTarget::RenderCircle(double x, double y, double rx, double ry, Color color,
                               std::optional<double> start, std::optional<double> end,
                               bool radiusToStart, bool radiusToEnd) {
  // Zero or negative radii draw nothing and leave any waiting text unflushed.
  if (rx <= 0 || ry <= 0) return;
  cairo_t* cr = Context();
  FlushText();
  bool pen = ApplyPen(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  x += StrokeOffset();
  y += StrokeOffset();
  // Angles grow counter-clockwise on the page while Cairo's y axis points down:
  // the page's angle a is Cairo's -a, drawn in the negative direction.
  auto point = [&](double a) { return std::pair{x + rx * std::cos(a), y - ry * std::sin(a)}; };
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  // The ellipse is a unit circle scaled to rx by ry; the matrix is restored before stroking so the
  // line width is not scaled with it.
  if (!start) {
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_set_matrix(cr, &saved);
  } else {
    if (radiusToStart) {
      cairo_move_to(cr, x, y);
      auto [px, py] = point(*start);
      cairo_line_to(cr, px, py);
    }
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    // Page angles are negated and drawn in the negative direction, so the arc runs
    // counter-clockwise on the page from start to end.
    cairo_arc_negative(cr, 0, 0, 1, -*start, -*end);
    cairo_set_matrix(cr, &saved);
    if (radiusToEnd) cairo_line_to(cr, x, y);
    if (radiusToStart && radiusToEnd) cairo_close_path(cr);
  }
  // Only closed shapes (a full ellipse or a pie with both radii) are filled.
  bool closed = !start || (radiusToStart && radiusToEnd);
  if (closed && fillStyle_ == vbFSSolid) {
    SetSource(cr, fillColor_);
    cairo_fill_preserve(cr);
  }
  if (pen) {
    SetSource(cr, color);
    cairo_stroke(cr);
  } else {
    cairo_new_path(cr);
  }
}

void CairoTarget::RenderPicture(const Picture& picture, double x, double y, double w, double h,
                                double sx, double sy, double sw, double sh) {
  cairo_t* cr = Context();
  FlushText();
  cairo_save(cr);
  // Clips to the destination; min and fabs keep the clip right when a negative size mirrors the
  // picture.
  cairo_rectangle(cr, std::min(x, x + w), std::min(y, y + h), std::fabs(w), std::fabs(h));
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  // Twips of the destination per pixel of the source; a negative size mirrors.
  cairo_scale(cr, w / (sw / kTwipsPerScreenPixel), h / (sh / kTwipsPerScreenPixel));
  cairo_set_source_surface(cr, picture.Surface(), -sx / kTwipsPerScreenPixel,
                           -sy / kTwipsPerScreenPixel);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // PAD repeats the edge pixels, so filtering does not fade the picture's borders into
  // transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  lastFace_ = nullptr;  // restore brought back the font of before the save
}

}  // namespace print
