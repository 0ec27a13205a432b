// The main job end to end, as the suite starts it: the sample quote (LINK 1 of
// the sample database) printed on the receipt printer of QUELT.INI through a
// private CUPS scheduler, and saved as a PDF through the PDF component. Both
// files are real PDFs read back with poppler; the texts must stand where the
// layout puts them (twips / 20 = points), and both outputs must agree.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/cupsd_teste.h"
#include "platform/ui/xvfb_server.h"

namespace fs = std::filesystem;
using output::teste::Achar;
using output::teste::CupsdPrivado;
using output::teste::LerPalavras;
using output::teste::Palavra;
using output::teste::Saida;
using output::teste::Sh;

namespace {

class Recibo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(fs::temp_directory_path() / ("quelt-e2e-" + std::to_string(getpid())));
    fs::create_directories(*dir_ + "/root/Temp");
    fs::create_directories(*dir_ + "/root/Windows");
    fs::create_directories(*dir_ + "/Dlls");
    fs::copy_file(QUELT_HOST_FILE, *dir_ + "/root/Windows/Trelmax.dll");
    fs::copy_file(QUELT_PDF_FILE, *dir_ + "/Dlls/QueltPdf.dll");
    std::ofstream(*dir_ + "/root/Temp/QUELT.INI")
        << "[Imprime Bobina]\r\nImpressora1=Recibos\r\nImpressora2=Outra\r\n";
    std::ofstream(*dir_ + "/PERFIL.INI") << "[Empresa]\r\nNome=Casa das Tintas Horizonte Ltda\r\n"
                                            "Endereco=Rua das Palmeiras, 1500\r\nBairro=Centro\r\n"
                                            "Cidade=Campinas\r\nTelefone=(19) 3232-4545\r\nUF=SP\r\n";
    ASSERT_EQ(Sh(std::string("'") + QUELT_SAMPLEDB + "' --out '" + *dir_ + "/QUELT.MDB'").status, 0);
    cups_ = new CupsdPrivado;
    cupsOk_ = cups_->Iniciar({"Recibos", "Outra"});
  }
  static void TearDownTestSuite() {
    cups_->Parar();
    delete cups_;
    fs::remove_all(*dir_);
    delete dir_;
  }

  // Runs the program in the installation folder; returns its exit status.
  int Rodar(const std::string& argumento) {
    const char* tela = std::getenv("DISPLAY");
    std::string cmd = "cd '" + *dir_ + "' && DISPLAY='" + (tela ? tela : "") + "' QUELT_UI=console QUELT_ROOT='" + *dir_ + "/root/' QUELT_WINDIR='" +
                      *dir_ + "/root/Windows/' USERPROFILE='" + *dir_ + "' CUPS_SERVER='" + cups_->Servidor() +
                      "' '" + QUELT_PROGRAM + "' '" + argumento + "' 2>'" + *dir_ + "/stderr.txt'";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // The words of page 1 of the first copy (the upper half of the sheet).
  static std::vector<Palavra> PrimeiraVia(const std::vector<Palavra>& todas) {
    std::vector<Palavra> v;
    for (const auto& p : todas)
      if (p.pagina == 1 && p.yMin < 842 / 2) v.push_back(p);
    return v;
  }

  static void EsperarEm(const std::vector<Palavra>& ps, const std::string& palavra, double xPt, double yPt) {
    const Palavra* p = Achar(ps, palavra);
    ASSERT_NE(p, nullptr) << palavra;
    EXPECT_NEAR(p->xMin, xPt, 1.0) << palavra;
    EXPECT_NEAR(p->yMin, yPt, 3.0) << palavra;  // the top of the glyphs, below the line's top
  }

  // What the sample quote must show, wherever it was produced.
  static void ConferirOrcamento(const std::vector<Palavra>& todas) {
    auto ps = PrimeiraVia(todas);
    EsperarEm(ps, "CASA", 0, 0);                 // company line at the top left, upper case
    ASSERT_NE(Achar(ps, "Página"), nullptr);
    ASSERT_NE(Achar(ps, "Via"), nullptr);
    EXPECT_NEAR(Achar(ps, "Via")->xMax, 11906 / 20.0, 1.5);  // right-aligned on the sheet
    ASSERT_NE(Achar(ps, "001523"), nullptr);     // the title with the six-digit number
    EXPECT_NEAR(Achar(ps, "001523")->xMax, 11906 / 20.0, 1.5);
    ASSERT_NE(Achar(ps, "Orçamento"), nullptr);
    // Item rows on the column grid without tax columns: u = (width - 405) / 18;
    // the code at u + 45, the description at (u + 45) + 3u + 45 + u.
    const double u = std::round((11906 - 405) / 18.0);
    for (const char* codigo : {"1001", "1021", "1015", "1013"}) {
      const Palavra* c = Achar(ps, codigo);
      ASSERT_NE(c, nullptr) << codigo;
      EXPECT_NEAR(c->xMin, (u + 45) / 20.0, 1.0) << codigo;
    }
    EXPECT_NEAR(Achar(ps, "PARAFUSO")->xMin, (5 * u + 90) / 20.0, 1.0);
    EXPECT_NEAR(Achar(ps, "ROLO")->xMin, (5 * u + 90) / 20.0, 1.0);
    // Without tax columns the item totals end at 18u + 180 and the totals'
    // values at 18u + 270: 90 twips further right.
    ASSERT_NE(Achar(ps, "379,20"), nullptr);
    ASSERT_NE(Achar(ps, "114,00"), nullptr);
    EXPECT_NEAR(Achar(ps, "379,20")->xMax - Achar(ps, "114,00")->xMax, 90 / 20.0, 0.5);
    // The second copy on the same sheet.
    bool segunda = false;
    for (const auto& p : todas) segunda |= p.pagina == 1 && p.yMin > 842 / 2 && p.texto == "001523";
    EXPECT_TRUE(segunda);
  }

  static std::string* dir_;
  static CupsdPrivado* cups_;
  static bool cupsOk_;
};

std::string* Recibo::dir_ = nullptr;
CupsdPrivado* Recibo::cups_ = nullptr;
bool Recibo::cupsOk_ = false;

}  // namespace

TEST_F(Recibo, PrintedOnTheFirstReceiptPrinterAndSavedAsPdfAlike) {
  ASSERT_TRUE(cupsOk_) << "the private CUPS scheduler did not start";
  ASSERT_EQ(Rodar(*dir_ + "/QUELT.MDB;1;1;"), 0);
  std::string job = cups_->EsperarTrabalho("Recibos", 1);
  ASSERT_FALSE(job.empty()) << "no job reached the queue Recibos";
  EXPECT_FALSE(fs::exists(cups_->PastaDaFila("Outra") + "/job-1"));
  auto impresso = LerPalavras(job);
  ConferirOrcamento(impresso);

  const std::string pdf = *dir_ + "/Orcamento.pdf";
  ASSERT_EQ(Rodar(*dir_ + "/QUELT.MDB;1;1;0;PDF:" + pdf + ";"), 0);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(Sh("qpdf --check '" + pdf + "' >/dev/null; echo $?").texto, "0\n");
  EXPECT_NE(Sh("pdffonts '" + pdf + "'").texto.find("yes"), std::string::npos);  // fonts embedded
  auto salvo = LerPalavras(pdf);
  ConferirOrcamento(salvo);

  // Printer and PDF: one layout, the same words at the same places.
  ASSERT_EQ(impresso.size(), salvo.size());
  for (size_t i = 0; i < impresso.size(); ++i) {
    EXPECT_EQ(impresso[i].texto, salvo[i].texto);
    EXPECT_NEAR(impresso[i].xMin, salvo[i].xMin, 1.0) << impresso[i].texto;
    EXPECT_NEAR(impresso[i].yMin, salvo[i].yMin, 1.0) << impresso[i].texto;
  }
}

TEST_F(Recibo, SecondPrinterSelectorUsesTheSecondPrinter) {
  ASSERT_TRUE(cupsOk_);
  ASSERT_EQ(Rodar(*dir_ + "/QUELT.MDB;1;2;0;"), 0);
  EXPECT_FALSE(cups_->EsperarTrabalho("Outra", 1).empty());
}

TEST_F(Recibo, MissingDocumentPrintsNothing) {
  ASSERT_TRUE(cupsOk_);
  size_t antes = cups_->Trabalhos();
  EXPECT_EQ(Rodar(*dir_ + "/QUELT.MDB;999;1;"), 1);
  EXPECT_EQ(cups_->Trabalhos(), antes);
  std::ifstream in(*dir_ + "/stderr.txt");
  std::string erro((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(erro.find("O orçamento não foi encontrado!"), std::string::npos) << erro;
}

// The clipboard destination, under a private X server: a receipt that fits one
// picture leaves a PNG on the clipboard; one of several pages leaves the path
// of the PDF written under PDF/ of the working folder. The content is read
// after the program has ended.
TEST_F(Recibo, ClipboardKeepsThePictureOrThePdfPathAfterTheProgramEnds) {
  auto& x = ui::testing::XvfbServer::Shared();
  ASSERT_TRUE(x.ok()) << x.error();
  setenv("DISPLAY", x.display().c_str(), 1);

  ASSERT_EQ(Rodar(*dir_ + "/QUELT.MDB;1;1;0;CLIPBOARD;"), 0);
  Saida alvos = Sh("xclip -o -selection clipboard -t TARGETS");
  EXPECT_NE(alvos.texto.find("image/png"), std::string::npos) << alvos.texto;
  ASSERT_EQ(Sh("xclip -o -selection clipboard -t image/png > '" + *dir_ + "/clip.png'").status, 0);
  std::ifstream png(*dir_ + "/clip.png", std::ios::binary);
  std::string assinatura(8, '\0');
  png.read(assinatura.data(), 8);
  EXPECT_EQ(assinatura, std::string("\x89PNG\r\n\x1a\n", 8));

  // LINK 4: the 80-item order needs several pages.
  ASSERT_EQ(Rodar(*dir_ + "/QUELT.MDB;4;1;0;CLIPBOARD;"), 0);
  Saida texto = Sh("xclip -o -selection clipboard");
  EXPECT_EQ(texto.texto, *dir_ + "/PDF/Orçamento_000419.PDF");
  EXPECT_TRUE(fs::exists(*dir_ + "/PDF/Orçamento_000419.PDF"));
  EXPECT_EQ(Sh("qpdf --check '" + *dir_ + "/PDF/Orçamento_000419.PDF' >/dev/null; echo $?").texto, "0\n");
  unsetenv("DISPLAY");
}
