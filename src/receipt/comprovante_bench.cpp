// The receipt pass on the sample database's big document (LINK 6: items to a
// customer in another state, two salespeople, groupings, colours), laid out
// on the picture box (the clipboard job's first pass) and on the recording
// target standing for the printer. Sizes: 20, 500 and 5,000 items; the same
// document sold inside the company's state shows the layout without the
// interstate tax lookups.
//
//   receipt_bench --benchmark_filter=Comprovante
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "config/config_base.h"
#include "config/config_ini.h"
#include "data/camada_base_dados.h"
#include "output/class_printer.h"
#include "platform/print/recording_target.h"
#include "platform/ui/ui.h"
#include "receipt/comprovante.h"
#include "receipt/dados_documento.h"
#include "receipt/substituicao.h"
#include "support/estado.h"
#include "tools/sampledb/sampledb.h"

namespace {

// One private folder per size: the database and the settings stand-ins.
class Ambiente {
 public:
  explicit Ambiente(int itens) {
    std::string padrao = (std::filesystem::temp_directory_path() / "quelt-receipt-bench-XXXXXX").string();
    if (mkdtemp(padrao.data()) == nullptr) abort();
    raiz_ = padrao;
    std::filesystem::create_directories(raiz_ + "/raiz/Temp");
    setenv("HOME", raiz_.c_str(), 1);
    setenv("USERPROFILE", raiz_.c_str(), 1);
    setenv("QUELT_ROOT", (raiz_ + "/raiz/").c_str(), 1);
    setenv("QUELT_WINDIR", (raiz_ + "/raiz/Windows/").c_str(), 1);
    if (chdir(raiz_.c_str()) != 0) abort();
    sampledb::Options o;
    o.out = raiz_ + "/QUELT.MDB";
    o.items = itens;
    sampledb::Build(o);
    config::SetNomeArquivoINI("QUELT.INI");
    config::ResetConfigINI();
    data::LiberarCamada();
    data::AbrirBancoDoTrabalho(o.out);
    support::LimparEstado();
    support::gLink = sampledb::kBigDocument;
    support::gImpressora = 1;
    support::PerfilEmpresa.Nome = "Casa & Cor Materiais de Construção";
    support::PerfilEmpresa.NumeroSerie = "100-00001";
  }
  ~Ambiente() {
    receipt::DefinirImpressoraSubstituta(nullptr);
    output::LiberarClassPrinter();
    receipt::LimparDadosDocumento();
    config::LiberarConfigBASE();
    data::LiberarCamada();
    std::error_code ec;
    std::filesystem::remove_all(raiz_, ec);
  }

 private:
  std::string raiz_;
};

void Passagem(benchmark::State& state, bool imagem, bool interno = false) {
  ui::ScopedScriptedUI ui;
  Ambiente ambiente(static_cast<int>(state.range(0)));
  if (interno) {
    // A customer of the company's own state: the taxes come from the products'
    // own columns, without the per-item lookups of an interstate sale.
    data::Banco().COMANDO_Executar("UPDATE TABELA_NOTA1 SET CLIENTE = 3 WHERE LINK = 6", true);
  }
  print::RecordingTarget impressora(11906, 16838, true);
  receipt::DefinirImpressoraSubstituta(&impressora);
  for (auto _ : state) {
    impressora.Clear();
    bool bImagem = imagem, bClipBoard = imagem;
    int paginas = 0;
    double topo = 0;
    output::NovaClassPrinter();
    const bool ok = receipt::pImpressaoComprovanteOrcamento(bImagem, bClipBoard, paginas, topo);
    if (!ok && !bImagem) state.SkipWithError(ui->boxes.empty() ? "falhou" : ui->boxes.back().prompt.c_str());
    benchmark::DoNotOptimize(ok);
    state.counters["paginas"] = paginas;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ComprovanteImpressora(benchmark::State& state) { Passagem(state, false); }
void BM_ComprovanteImagem(benchmark::State& state) { Passagem(state, true); }
void BM_ComprovanteImpressoraInterno(benchmark::State& state) { Passagem(state, false, true); }
void BM_ComprovanteImagemInterno(benchmark::State& state) { Passagem(state, true, true); }

BENCHMARK(BM_ComprovanteImpressora)->Arg(20)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComprovanteImagem)->Arg(20)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComprovanteImpressoraInterno)->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComprovanteImagemInterno)->Arg(20)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
