// How long Format and the conversions take per value: a receipt with
// thousands of items formats a handful of values for each.
#include <benchmark/benchmark.h>

#include "vb/format.h"
#include "vb/strings.h"
#include "vb/variant.h"

namespace {

// Eight inputs, matching the % 8 in each loop below; 2.675, 99999.995 and 0.005 are halves whose
// doubles do not hold the half exactly, so the rounding on the decimal value is timed as well.
const double kValues[] = {0.0, 1.5, 2.675, 1234.5, 99999.995, 0.005, 123456789.123, 17.25};

// Cycling through kValues gives each iteration a different value rather than one repeated input.
void BM_FormatStandard(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vb::Format(kValues[i++ % 8], "Standard"));
}
BENCHMARK(BM_FormatStandard);

void BM_FormatTwoDecimals(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vb::Format(kValues[i++ % 8], "0.00"));
}
BENCHMARK(BM_FormatTwoDecimals);

void BM_FormatQuantity(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vb::Format(kValues[i++ % 8], "##0.000"));
}
BENCHMARK(BM_FormatQuantity);

// The text sits in a Variant, so each call reads "1.234,56" under the regional rules before it
// formats the number.
void BM_FormatVariantText(benchmark::State& state) {
  vb::Variant v("1.234,56");
  for (auto _ : state) benchmark::DoNotOptimize(vb::Format(v, "#,###,##0.00"));
}
BENCHMARK(BM_FormatVariantText);

void BM_FormatDate(benchmark::State& state) {
  vb::Date d = vb::Date::FromParts(2026, 12, 31, 14, 5, 9);
  for (auto _ : state) benchmark::DoNotOptimize(vb::Format(vb::Variant(d), "DD/MM/YY"));
}
BENCHMARK(BM_FormatDate);

// Times the regional text-to-number reading alone, for comparison with BM_FormatVariantText.
void BM_CDblText(benchmark::State& state) {
  vb::Variant v("1.234,56");
  for (auto _ : state) benchmark::DoNotOptimize(vb::CDbl(v));
}
BENCHMARK(BM_CDblText);

void BM_CCurDouble(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vb::CCur(kValues[i++ % 8]));
}
BENCHMARK(BM_CCurDouble);

void BM_CLngDouble(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vb::CLng(kValues[i++ % 8]));
}
BENCHMARK(BM_CLngDouble);

// The accented letters make UCase handle more than plain ASCII.
void BM_UCaseAccented(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vb::UCase("Parafuso sextavado ação galvanizada 3/8\""));
}
BENCHMARK(BM_UCaseAccented);

}  // namespace
