// Text is the hot path of a receipt: every value is measured before it is
// drawn. These measure one short string on each target, and the Pango layout
// path the glyph tables replace, for comparison.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include "platform/print/picture_box.h"
#include "platform/print/printer.h"
#include "platform/print/recording_target.h"

namespace print {
namespace {

constexpr const char* kText = "Descrição do produto";  // 20 characters
constexpr const char* kShort = "1.234,56";

void BM_TextWidth(benchmark::State& state) {
  RecordingTarget t;
  t.SetFontName("Arial");
  t.SetFontSize(8);
  t.TextWidth(kText);
  for (auto _ : state) benchmark::DoNotOptimize(t.TextWidth(kText));
}
BENCHMARK(BM_TextWidth);

// The same width through a Pango layout, as measured before the glyph tables.
void BM_TextWidthPangoLayout(benchmark::State& state) {
  const FontFace* f = FontFace::Get("Arial", 8, false, false);
  for (auto _ : state) benchmark::DoNotOptimize(f->PangoTextWidth(kText));
}
BENCHMARK(BM_TextWidthPangoLayout);

// Fonts change between columns: measuring after a font switch.
void BM_TextWidthAfterFontChange(benchmark::State& state) {
  RecordingTarget t;
  bool bold = false;
  for (auto _ : state) {
    bold = !bold;
    t.SetFontBold(bold);
    benchmark::DoNotOptimize(t.TextWidth(kText));
  }
}
BENCHMARK(BM_TextWidthAfterFontChange);

void BM_PrintPictureBox(benchmark::State& state) {
  PictureBox box(12000, 16500);
  box.SetAutoRedraw(true);
  box.SetFontName("Arial");
  box.SetFontSize(8);
  for (auto _ : state) {
    if (box.CurrentY() > 16000) box.SetCurrentY(0);
    box.SetCurrentX(9000);
    box.Print(kShort, true);
  }
}
BENCHMARK(BM_PrintPictureBox);

void BM_PrintPdf(benchmark::State& state) {
  Printer p;  // no destination: draws into its PDF file, never sent
  p.SetFontName("Arial");
  p.SetFontSize(8);
  for (auto _ : state) {
    if (p.CurrentY() > p.ScaleHeight() - 300) p.NewPage();
    p.SetCurrentX(9000);
    p.Print(kShort, true);
  }
  p.KillDoc();
}
BENCHMARK(BM_PrintPdf);

// A Pango layout per string on a PDF surface, for comparison.
void BM_PrintPdfPangoLayout(benchmark::State& state) {
  cairo_surface_t* s = cairo_pdf_surface_create(nullptr, 595, 842);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, 0.05, 0.05);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* d = pango_font_description_from_string("Liberation Sans 160px");
  pango_layout_set_font_description(layout, d);
  double y = 0;
  int n = 0;
  for (auto _ : state) {
    if ((y += 180) > 16000) {
      y = 0;
      cairo_show_page(cr);
    }
    pango_layout_set_text(layout, kShort, -1);
    cairo_move_to(cr, 9000, y);
    pango_cairo_show_layout(cr, layout);
    ++n;
  }
  pango_font_description_free(d);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_PrintPdfPangoLayout);

}  // namespace
}  // namespace print
