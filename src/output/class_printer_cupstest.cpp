// The facade on the real printer object, through a private CUPS scheduler: the
// spooled job is read back with pdftotext -bbox (points = twips / 20).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "output/class_printer.h"
#include "output/cupsd_teste.h"
#include "platform/print/printer.h"

namespace output {
namespace {

using teste::Achar;
using teste::LerPalavras;

class FacadeCupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(cupsd_.Iniciar({"QueltTeste", "Outra"})) << "the private scheduler did not start";
    print::RefreshPrinters();
  }
  static void TearDownTestSuite() { cupsd_.Parar(); }
  void SetUp() override {
    if (!cupsd_.Ativo()) GTEST_SKIP() << "no scheduler";
    ASSERT_TRUE(print::SelectPrinter("QueltTeste"));
  }
  static teste::CupsdPrivado cupsd_;
};

teste::CupsdPrivado FacadeCupsTest::cupsd_;

TEST_F(FacadeCupsTest, AJobDrawnThroughTheFacadeLandsWhereItWasDrawn) {
  ClassPrinter cp;
  print::Printer& printer = print::CurrentPrinter();
  cp.Inicializar(printer);
  EXPECT_TRUE(cp.IsPrinter());
  EXPECT_FALSE(cp.IsPdfPrinter());
  EXPECT_EQ(cp.Nome(), "QueltTeste");
  EXPECT_NEAR(cp.ScaleWidth(), 11905.5, 0.1);  // a raw queue: all of an A4 sheet

  cp.SetFontName("Arial");
  cp.SetFontSize(12);
  cp.SetCurrentX(1440);
  cp.SetCurrentY(1440);
  cp.Imprimir("Orçamento", false);
  // A right-aligned value: measured, then printed so that it ends at 8000.
  const float w = cp.TextWidth("1.234,56");
  cp.SetCurrentX(8000 - w);
  cp.Imprimir("1.234,56", true);
  const float yNext = cp.CurrentY();
  cp.SetFontBold(true);
  cp.Imprimir("Total", true);
  cp.SetDrawWidth(6);
  cp.Arredondado(720, 4000, 6000, 1200);
  cp.SetFontSize(10);
  cp.SetCurrentX(900);
  cp.SetCurrentY(4200);
  cp.Imprimir("Caixa", false);
  cp.NewPage();
  cp.SetCurrentX(2880);
  cp.SetCurrentY(720);
  cp.Imprimir("Segunda", false);
  std::string pasta, nome;
  cp.EndDoc(pasta, nome, true);
  ASSERT_GT(printer.LastJobId(), 0);

  std::string job = cupsd_.EsperarTrabalho("QueltTeste", printer.LastJobId());
  ASSERT_FALSE(job.empty()) << "the job never reached the queue's device";
  auto words = LerPalavras(job);
  const auto* o = Achar(words, "Orçamento");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->pagina, 1);
  EXPECT_NEAR(o->xMin, 72, 0.05);
  EXPECT_NEAR(o->yMin, 72, 1.0);
  const auto* v = Achar(words, "1.234,56");
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v->xMax, 400, 0.1);  // ends at 8000 twips
  EXPECT_NEAR(v->xMax - v->xMin, w / 20, 0.05);
  const auto* t = Achar(words, "Total");
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->xMin, 0, 0.05);  // a new line starts at x 0
  EXPECT_NEAR(t->yMin, yNext / 20, 1.0);
  const auto* c = Achar(words, "Caixa");
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->xMin, 45, 0.05);
  const auto* s = Achar(words, "Segunda");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pagina, 2);
  EXPECT_NEAR(s->xMin, 144, 0.05);
  EXPECT_NEAR(s->yMin, 36, 1.0);

  // The rounded box is on the page: a rendering at 288 dpi (4 pixels a point,
  // 5 twips a pixel) shows its top edge dark and its corner rounded off.
  const std::string root = job + "-p1";
  ASSERT_EQ(teste::Sh("pdftoppm -r 288 -gray -f 1 -l 1 -singlefile '" + job + "' '" + root + "'").status, 0);
  std::ifstream pgm(root + ".pgm", std::ios::binary);
  std::string magic;
  int pw = 0, ph = 0, maxval = 0;
  pgm >> magic >> pw >> ph >> maxval;
  pgm.get();
  ASSERT_EQ(magic, "P5");
  std::vector<unsigned char> px(static_cast<size_t>(pw) * ph);
  pgm.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  auto darkest = [&](int twx, int twy, int r = 2) {  // the darkest pixel within r of a point in twips
    int best = 255;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) best = std::min<int>(best, px[(twy / 5 + dy) * pw + twx / 5 + dx]);
    return best;
  };
  EXPECT_LT(darkest(3720, 4000), 128) << "top edge";
  EXPECT_LT(darkest(720, 4600), 128) << "left edge";
  EXPECT_LT(darkest(6720, 4600), 128) << "right edge";
  EXPECT_LT(darkest(3720, 5200), 128) << "bottom edge";
  EXPECT_GT(darkest(725, 4005, 1), 200) << "the corner itself stays blank";
  EXPECT_GT(darkest(3720, 4600), 200) << "inside stays blank";
}

TEST_F(FacadeCupsTest, KillDocLeavesNoJob) {
  ClassPrinter cp;
  print::Printer& printer = print::CurrentPrinter();
  cp.Inicializar(printer);
  const size_t jobs = cupsd_.Trabalhos();
  const int last = printer.LastJobId();
  cp.Imprimir("descartado", true);
  cp.NewPage();
  cp.Imprimir("também", true);
  cp.KillDoc();
  EXPECT_FALSE(printer.DocumentOpen());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(printer.LastJobId(), last);
  EXPECT_EQ(cupsd_.Trabalhos(), jobs);
}

TEST_F(FacadeCupsTest, NomeIsTheCurrentDeviceNameReadAfresh) {
  ClassPrinter cp;
  cp.Inicializar(print::CurrentPrinter());
  cp.SetNome("outro nome");
  EXPECT_EQ(cp.Nome(), "QueltTeste");
  ASSERT_TRUE(print::SelectPrinter("Outra"));
  EXPECT_EQ(cp.Nome(), "Outra");
  ASSERT_TRUE(print::SelectPrinter("QueltTeste"));
}

}  // namespace
}  // namespace output
