// The PDF target's cost: a receipt-like stream of 5,000 items through the
// facade, the proxy and the real component (loaded through the real host), and
// the proxy's own share of it (building each command once).
//
// Runs in a private folder: the host file is copied into a Windows folder of
// its own, the component into <work>/Dlls, and the profile points there too.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "output/class_dll_pdf.h"
#include "output/class_printer.h"
#include "output/destino_pdf_servicos.h"
#include "platform/host/trelmax.h"
#include "platform/ui/ui.h"

namespace {

namespace fs = std::filesystem;

// The private folders, made once for the whole run and removed at its end.
struct Ambiente {
  std::string dir;
  Ambiente() {
    std::string tmpl = (fs::temp_directory_path() / "quelt-pdfbench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir = tmpl;
    fs::create_directories(dir + "/root/Windows");
    fs::create_directories(dir + "/home");
    fs::create_directories(dir + "/work/Dlls");
    fs::create_directories(dir + "/tmp");
    ::setenv("QUELT_ROOT", (dir + "/root/").c_str(), 1);
    ::setenv("QUELT_WINDIR", (dir + "/root/Windows/").c_str(), 1);
    ::setenv("USERPROFILE", (dir + "/home").c_str(), 1);
    ::setenv("HOME", (dir + "/home").c_str(), 1);
    ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    fs::copy_file(std::string(QUELT_BINARY_DIR) + "/Windows/Trelmax.dll", dir + "/root/Windows/Trelmax.dll");
    fs::copy_file(std::string(QUELT_BINARY_DIR) + "/Dlls/QueltPdf.dll", dir + "/work/Dlls/QueltPdf.dll");
    if (::chdir((dir + "/work").c_str()) != 0) std::abort();
    ui::SetBackend(std::make_unique<ui::ScriptedUI>());
    output::InstalarServicosPDF();
  }
  ~Ambiente() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Ambiente& Env() {
  static Ambiente a;
  return a;
}

// One item row as the receipt draws it: code, description, quantity, unit
// price and total (the numbers right-aligned by measuring them first), and a
// separator line every row.
void Linha(output::ClassPrinter& cp, int i, float y) {
  const std::string codigo = std::to_string(100000 + i);
  const std::string descricao = "PARAFUSO SEXTAVADO ZINCADO 3/8 X " + std::to_string(i % 90 + 10);
  const std::string qtd = std::to_string(i % 7 + 1) + ",00";
  const std::string unit = "12,34";
  const std::string total = std::to_string((i % 7 + 1) * 12) + ",34";
  cp.SetCurrentY(y);
  cp.SetCurrentX(0);
  cp.Imprimir(codigo, false);
  cp.SetCurrentX(900);
  cp.Imprimir(descricao, false);
  cp.SetCurrentX(7000 - cp.TextWidth(qtd));
  cp.Imprimir(qtd, false);
  cp.SetCurrentX(8500 - cp.TextWidth(unit));
  cp.Imprimir(unit, false);
  cp.SetCurrentX(10500 - cp.TextWidth(total));
  cp.Imprimir(total, true);
  cp.Linha(0, y + 200, 10500, y + 200);
}

// The whole stream: 5,000 rows, a new page every 70, and the save.
void BM_Recibo5000ItensPeloProxy(benchmark::State& state) {
  Env();
  const int itens = static_cast<int>(state.range(0));
  long comandos = 0;
  for (auto _ : state) {
    output::ClassPrinter cp;
    cp.Inicializar(output::Servicos_PDF().NovaClassDllPDF());
    cp.SetFontName("Arial");
    cp.SetFontSize(8);
    float y = 0;
    for (int i = 0; i < itens; ++i) {
      if (i > 0 && i % 70 == 0) {
        cp.NewPage();
        y = 0;
      }
      Linha(cp, i, y);
      y += 220;
    }
    std::string pasta = Env().dir + "/", nome = "bench.pdf";
    cp.EndDoc(pasta, nome, false);
    comandos = itens * 14L;  // per row: 2 + 2 + 3 x 3 + 1 (Y, X, text; X, text; width, X, text x 3; line)
  }
  state.counters["comandos"] = static_cast<double>(comandos);
  state.counters["por_comando_ns"] =
      benchmark::Counter(static_cast<double>(comandos), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_Recibo5000ItensPeloProxy)->Arg(5000)->Arg(500)->Unit(benchmark::kMillisecond);

// The proxy's share alone: building the drawing commands (four numbers each in
// points with a point) without sending them.
void BM_MontarComandoDrawLine(benchmark::State& state) {
  std::string comando;
  float y = 0;
  for (auto _ : state) {
    comando.assign("DrawLine:");
    output::conversao_pdf::AcrescentarNumeroDesenho(comando, 0);
    comando += ',';
    output::conversao_pdf::AcrescentarNumeroDesenho(comando, y);
    comando += ',';
    output::conversao_pdf::AcrescentarNumeroDesenho(comando, 10500);
    comando += ',';
    output::conversao_pdf::AcrescentarNumeroDesenho(comando, y);
    benchmark::DoNotOptimize(comando.data());
    y += 15;
    if (y > 16000) y = 0;
  }
}
BENCHMARK(BM_MontarComandoDrawLine);

// One round trip of a measuring command through the host and the component.
void BM_TextWidthIdaEVolta(benchmark::State& state) {
  Env();
  output::ClassDllPDF pdf;
  if (!pdf.Inicializado()) {
    state.SkipWithError("componente não carregou");
    return;
  }
  pdf.SetFontName("Arial");
  pdf.SetFontSize(8);
  for (auto _ : state) benchmark::DoNotOptimize(pdf.TextWidth("1.234,56"));
}
BENCHMARK(BM_TextWidthIdaEVolta);

}  // namespace
