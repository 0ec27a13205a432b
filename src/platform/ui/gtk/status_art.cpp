/*
 * Draws two pictures with cairo vector calls, each into a new ARGB32 image surface: a printer and
 * a round logo. Both pictures share Slip, which outlines a paper slip with a zigzag lower edge,
 * fills it white and strokes a few printed lines on it. Each public function creates its own
 * context and destroys it before returning, and the caller receives the surface. Shapes are
 * painted in order, so each one covers what came before: the printer's slot rectangle is painted
 * after the slip and crosses it.
 */
#include "status_art.h"

#include <algorithm>
#include <cmath>

namespace ui::art {
namespace {

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starting a new sub-path stops cairo_arc from drawing a line in from a previous current point.
  // Each later arc still joins the one before it with a straight edge.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A slip of paper whose lower edge is torn in a zigzag, with printed lines.
void Slip(cairo_t* cr, double x, double y, double w, double h, int lines) {
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + w, y);
  cairo_line_to(cr, x + w, y + h);
  const int teeth = 6;
  // Walks the bottom edge from right to left in six teeth. With w = 60, the first tooth rises to 5
  // px above the bottom at x + 55, then comes back down at x + 50. The last tooth ends at x, and
  // close_path runs back up to the top-left corner.
  for (int i = teeth; i > 0; --i) {
    double tx = x + w * (i - 0.5) / teeth;
    cairo_line_to(cr, tx, y + h - w / teeth / 2);
    cairo_line_to(cr, x + w * (i - 1) / teeth, y + h);
  }
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The outline is preserved so the same path can take the 1 px grey border after the white fill.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.55, 0.58, 0.62);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_set_line_width(cr, std::max(1.0, h / 18));
  for (int i = 0; i < lines; ++i) {
    // Lines are spaced h / (lines + 2) apart, starting 1.2 spacings down. With h = 56 and 4 lines,
    // the spacing is 9.33, so the lines sit at about 11.2, 20.5, 29.9 and 39.2. Their widths
    // alternate between 75% and 55% of w - 8, starting 4 px in.
    double ly = y + h * (i + 1.2) / (lines + 2);
    double lw = (i % 2 ? 0.55 : 0.75) * (w - 8);
    cairo_move_to(cr, x + 4, ly);
    cairo_line_to(cr, x + 4 + lw, ly);
  }
  // All the lines are stroked together, in one colour.
  cairo_set_source_rgb(cr, 0.45, 0.48, 0.52);
  cairo_stroke(cr);
}

}  // namespace

cairo_surface_t* DrawPrinter(int width, int height) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(s);
  double w = width, h = height;
  // Body: a low rounded box in the lower part, with the paper slot on top.
  double bx = w * 0.18, bw = w * 0.64, by = h * 0.40, bh = h * 0.52;
  RoundedRect(cr, bx, by, bw, bh, h * 0.10);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, by, 0, by + bh);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.36, 0.40, 0.46);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.18, 0.20, 0.24);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // The slip leaving the slot, taller than the body's top.
  Slip(cr, w * 0.34, h * 0.04, w * 0.32, h * 0.56, 4);
  // Slot and front details.
  cairo_set_source_rgb(cr, 0.08, 0.09, 0.11);
  cairo_rectangle(cr, w * 0.30, by + bh * 0.08, w * 0.40, std::max(2.0, bh * 0.08));
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.20, 0.80, 0.35);  // power light
  cairo_arc(cr, bx + bw - h * 0.12, by + bh * 0.62, std::max(1.5, h * 0.05), 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.70, 0.73, 0.78);  // buttons
  // The button offsets and widths come from h rather than w, so the buttons scale with the
  // picture's height.
  for (int i = 0; i < 2; ++i) {
    RoundedRect(cr, bx + h * 0.10 + i * h * 0.22, by + bh * 0.55, h * 0.16, bh * 0.16, 1.5);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  return s;
}

cairo_surface_t* DrawLogo(int size) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  double c = size / 2.0, r = size * 0.48;
  // The gradient's inner circle sits up and left of the disc's centre, which places the light part
  // there. The radius of 0.48 × size leaves a small margin inside the surface.
  cairo_pattern_t* g = cairo_pattern_create_radial(c * 0.7, c * 0.6, r * 0.1, c, c, r);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.25, 0.55, 0.95);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.05, 0.28, 0.62);
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  Slip(cr, size * 0.30, size * 0.18, size * 0.40, size * 0.62, 4);
  // A check mark over the slip's corner: the document is done.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The check mark is never thinner than 2 px.
  cairo_set_line_width(cr, std::max(2.0, size * 0.07));
  cairo_move_to(cr, size * 0.52, size * 0.66);
  cairo_line_to(cr, size * 0.61, size * 0.75);
  cairo_line_to(cr, size * 0.80, size * 0.52);
  cairo_set_source_rgb(cr, 0.15, 0.70, 0.30);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return s;
}

}  // namespace ui::art
