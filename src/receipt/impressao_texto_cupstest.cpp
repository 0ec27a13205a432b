// Choosing the printer by name and printing memo text on it, through a private
// CUPS scheduler; the job is read back with pdftotext -bbox (points = twips / 20).
#include <gtest/gtest.h>

#include "output/class_printer.h"
#include "output/cupsd_teste.h"
#include "platform/print/printer.h"
#include "receipt/impressao_texto.h"

namespace receipt {
namespace {

using output::teste::Achar;

// One private scheduler with the two queues "QueltTeste" and "BobinaDois" serves every test of the
// suite. Each test starts and ends with the program-wide printer released. TearDown makes
// "QueltTeste" current again, so the next test finds it as the default.
class TextoCupsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The queues exist only once the scheduler runs. RefreshPrinters is called after it so that
    // the printer list includes them before any test selects one.
    ASSERT_TRUE(cupsd_.Iniciar({"QueltTeste", "BobinaDois"})) << "the private scheduler did not start";
    print::RefreshPrinters();
  }
  static void TearDownTestSuite() { cupsd_.Parar(); }
  void SetUp() override {
    // When the scheduler is not running, each test is skipped instead of failing for lack of its
    // queues.
    if (!cupsd_.Ativo()) GTEST_SKIP() << "no scheduler";
    output::LiberarClassPrinter();
  }
  void TearDown() override {
    output::LiberarClassPrinter();
    print::SelectPrinter("QueltTeste");
  }
  static output::teste::CupsdPrivado cupsd_;
};

output::teste::CupsdPrivado TextoCupsTest::cupsd_;

TEST_F(TextoCupsTest, OnlyTheExactDeviceNameSelectsAPrinter) {
  ASSERT_EQ(print::CurrentPrinter().DeviceName(), "QueltTeste");  // the default
  // Other letter case, a trailing blank, a prefix and the empty name are all tried. None equals a
  // device name exactly, so the current printer must stay as it was.
  for (const char* nome : {"bobinadois", "BOBINADOIS", "BobinaDois ", "Bobina", ""}) {
    pSelecionaImpressora(nome);
    EXPECT_EQ(print::CurrentPrinter().DeviceName(), "QueltTeste") << '"' << nome << '"';
  }
  pSelecionaImpressora("BobinaDois");
  EXPECT_EQ(print::CurrentPrinter().DeviceName(), "BobinaDois");
  output::GlobalClassPrinter().Inicializar(print::CurrentPrinter());
  EXPECT_EQ(output::GlobalClassPrinter().Nome(), "BobinaDois");
}

TEST_F(TextoCupsTest, CentredAndWrappedTextOnTheChosenPrinter) {
  pSelecionaImpressora("BobinaDois");
  print::Printer& printer = print::CurrentPrinter();
  output::ClassPrinter& cp = output::GlobalClassPrinter();
  cp.Inicializar(printer);
  cp.SetFontName("Arial");
  cp.SetFontSize(10);

  std::string titulo = "AMBIENTES";
  pImprimeCentralizado(titulo, true, 0, 0);
  const float yMemo = cp.CurrentY();
  cp.SetCurrentX(45);
  float x = 45;
  // Wraps before "Boleto": the second line starts at x 0, one line lower.
  const float limite = 45 + cp.TextWidth("Forma de Pagamento: 30/60 ") + 10;
  // xNext is 0, so "Boleto", if wrapped, must start at the page's left edge.
  pImprimeMemo("Forma de Pagamento: 30/60 Boleto", x, 0, limite, true, false);
  const float h = cp.TextHeight("M");
  std::string pasta, nome;
  // EndDoc sends the job to the chosen queue. A positive LastJobId shows that it was queued.
  cp.EndDoc(pasta, nome, true);
  ASSERT_GT(printer.LastJobId(), 0);

  std::string job = cupsd_.EsperarTrabalho("BobinaDois", printer.LastJobId());
  ASSERT_FALSE(job.empty()) << "the job never reached the chosen queue";
  auto words = output::teste::LerPalavras(job);
  const auto* a = Achar(words, "AMBIENTES");
  ASSERT_NE(a, nullptr);
  // pdftotext gives points, which are twips / 20. The page centre, ScaleWidth / 2 twips, is
  // therefore ScaleWidth / 40 points.
  EXPECT_NEAR((a->xMin + a->xMax) / 2, cp.ScaleWidth() / 40, 0.1) << "centred on the page";
  const auto* f = Achar(words, "Forma");
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(f->xMin, 45.0 / 20, 0.05);
  EXPECT_NEAR(f->yMin, yMemo / 20, 1.0);
  const auto* b = Achar(words, "Boleto");
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(b->xMin, 0, 0.05);
  // The wrapped line lies one TextHeight("M") lower, which is h / 20 points.
  EXPECT_NEAR(b->yMin - f->yMin, h / 20, 0.1);
  EXPECT_EQ(Achar(words, "Forma")->pagina, 1);
}

}  // namespace
}  // namespace receipt
