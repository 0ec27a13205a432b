// The facade is on the receipt's hot path: every right-aligned value is
// measured, then printed. These time that pair on the picture box through the
// facade, and the same calls straight on the picture box, so that the cost of
// the facade itself shows as the difference.
#include <benchmark/benchmark.h>

#include "output/class_printer.h"
#include "platform/print/picture_box.h"

namespace output {
namespace {

constexpr const char* kValor = "1.234,56";

void Preparar(print::PictureBox& box) {
  box.SetAutoRedraw(true);
  box.SetFontName("Arial");
  box.SetFontSize(8);
}

// Measure, place at the right edge, print with new line.
void BM_FacadeTextWidthAndPrint(benchmark::State& state) {
  print::PictureBox box(12000, 16500);
  Preparar(box);
  ClassPrinter cp;
  cp.Inicializar(box);
  for (auto _ : state) {
    if (cp.CurrentY() > 16000) cp.SetCurrentY(0);
    cp.SetCurrentX(9000 - cp.TextWidth(kValor));
    cp.Imprimir(kValor, true);
  }
}
BENCHMARK(BM_FacadeTextWidthAndPrint);

void BM_PictureBoxTextWidthAndPrint(benchmark::State& state) {
  print::PictureBox box(12000, 16500);
  Preparar(box);
  for (auto _ : state) {
    if (box.CurrentY() > 16000) box.SetCurrentY(0);
    box.SetCurrentX(9000 - box.TextWidth(kValor));
    box.Print(kValor, true);
  }
}
BENCHMARK(BM_PictureBoxTextWidthAndPrint);

void BM_FacadeTextWidth(benchmark::State& state) {
  print::PictureBox box(12000, 16500);
  Preparar(box);
  ClassPrinter cp;
  cp.Inicializar(box);
  for (auto _ : state) benchmark::DoNotOptimize(cp.TextWidth(kValor));
}
BENCHMARK(BM_FacadeTextWidth);

void BM_PictureBoxTextWidth(benchmark::State& state) {
  print::PictureBox box(12000, 16500);
  Preparar(box);
  for (auto _ : state) benchmark::DoNotOptimize(box.TextWidth(kValor));
}
BENCHMARK(BM_PictureBoxTextWidth);

}  // namespace
}  // namespace output
