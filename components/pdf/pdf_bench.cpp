// The component's hot path as a long receipt drives it: for every string the
// position is written in regional notation and the text drawn; some texts are
// measured first (right-aligned money). Loaded through the real host, saved at
// the end. Reports the PDF's size per page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/trelmax.h"
#include "vb/variant.h"

namespace fs = std::filesystem;

namespace {

std::string Regional(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  for (char* p = buf; *p; ++p)
    if (*p == '.') *p = ',';
  return buf;
}

void BM_Receipt(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  std::string dir = (fs::temp_directory_path() / ("quelt-pdf-bench-" + std::to_string(::getpid()))).string();
  fs::create_directories(dir + "/Windows");
  setenv("QUELT_WINDIR", (dir + "/Windows/").c_str(), 1);
  fs::copy_file(QUELT_HOST_FILE, dir + "/Windows/Trelmax.dll", fs::copy_options::overwrite_existing);
  int n = 0;
  double bytesPerPage = 0;
  for (auto _ : state) {
    auto& ctl = host::Trelmax::Form().AddControl("Trelmax.HostContainer", "b" + std::to_string(++n));
    host::ComponentObject& pdf = ctl.object();
    pdf.Call("LoadControl", {"PdfPrinter", std::string(QUELT_PDF_FILE)});
    pdf.Executar("FontName:=Arial");
    pdf.Executar("FontSize:=8");
    double y = 40;
    int pages = 1;
    for (int i = 0; i < items; ++i) {
      // 14 strings an item: code, description, colour, size, unit, quantity,
      // prices and taxes, the money ones right-aligned.
      for (int c = 0; c < 14; ++c) {
        std::string text = c == 1 ? "TINTA ACRILICA FOSCA BRANCO NEVE 18L REF " + std::to_string(i)
                                  : (c < 5 ? "UN" : std::to_string(1000 + i * 7 + c) + ",50");
        double x = 20 + c * 40;
        if (c >= 5) x += 38 - vb::CDbl(pdf.Executar("TextWidth:" + text));
        pdf.Executar("CurrentX:=" + Regional(x));
        pdf.Executar("CurrentY:=" + Regional(y));
        pdf.Executar("DrawText:Falso," + text);
      }
      y += 10;
      if (y > 800) {
        pdf.Executar("NewPage:");
        ++pages;
        y = 40;
      }
    }
    pdf.Executar("Salvar:" + dir + "/bench.pdf");
    bytesPerPage = double(fs::file_size(dir + "/bench.pdf")) / pages;
    pdf.Call("UnloadControl");
    host::Trelmax::Form().RemoveControl("b" + std::to_string(n));
  }
  state.counters["strings"] = items * 14.0;
  state.counters["bytes_per_page"] = bytesPerPage;
  fs::remove_all(dir);
}
BENCHMARK(BM_Receipt)->Arg(20)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
