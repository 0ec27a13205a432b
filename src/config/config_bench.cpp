// What loading the settings costs at start-up: the catalogue reads every key
// of a file of a few hundred keys once, so the file must be parsed once and
// every read answered from memory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_ini.h"
#include "platform/profile/profile.h"

namespace {

struct Arquivo {
  std::string root;
  std::vector<std::pair<std::string, std::string>> chaves;

  Arquivo() {
    char tmpl[] = "/tmp/config_bench.XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    root = std::string(tmpl) + "/";
    std::filesystem::create_directories(root + "Temp");
    setenv("QUELT_ROOT", root.c_str(), 1);
    config::SetNomeArquivoINI("QUELT.INI");
    // A file the size of a full installation's: 22 sections, 400 keys.
    std::ofstream out(root + "Temp/QUELT.INI", std::ios::binary);
    out << "; QUELT\r\n";
    for (int s = 0; s < 22; ++s) {
      std::string secao = "Se\xE7\xE3o " + std::to_string(s);
      out << "\r\n[" << secao << "]\r\n";
      for (int k = 0; k < 18; ++k) {
        std::string chave = "Chave_" + std::to_string(k);
        out << chave << "=" << (k % 3 ? "SIM" : "Impressora de teste " + std::to_string(k)) << "\r\n";
        chaves.emplace_back("Seção " + std::to_string(s), chave);
      }
    }
    chaves.resize(350);
  }
  ~Arquivo() { std::filesystem::remove_all(root); }
};

Arquivo& Dados() {
  static Arquivo a;
  return a;
}

void LerTodas(config::configINI& cfg, benchmark::State& state) {
  for (const auto& [s, k] : Dados().chaves)
    benchmark::DoNotOptimize(cfg.GetStringINI(s, k, "NAO", 100, config::NomeArquivoINI()));
}

// 350 reads of a file already parsed, each checking the file on disk.
void BM_350Leituras(benchmark::State& state) {
  Dados();
  config::configINI cfg;
  for (auto _ : state) LerTodas(cfg, state);
}
BENCHMARK(BM_350Leituras)->Unit(benchmark::kMicrosecond);

// 350 reads including the one parse of the file, as the loading makes them
// (one batch): the whole cost at start-up.
void BM_350LeiturasComParse(benchmark::State& state) {
  Dados();
  config::configINI cfg;
  for (auto _ : state) {
    profile::ClearProfileCache();
    profile::ProfileBatch batch;
    LerTodas(cfg, state);
  }
}
BENCHMARK(BM_350LeiturasComParse)->Unit(benchmark::kMicrosecond);

// Creating the program-wide object (folder and catalogue) from a cold cache.
void BM_CriarConfigINI(benchmark::State& state) {
  Dados();
  for (auto _ : state) {
    profile::ClearProfileCache();
    config::configINI cfg;
    benchmark::DoNotOptimize(cfg.ECF_Arredonda);
  }
}
BENCHMARK(BM_CriarConfigINI)->Unit(benchmark::kMicrosecond);

// One write: a temporary file, its sync and the rename.
void BM_WriteString(benchmark::State& state) {
  Dados();
  config::configINI cfg;
  int n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(cfg.WriteString("Seção 3", "Chave_1", std::to_string(n++), "QUELT.INI"));
}
BENCHMARK(BM_WriteString)->Unit(benchmark::kMicrosecond);

}  // namespace
