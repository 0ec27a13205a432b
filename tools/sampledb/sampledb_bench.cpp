// How long the sample database takes to make: the demo and the benchmarks make
// one before they start, so the big document must not dominate their time.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sampledb.h"

namespace {

void BM_BuildSampleDatabase(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "sampledb-bench-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::filesystem::path dir = buf.data();
  sampledb::Options options;
  options.out = (dir / "QUELT.MDB").string();
  options.items = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(sampledb::Build(options));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuildSampleDatabase)->Arg(sampledb::kDefaultItems)->Arg(1000)->Arg(sampledb::kMaxItems)
    ->Unit(benchmark::kMillisecond);

}  // namespace
