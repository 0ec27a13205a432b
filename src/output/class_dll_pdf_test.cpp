// ClassDllPDF and the PDF target of the facade, against the real host
// (Windows/Trelmax.dll) and the real component (Dlls/QueltPdf.dll) of the build
// tree, copied into a private folder per test. The documents are read back with
// poppler (pdftotext -bbox, pdffonts) and qpdf.
#include "output/class_dll_pdf.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "output/class_printer.h"
#include "output/destino_pdf_servicos.h"
#include "platform/host/trelmax.h"
#include "platform/print/picture.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/estado.h"
#include "support/segredos.h"
#include "support/sistema.h"
#include "vb/error.h"
#include "vb/numeric.h"
#include "vb/regional.h"
#include "vb/variant.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using host::Trelmax;

const std::string kHost = std::string(QUELT_BINARY_DIR) + "/Windows/Trelmax.dll";
const std::string kComponente = std::string(QUELT_BINARY_DIR) + "/Dlls/QueltPdf.dll";

// Runs f and returns the Number of any vb::Error it throws, or 0 when f returns normally. Other
// exception types pass through, so a test compares only VB-style errors as plain numbers.
template <class F>
long ErrorOf(F&& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    return e.Number();
  }
  return 0;
}

// Reads the whole file as bytes. A missing or unreadable file gives an empty string rather than an
// error, because the failed stream simply inserts nothing.
std::string Ler(const std::string& arquivo) {
  std::ifstream in(arquivo, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file with the text, byte for byte. A path that cannot be opened is ignored
// silently, so callers that need the file must check it themselves.
void Escrever(const std::string& arquivo, const std::string& texto) {
  std::ofstream(arquivo, std::ios::binary) << texto;
}

// Output of a command run without a shell (argument vector).
std::string Saida(const std::vector<std::string>& argv, int* status = nullptr) {
  // If the pipe cannot be made, the result is an empty string and *status is left as the caller
  // set it.
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {};
  const pid_t pid = ::fork();
  // In the child, both stdout and stderr are pointed at the pipe, so the returned text mixes the
  // two streams in the order they were written.
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::dup2(pipefd[1], 2);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which the forked child still holds. execvp needs
    // the trailing null and looks the program up on PATH.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  // The parent closes its own write end first. Otherwise read would never see end-of-file, because
  // the pipe would still have a writer.
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  // The child is reaped only after its output is drained. This way a child that fills the pipe
  // buffer cannot block forever before exiting.
  int st = 0;
  ::waitpid(pid, &st, 0);
  // Reports the exit code, or -1 when the child ended by a signal. An exec failure shows up as
  // 127.
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// Box of one word as pdftotext reports it, in points. The tests compare yMin against the layout's
// y, which grows downward.
struct Palavra {
  double xMin, yMin, xMax, yMax;
};

// The words of a PDF with their boxes in points (pdftotext -bbox), by text.
std::multimap<std::string, Palavra> Palavras(const std::string& pdf) {
  // The HTML goes next to the PDF. The exit status is ignored, so a failed run yields an empty map
  // and every later lookup fails.
  const std::string html = pdf + ".html";
  Saida({"pdftotext", "-bbox", pdf, html});
  const std::string texto = Ler(html);
  std::multimap<std::string, Palavra> r;
  // Compiled once for all calls. Groups 1 to 4 are the coordinates and group 5 is the raw text
  // between the tags, used as the key without decoding entities.
  static const std::regex re(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  for (auto it = std::sregex_iterator(texto.begin(), texto.end(), re); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    // A multimap keeps every occurrence of a repeated word, which lets count() report how often a
    // text appears.
    r.emplace(m[5].str(), Palavra{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return r;
}

// Temporary files of the proxy go to a folder of this test program.
class PastaTemporaria : public ::testing::Environment {
 public:
  // Runs once for the whole program. mkdtemp replaces the X's with a unique suffix, and TMPDIR is
  // pointed at that folder so temporary files made during the tests land in it.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quelt-pdfproxy-tmp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    pasta_ = tmpl;
    ::setenv("TMPDIR", pasta_.c_str(), 1);
  }
  // Errors are captured in ec, so a folder that cannot be fully removed does not throw during
  // shutdown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(pasta_, ec);
  }

 private:
  std::string pasta_;
};
// Registered during static initialisation, before main runs the tests. Google Test takes ownership
// of the environment object.
const auto* const kPastaTemporaria = ::testing::AddGlobalTestEnvironment(new PastaTemporaria);

class PdfProxyTest : public ::testing::Test {
 protected:
  // Each test gets a fresh tree. root/Windows holds the host copy, work/Dlls holds the component
  // copy, and work becomes the working directory, so relative folders such as "PDF/" are created
  // inside the test's own tree.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quelt-pdfproxy-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/root/Windows");
    fs::create_directories(dir_ + "/root/Temp");
    fs::create_directories(dir_ + "/home");
    fs::create_directories(dir_ + "/work/Dlls");
    // Set remembers each variable's earlier value so TearDown can put it back.
    Set("QUELT_ROOT", dir_ + "/root/");
    Set("QUELT_WINDIR", dir_ + "/root/Windows/");
    Set("USERPROFILE", dir_ + "/home");
    Set("HOME", dir_ + "/home");
    // copy_file throws if the target exists, which cannot happen here because the folder was just
    // created by mkdtemp.
    fs::copy_file(kHost, dir_ + "/root/Windows/Trelmax.dll");
    fs::copy_file(kComponente, dir_ + "/work/Dlls/QueltPdf.dll");
    cwd_ = fs::current_path().string();
    ASSERT_EQ(::chdir((dir_ + "/work").c_str()), 0);
    work_ = fs::current_path().string();
    // The cached system path is cleared and the host unloaded, so this test loads the host from
    // its own copy rather than from state left by an earlier test.
    support::gCaminhoSistema.clear();
    Trelmax::Unload();
    InstalarServicosPDF();
  }

  // The printer facade is released first, so its proxy removes its control while the host is still
  // loaded. Only then are the host unloaded and the PDF services and shared state reset.
  void TearDown() override {
    LiberarClassPrinter();
    Trelmax::Unload();
    DefinirServicosPDF({});
    support::LimparEstado();
    (void)::chdir(cwd_.c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // savedEnv_ keeps only the first value seen for each name. Calling TearDown and SetUp again
    // inside a test therefore still restores the values from before the fixture.
    for (auto& [name, value] : savedEnv_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

  // The first call for a name records the value it had, or nullopt if it was unset. Later calls
  // overwrite the variable without touching that record.
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    if (!savedEnv_.count(name)) savedEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  // The component object behind a proxy, to read what it was told in points.
  static host::ComponentObject& Objeto(const ClassDllPDF& p) {
    // Finds the host control by the proxy's container name. When the proxy owns no control, this
    // raises vb::Error 91, the same number the proxy itself raises when it is not initialised.
    host::HostContainer* c = Trelmax::Form().Control(p.sNomeContainer());
    if (c == nullptr) throw vb::Error(91, "sem controle");
    return c->object();
  }
  // Sends a command string straight to the component, bypassing the proxy's unit conversions.
  // Results therefore come back in points, not twips.
  static vb::Variant Bruto(const ClassDllPDF& p, const std::string& comando) {
    return Objeto(p).Executar(comando);
  }

  std::string dir_, cwd_, work_;
  // Scripted UI: it records message boxes, save dialogs, clipboard use and the mouse pointer, and
  // answers prompts from the queues the tests fill.
  ui::ScopedScriptedUI ui_;
  std::map<std::string, std::optional<std::string>> savedEnv_;
};

// ---------------------------------------------------------------------------
// Set-up and tear-down.

TEST_F(PdfProxyTest, SetUpLoadsThePrivateCopyAndTearDownRemovesItsControl) {
  // These profile values are expected to reach the component as LicNome and LicFilial.
  support::PerfilEmpresa.Nome = "Loja Modelo";
  support::PerfilEmpresa.Filial = 3;
  // A stale private copy without a version stamp is replaced by the suite's.
  const std::string copia = dir_ + "/home/Temp/Quelt/Dlls/QueltPdf.dll";
  // The stale copy holds only a short text, so the equality check with the built component proves
  // it was overwritten.
  fs::create_directories(dir_ + "/home/Temp/Quelt/Dlls");
  Escrever(copia, "velho");
  {
    // The proxy lives only inside this block, so its destruction at the closing brace can be
    // checked through the control count.
    ClassDllPDF pdf;
    ASSERT_TRUE(pdf.Inicializado());
    EXPECT_FALSE(pdf.bFalhaInicializacao);
    EXPECT_FALSE(pdf.bCarregando);
    EXPECT_TRUE(pdf.bSuportaRegistro);
    EXPECT_EQ(pdf.sNomeDll(), "QueltPdf.dll");
    EXPECT_EQ(pdf.sNomeClasse(), "PdfPrinter");
    EXPECT_EQ(pdf.sVersaoComponente(), "10.01.001");
    EXPECT_THAT(pdf.sNomeContainer(), ::testing::EndsWith("exContainer"));
    EXPECT_EQ(Ler(copia), Ler(kComponente));
    host::HostContainer* c = Trelmax::Form().Control(pdf.sNomeContainer());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Visible);
    // Parameters reached the component; the line width starts at one pixel.
    EXPECT_EQ(vb::CStr(Objeto(pdf).Get("LicNome")), "Loja Modelo");
    EXPECT_EQ(vb::CStr(Objeto(pdf).Get("LicFilial")), "3");
    EXPECT_EQ(vb::CStr(Objeto(pdf).Get("DbArquivo")), "Quelt.mdb");
    // The component receives 0.12 for a width of one; a width of two sends 0.24, as a later test
    // shows.
    EXPECT_DOUBLE_EQ(vb::CDbl(Bruto(pdf, "DrawWidth.Get")), 0.12);
    // A second proxy lives beside the first with a control of its own.
    ClassDllPDF outro;
    EXPECT_TRUE(outro.Inicializado());
    EXPECT_NE(outro.sNomeContainer(), pdf.sNomeContainer());
    EXPECT_EQ(Trelmax::Form().ControlCount(), 2);
  }
  // Both proxies were destroyed at the end of the block, and each removed its own control.
  EXPECT_EQ(Trelmax::Form().ControlCount(), 0);
  EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PdfProxyTest, WithoutAComponentNothingIsShownAndCommandsRaise91) {
  struct Caso {
    const char* nome;
    std::function<void(const std::string& dir)> preparar;
    const char* mensagem;  // the box shown, or null for none
  };
  // Each case breaks the set-up in a different way. A null message means the failure must stay
  // silent.
  const Caso casos[] = {
      {"host missing", [](const std::string& d) { fs::remove(d + "/root/Windows/Trelmax.dll"); }, nullptr},
      {"component missing", [](const std::string& d) { fs::remove(d + "/work/Dlls/QueltPdf.dll"); }, nullptr},
      {"component not a library",
       [](const std::string& d) { Escrever(d + "/work/Dlls/QueltPdf.dll", "não é uma biblioteca"); }, nullptr},
      {"private copy cannot be written",
       [](const std::string& d) { fs::create_directories(d + "/home/Temp/Quelt/Dlls/QueltPdf.dll/x"); },
       "É necessário atualizar o componente Trelmax."},
      {"host control cannot be added",
       [](const std::string& d) {
         // The host is brought up before its file is removed, so this case fails at adding the
         // control and shows the Trelmax box instead of failing silently.
         ASSERT_FALSE(Trelmax::Form().Inicializar(false));  // installed: the test ran
         fs::remove(d + "/root/Windows/Trelmax.dll");
       },
       "O Componente Trelmax, necessário a operação não foi encontrado na pasta DLLs."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // TearDown followed by SetUp gives every case a fresh tree, unloaded host and reset
    // environment. This includes the first case, whose fixture set-up already ran.
    TearDown();
    SetUp();
    ui_->boxes.clear();
    c.preparar(dir_);
    ClassDllPDF pdf;
    EXPECT_FALSE(pdf.Inicializado());
    if (c.mensagem) {
      ASSERT_EQ(ui_->boxes.size(), 1u);
      EXPECT_EQ(ui_->boxes[0].prompt, c.mensagem);
    } else {
      EXPECT_TRUE(ui_->boxes.empty());
    }
    // Drawing and measuring on a proxy that failed to initialise raise 91 instead of crashing.
    EXPECT_EQ(ErrorOf([&] { pdf.DrawText("x", true); }), 91);
    EXPECT_EQ(ErrorOf([&] { pdf.TextWidth("x"); }), 91);
    // The registry never raises.
    pdf.Registrar("a", vb::Variant(std::string("b")));
    pdf.Deletar("a");
  }
}

// ---------------------------------------------------------------------------
// Units and formats of the channel.

TEST(ConversaoPdf, DrawingNumbersArePointsInSinglePrecisionWithAPoint) {
  // Twips are multiplied by 0.05, since there are 20 twips to the point, and written as
  // single-precision text with '.'. For example 1125 gives 56.25, and 0.001 gives 5E-05 in
  // exponent form.
  struct Caso {
    float twips;
    const char* enviado;
  } casos[] = {
      {0, "0"},          {1440, "72"},        {720, "36"},         {1125, "56.25"},  {1, "0.05"},
      {15, "0.75"},      {-30, "-1.5"},       {11906, "595.3"},    {16838, "841.9"}, {33.3f, "1.665"},
      {1234.567f, "61.72835"}, {0.001f, "5E-05"},
  };
  // Brazil uses ',' as the decimal sign and the United States uses '.'. Running both proves the
  // sent text never follows the regional setting.
  for (const auto& regional : {vb::RegionalSettings::Brazil(), vb::RegionalSettings::UnitedStates()}) {
    vb::ScopedRegionalSettings r(regional);
    for (const Caso& c : casos) {
      std::string s;
      conversao_pdf::AcrescentarNumeroDesenho(s, c.twips);
      EXPECT_EQ(s, c.enviado) << c.twips;
    }
  }
  // Whole twips take a short way; it must write what the general conversion
  // writes, in both notations.
  for (const auto& regional : {vb::RegionalSettings::Brazil(), vb::RegionalSettings::UnitedStates()}) {
    vb::ScopedRegionalSettings r(regional);
    // Every seventh whole twip from -40000 to 199993 is checked. Each case compares the short path
    // against the general single-precision conversion of t × 0.05, computed in double and then
    // narrowed.
    for (long t = -40000; t < 200000; t += 7) {
      const float twips = static_cast<float>(t);
      std::string curto, geral;
      ASSERT_TRUE(conversao_pdf::AcrescentarTwipsInteiros(curto, twips, vb::Regional().decimal));
      geral = vb::SingleToText(static_cast<float>(t * 0.05));
      ASSERT_EQ(curto, geral) << t;
      std::string propriedade;
      // The same short-path output must also match NumberToText of the product, so for whole twips
      // in this range both general conversions write the same text.
      conversao_pdf::AcrescentarTwipsInteiros(propriedade, twips, vb::Regional().decimal);
      ASSERT_EQ(propriedade, vb::NumberToText(twips * 0.05)) << t;
    }
    std::string nada;
    // A fractional value and 200000, just past the checked range, are refused. In both cases
    // nothing is appended to the string.
    EXPECT_FALSE(conversao_pdf::AcrescentarTwipsInteiros(nada, 0.5f, ','));
    EXPECT_FALSE(conversao_pdf::AcrescentarTwipsInteiros(nada, 200000.0f, ','));
    EXPECT_EQ(nada, "");
  }
  // Picture sizes: x 0.0531 then x 0.945, each rounded to single precision.
  struct CasoImagem {
    float twips;
    const char* enviado;
  } imagens[] = {{3000, "150.5385"}, {0, "0"}, {1500, "75.26925"}, {15, "0.7526925"}};
  for (const CasoImagem& c : imagens) {
    std::string s;
    conversao_pdf::AcrescentarSingle(s, conversao_pdf::TamanhoImagem(c.twips));
    EXPECT_EQ(s, c.enviado) << c.twips;
  }
}

// A new proxy is made for each regional setting, so neither run inherits the other's component
// state.
TEST_F(PdfProxyTest, PropertiesReachTheComponentInPointsUnderAnyRegionalSettings) {
  for (const auto& regional : {vb::RegionalSettings::Brazil(), vb::RegionalSettings::UnitedStates()}) {
    vb::ScopedRegionalSettings r(regional);
    ClassDllPDF pdf;
    ASSERT_TRUE(pdf.Inicializado());
    pdf.SetCurrentX(1125);
    pdf.SetCurrentY(333);
    // 1125 twips is 56.25 points. 333 twips is 16.65 points, which is not exact in binary, hence
    // EXPECT_NEAR. Reading back through the proxy converts to twips again.
    EXPECT_DOUBLE_EQ(vb::CDbl(Bruto(pdf, "CurrentX.Get")), 56.25);
    EXPECT_NEAR(vb::CDbl(Bruto(pdf, "CurrentY.Get")), 16.65, 1e-9);
    EXPECT_FLOAT_EQ(pdf.CurrentX(), 1125);
    EXPECT_FLOAT_EQ(pdf.CurrentY(), 333);
    pdf.SetDrawWidth(2);
    EXPECT_DOUBLE_EQ(vb::CDbl(Bruto(pdf, "DrawWidth.Get")), 0.24);
    EXPECT_EQ(pdf.DrawWidth(), 2);
    pdf.SetFontSize(8.25f);
    EXPECT_DOUBLE_EQ(vb::CDbl(Bruto(pdf, "FontSize.Get")), 8.25);
    EXPECT_FLOAT_EQ(pdf.FontSize(), 8.25f);
    pdf.SetFontName("Courier New");
    EXPECT_EQ(pdf.FontName(), "Courier New");
    pdf.SetFontBold(true);
    pdf.SetFontItalic(true);
    pdf.SetFontUnderline(true);
    pdf.SetFontStrikethru(true);
    EXPECT_TRUE(pdf.FontBold() && pdf.FontItalic() && pdf.FontUnderline() && pdf.FontStrikethru());
    pdf.SetFontBold(false);
    EXPECT_FALSE(vb::CBool(Bruto(pdf, "FontBold.Get")));
    pdf.SetFillColor(16777215);
    EXPECT_EQ(pdf.FillColor(), 16777215);
    pdf.SetDrawStyle(2);
    EXPECT_EQ(pdf.DrawStyle(), 2);
    pdf.SetOrientation(2);
    EXPECT_EQ(pdf.Orientation(), 2);
    // The page is A4 in landscape now; its size comes back in twips.
    EXPECT_NEAR(pdf.ScaleWidth(), 16838, 1);
    EXPECT_NEAR(pdf.ScaleHeight(), 11906, 1);
    // ForeColor is the component's own: writing it sends nothing.
    pdf.SetForeColor(255);
    EXPECT_EQ(pdf.ForeColor(), 0);
  }
}

TEST_F(PdfProxyTest, MeasuringReplacesEqualsAndAFillOfMinusOneTakesTheFillColour) {
  ClassDllPDF pdf;
  ASSERT_TRUE(pdf.Inicializado());
  pdf.SetFontName("Arial");
  pdf.SetFontSize(10);
  // '=' is swapped for '-' before measuring, so both texts measure the same.
  const float largura = pdf.TextWidth("a=b");
  EXPECT_GT(largura, 0);
  EXPECT_FLOAT_EQ(largura, pdf.TextWidth("a-b"));
  // The raw width in points, divided by 0.05, must equal the proxy's width in twips.
  EXPECT_FLOAT_EQ(largura, static_cast<float>(vb::CSng(Bruto(pdf, "TextWidth:a-b")) / 0.05));
  EXPECT_FLOAT_EQ(pdf.TextWidth(" "), 0);
  EXPECT_GT(pdf.TextHeight("Ag"), 200);  // 10 points is 200 twips; the cell is taller

  pdf.SetFillColor(255);
  // The colour is passed in and out. -1 is replaced by the current fill colour, 255 here.
  print::Color cor = -1;
  pdf.DrawRectangle(0, 0, 100, 100, cor);
  EXPECT_EQ(cor, 255);
  // A text with commas goes unchanged after the flag: the position moves past
  // all of it.
  pdf.SetCurrentX(0);
  // The false flag writes without a line break, leaving CurrentX at the end of the text so it can
  // be compared with the text's width.
  pdf.DrawText("1,2,3", false);
  EXPECT_NEAR(pdf.CurrentX(), pdf.TextWidth("1,2,3"), 1);
}

// ---------------------------------------------------------------------------
// Pictures and the registry.

print::Picture Quadrado(int lado) {
  // Builds a lado × lado picture painted solid red. The cairo surface and context are released
  // before the function returns.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lado, lado);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  print::Picture p = print::Picture::FromSurface(s);
  cairo_surface_destroy(s);
  return p;
}

TEST_F(PdfProxyTest, PicturesGoThroughATemporaryBitmapRemovedOnceSavedOrDiscarded) {
  const print::Picture figura = Quadrado(40);
  std::string terceiro;
  {
    ClassDllPDF pdf;
    ASSERT_TRUE(pdf.Inicializado());
    // One picture gets an explicit size and one keeps its own size. Each call leaves one temporary
    // bitmap, listed in call order.
    pdf.DrawImage(figura, 1440, 1440, 3000.0f, 3000.0f);
    pdf.DrawImage(figura, 0, 0, std::nullopt, std::nullopt);
    ASSERT_EQ(pdf.ArquivosTemporarios().size(), 2u);
    const std::string bmp = pdf.ArquivosTemporarios()[0];
    EXPECT_THAT(fs::path(bmp).filename().string(), ::testing::StartsWith("Imagem"));
    EXPECT_EQ(fs::path(bmp).extension(), ".bmp");
    EXPECT_EQ(Ler(bmp).substr(0, 2), "BM");
    // Saving deletes the bitmaps and empties the list.
    pdf.Salvar(work_ + "/figura.pdf");
    EXPECT_FALSE(fs::exists(bmp));
    EXPECT_TRUE(pdf.ArquivosTemporarios().empty());
    int st = -1;
    Saida({"qpdf", "--check", work_ + "/figura.pdf"}, &st);
    EXPECT_EQ(st, 0);
    // The sized picture is 150.5385 points wide: 40 pixels at 19.13 per inch.
    const std::string lista = Saida({"pdfimages", "-list", work_ + "/figura.pdf"});
    EXPECT_THAT(lista, ::testing::HasSubstr(" 19 "));

    pdf.DrawImage(figura, 0, 0, 1500.0f, 1500.0f);
    const std::string outro = pdf.ArquivosTemporarios().at(0);
    // Discarding the document also deletes its pending bitmap.
    pdf.KillDoc();
    EXPECT_FALSE(fs::exists(outro));
    pdf.DrawImage(figura, 0, 0, 1500.0f, 1500.0f);
    // This bitmap is never saved or discarded, so it survives until the proxy is destroyed.
    terceiro = pdf.ArquivosTemporarios().at(0);
    EXPECT_TRUE(fs::exists(terceiro));
  }
  // Dropped with the proxy.
  EXPECT_FALSE(fs::exists(terceiro));
}

TEST_F(PdfProxyTest, RegistryAnswered438StopsRegistryAndPictures) {
  ClassDllPDF pdf;
  ASSERT_TRUE(pdf.Inicializado());
  pdf.Registrar("chave", vb::Variant(std::string("valor")));
  pdf.Deletar("chave");
  EXPECT_TRUE(pdf.bSuportaRegistro);

  // The host control now carries no class: every member of the component
  // answers 438, as a component without the registry does.
  Objeto(pdf).Call("UnloadControl");
  // The first call that gets 438 clears bSuportaRegistro and does not raise.
  pdf.Registrar("chave", vb::Variant(int32_t(1)));
  EXPECT_FALSE(pdf.bSuportaRegistro);
  // Later calls send nothing (they would answer 438 again and raise).
  pdf.Registrar("chave", vb::Variant(int32_t(2)));
  pdf.Deletar("chave");
  // With registry support off, a picture is skipped without error and no bitmap is written.
  EXPECT_EQ(ErrorOf([&] { pdf.DrawImage(Quadrado(4), 0, 0, 100.0f, 100.0f); }), 0);
  EXPECT_TRUE(pdf.ArquivosTemporarios().empty());
  // The channel itself still goes to the control, which refuses it.
  EXPECT_EQ(ErrorOf([&] { pdf.NewPage(); }), 438);
}

// ---------------------------------------------------------------------------
// The facade's PDF target.

// A small quote laid out in twips: (x, y, text).
struct Texto {
  // Position in twips and the text to write there.
  float x, y;
  const char* texto;
};
// At 20 twips to the point, 6000 twips is 300 points; this is the figure the layout check compares
// against.
const Texto kOrcamento[] = {
    {0, 0, "ORÇAMENTO"},         {6000, 0, "Nº 000123"},     {0, 300, "Cliente:"},
    {1500, 300, "Fulano"},       {0, 600, "Código"},         {1500, 600, "Descrição"},
    {9000, 600, "Total"},        {0, 900, "000042"},         {1500, 900, "Parafuso"},
    {9000, 900, "1.234,56"},     {0, 1500, "Obrigado!"},
};

// Draws through the facade, not the proxy, so its twip handling is what the saved PDF is checked
// against.
void DesenharOrcamento(ClassPrinter& cp) {
  cp.SetFontName("Arial");
  cp.SetFontSize(10);
  for (const Texto& t : kOrcamento) {
    cp.SetCurrentX(t.x);
    cp.SetCurrentY(t.y);
    // Each text is written with the flag off, so no line break moves the next position.
    cp.Imprimir(t.texto, false);
  }
  cp.SetDrawWidth(1);
  cp.Linha(0, 1200, 11000, 1200);
  cp.Retangulo(0, 1300, 11000, 1450);
  cp.Fundo(10000, 0, 10500, 200, 0xC0C0C0);
}

TEST_F(PdfProxyTest, TheQuoteSavedWithoutAskingIsAValidPdfWithTextsWhereTheLayoutPutsThem) {
  ClassPrinter& cp = GlobalClassPrinter();
  // The printer must report PDF support before it is bound to a new proxy from the PDF services.
  ASSERT_TRUE(cp.SuportaPDF());
  cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
  ASSERT_TRUE(cp.IsPdfPrinter());
  DesenharOrcamento(cp);
  // An older file of that name is replaced without asking.
  fs::create_directories(work_ + "/PDF");
  Escrever(work_ + "/PDF/Orc.PDF", "antigo");
  std::string pasta, nome = "Orc.PDF";
  // An empty folder becomes "PDF/", relative to the working folder, and false saves without a
  // dialog.
  cp.EndDoc(pasta, nome, false);
  EXPECT_EQ(pasta, "PDF/");
  EXPECT_EQ(nome, "Orc.PDF");
  EXPECT_TRUE(ui_->boxes.empty());
  const std::string pdf = work_ + "/PDF/Orc.PDF";
  ASSERT_TRUE(fs::exists(pdf));

  int st = -1;
  const std::string check = Saida({"qpdf", "--check", pdf}, &st);
  EXPECT_EQ(st, 0) << check;

  const auto palavras = Palavras(pdf);
  for (const Texto& t : kOrcamento) {
    // Only the text up to its first space is looked up, since pdftotext splits words at spaces.
    // For example "Nº 000123" is found as "Nº".
    const std::string primeira = std::string(t.texto).substr(0, std::string(t.texto).find(' '));
    auto it = palavras.find(primeira);
    ASSERT_NE(it, palavras.end()) << primeira;
    // x must be within half a point of x/20. y gets a looser 1.5 points.
    EXPECT_NEAR(it->second.xMin, t.x / 20.0, 0.5) << primeira;
    EXPECT_NEAR(it->second.yMin, t.y / 20.0, 1.5) << primeira;
  }

  // Every Liberation line of pdffonts must show "yes" in the embedded column, and at least one
  // such line must exist.
  const std::string fontes = Saida({"pdffonts", pdf});
  EXPECT_THAT(fontes, ::testing::HasSubstr("Liberation"));
  std::istringstream linhas(fontes);
  std::string linha;
  int fontesVistas = 0;
  while (std::getline(linhas, linha)) {
    if (linha.find("Liberation") == std::string::npos) continue;
    ++fontesVistas;
    // name type encoding emb sub uni object: "emb" is the first yes/no.
    EXPECT_THAT(linha, ::testing::MatchesRegex(".* (yes) +(yes|no) +(yes|no) +[0-9]+ +[0-9]+ *"));
  }
  EXPECT_GT(fontesVistas, 0);
}

// A full path given as the name clears the folder, and the file is written at that path.
TEST_F(PdfProxyTest, AFullPathNameIgnoresTheFolder) {
  ClassPrinter& cp = GlobalClassPrinter();
  cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
  cp.Imprimir("Completo", true);
  std::string pasta = "nao-existe/", nome = dir_ + "/completo.pdf";
  cp.EndDoc(pasta, nome, false);
  EXPECT_EQ(pasta, "");
  EXPECT_TRUE(fs::exists(dir_ + "/completo.pdf"));
  EXPECT_TRUE(ui_->boxes.empty());
}

// A folder that does not exist is not created. The failure shows one box naming the method and the
// line reached.
TEST_F(PdfProxyTest, ASaveThatFailsIsReportedWithTheStep) {
  ClassPrinter& cp = GlobalClassPrinter();
  cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
  cp.Imprimir("x", true);
  std::string pasta = "nao-existe/", nome = "x.pdf";
  cp.EndDoc(pasta, nome, false);
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_THAT(ui_->boxes[0].prompt, ::testing::StartsWith("Ocorreu o erro "));
  EXPECT_THAT(ui_->boxes[0].prompt, ::testing::HasSubstr(" - Linha: 13!"));
  EXPECT_THAT(ui_->boxes[0].prompt, ::testing::HasSubstr("(ClassPrinter.EndDoc)"));
  EXPECT_FALSE(fs::exists(work_ + "/nao-existe"));
}

// nullopt answers the save dialog as cancelled. The default name, the "PDF/" folder and the PDF
// filter must still be offered.
TEST_F(PdfProxyTest, ACancelledSaveDialogSavesAndShowsNothing) {
  ClassPrinter& cp = GlobalClassPrinter();
  cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
  cp.Imprimir("x", true);
  ui_->saveAnswers.push_back(std::nullopt);
  std::string pasta, nome = "Orçamento_000123.PDF";
  cp.EndDoc(pasta, nome, true);
  ASSERT_EQ(ui_->saveRequests.size(), 1u);
  EXPECT_EQ(ui_->saveRequests[0].fileName, "Orçamento_000123.PDF");
  EXPECT_EQ(ui_->saveRequests[0].initialDir, "PDF/");
  EXPECT_EQ(ui_->saveRequests[0].filter, "Arquivo PDF (*.pdf)|*.pdf");
  EXPECT_TRUE(ui_->boxes.empty());
  // The PDF folder exists afterwards but holds nothing, and no log folder was created.
  EXPECT_TRUE(fs::is_empty(work_ + "/PDF"));
  EXPECT_FALSE(fs::exists(work_ + "/LOGs"));
}

// Answering No to the replace question leaves the old content in place and shows only that
// question.
TEST_F(PdfProxyTest, AnExistingFileAnsweredNoIsLeftUntouched) {
  ClassPrinter& cp = GlobalClassPrinter();
  cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
  cp.Imprimir("x", true);
  const std::string f = dir_ + "/existe.pdf";
  Escrever(f, "conteúdo antigo");
  ui_->saveAnswers.push_back(f);
  ui_->answers = {ui::vbNo};
  std::string pasta, nome = "existe.pdf";
  cp.EndDoc(pasta, nome, true);
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0].prompt, f + " já existe.\nDeseja substituí-lo?");
  EXPECT_EQ(ui_->boxes[0].buttons, ui::vbQuestion + ui::vbYesNo);
  EXPECT_EQ(Ler(f), "conteúdo antigo");
}

// A file in use: Linux has no mandatory locks, but a program that is running
// holds its own file against writing (ETXTBSY), as an open viewer holds a PDF
// on the suite's machines. The file is a copy of "sleep", running.
TEST_F(PdfProxyTest, AFileInUseAsksRetryOrCancelAndCancelSavesNothing) {
  const std::string f = dir_ + "/em_uso.pdf";
  // Owner read, write and execute bits let the copy be run as a program.
  fs::copy_file("/bin/sleep", f);
  fs::permissions(f, fs::perms::owner_all);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(f.c_str(), "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // Wait until the program runs from the file.
  for (int i = 0; i < 200 && !Func_Arq_Em_Uso(f); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(Func_Arq_Em_Uso(f));
  const std::string antes = Ler(f);

  ClassPrinter& cp = GlobalClassPrinter();
  cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
  cp.Imprimir("x", true);
  ui_->saveAnswers.push_back(f);
  // Yes replaces the file, Retry tries again, and Cancel stops. That gives three boxes: the
  // question and two identical warnings.
  ui_->answers = {ui::vbYes, ui::vbRetry, ui::vbCancel};
  std::string pasta, nome = "em_uso.pdf";
  cp.EndDoc(pasta, nome, true);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  ASSERT_EQ(ui_->boxes.size(), 3u);
  const std::string aviso =
      "Erro ao copiar o documento para o arquivo de destino.\r\n\r\nPor favor, feche o arquivo '" + f +
      "' se estiver aberto e tente novamente.";
  EXPECT_EQ(ui_->boxes[1].prompt, aviso);
  EXPECT_EQ(ui_->boxes[1].buttons, ui::vbExclamation + ui::vbRetryCancel);
  EXPECT_EQ(ui_->boxes[2].prompt, aviso);
  EXPECT_EQ(Ler(f), antes);
  // Once the child is killed and reaped, the file is no longer in use, and its bytes are still the
  // original program's.
  EXPECT_FALSE(Func_Arq_Em_Uso(f));
}

TEST_F(PdfProxyTest, AnInteractiveSaveAsksToOpenAndHandsTheFileToTheOpener) {
  // A stand-in opener on the PATH records what it was given.
  fs::create_directories(dir_ + "/bin");
  const std::string registro = dir_ + "/aberto.txt";
  // The script writes to a .tmp file and renames it, so the polling loop never reads a
  // half-written record.
  Escrever(dir_ + "/bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + registro + ".tmp' && mv '" + registro +
                                       ".tmp' '" + registro + "'\n");
  fs::permissions(dir_ + "/bin/xdg-open", fs::perms::owner_all);
  // The test's bin folder is placed first on PATH, so this script is found before any system
  // opener.
  Set("PATH", dir_ + "/bin:" + std::string(std::getenv("PATH")));

  // No runs first, so its check that no record exists cannot be disturbed by the Yes run.
  for (const int resposta : {ui::vbNo, ui::vbYes}) {
    SCOPED_TRACE(resposta);
    ui_->boxes.clear();
    // A fresh facade each pass keeps the first document out of the second.
    ClassPrinter& cp = NovaClassPrinter();
    cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
    cp.Imprimir("Aberto", true);
    const std::string f = dir_ + "/escolhido" + std::to_string(resposta) + ".pdf";
    ui_->saveAnswers.push_back(f);
    ui_->answers = {resposta};
    std::string pasta, nome;
    cp.EndDoc(pasta, nome, true);
    // With an empty name, the dialog offers "ClassDllPDF".
    EXPECT_EQ(ui_->saveRequests.back().fileName, "ClassDllPDF");
    EXPECT_TRUE(fs::exists(f));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].prompt,
              "O arquivo PDF foi gerado com sucesso.\r\n" + f + "\r\n\r\nVocê deseja abri-lo?");
    EXPECT_EQ(ui_->boxes[0].buttons, ui::vbQuestion + ui::vbYesNo + ui::vbDefaultButton2);
    if (resposta == ui::vbYes) {
      // The opener may finish after EndDoc returns, so the test waits up to about 5 seconds for
      // its record.
      for (int i = 0; i < 500 && !fs::exists(registro); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_EQ(Ler(registro), f);
      EXPECT_EQ(ui_->mousePointer, ui::vbDefault);
    } else {
      EXPECT_FALSE(fs::exists(registro));
    }
  }
}

// KillDoc must bind a new proxy and remove the old control. Only text drawn after it may reach the
// saved file.
TEST_F(PdfProxyTest, KillDocBindsAFreshProxyAndTheOldDocumentIsGone) {
  ClassPrinter& cp = GlobalClassPrinter();
  cp.Inicializar(Servicos_PDF().NovaClassDllPDF());
  auto* antigo = cp.DestinoPdf().get();
  const std::string nomeAntigo = static_cast<ClassDllPDF*>(antigo)->sNomeContainer();
  cp.Imprimir("Descartado", true);
  cp.KillDoc();
  ASSERT_TRUE(cp.IsPdfPrinter());
  ASSERT_NE(cp.DestinoPdf().get(), antigo);
  EXPECT_EQ(Trelmax::Form().Control(nomeAntigo), nullptr);
  EXPECT_EQ(Trelmax::Form().ControlCount(), 1);
  cp.Imprimir("Novo", true);
  std::string pasta, nome = "novo.pdf";
  cp.EndDoc(pasta, nome, false);
  const auto palavras = Palavras(work_ + "/PDF/novo.pdf");
  EXPECT_EQ(palavras.count("Novo"), 1u);
  EXPECT_EQ(palavras.count("Descartado"), 0u);
}

// Each missing file makes SuportaPDF false without any box. TearDown and SetUp restore the
// component before the host case.
TEST_F(PdfProxyTest, SuportaPdfNeedsBothComponentsUpToDate) {
  EXPECT_TRUE(GlobalClassPrinter().SuportaPDF());
  fs::remove(dir_ + "/work/Dlls/QueltPdf.dll");
  EXPECT_FALSE(GlobalClassPrinter().SuportaPDF());
  TearDown();
  SetUp();
  fs::remove(dir_ + "/root/Windows/Trelmax.dll");
  EXPECT_FALSE(GlobalClassPrinter().SuportaPDF());
  EXPECT_TRUE(ui_->boxes.empty());
}

// ---------------------------------------------------------------------------
// The receipt's destinations.

TEST(DestinoPdf, TheDestinationTextDecidesFolderNameAndAsking) {
  struct Caso {
    const char* destino;
    vb::Variant numero;
    const char* pasta;
    const char* nome;
    bool perguntar;
  } casos[] = {
      {"PDF", vb::Variant(int32_t(123)), "", "Orçamento_000123.PDF", true},
      {"PDF:/TMP/X.PDF", vb::Variant(int32_t(123)), "/TMP/", "X.PDF", false},
      {"PDF;C:\\TEMP\\X.PDF", vb::Variant(int32_t(123)), "C:\\TEMP\\", "X.PDF", false},
      {"PDF:X.PDF", vb::Variant(int32_t(123)), "", "X.PDF", false},
      {"PDFX", vb::Variant(int32_t(123)), "", "Comprovante_PDO_123.PDF", false},
      {"PDFX", vb::Variant(vb::NullT{}), "", "Comprovante_PDO_0.PDF", false},
  };
  for (const Caso& c : casos) {
    const DestinoArquivoPDF d = DecidirDestinoPDF(c.destino, c.numero);
    EXPECT_EQ(d.sCaminho, c.pasta) << c.destino;
    EXPECT_EQ(d.sNome, c.nome) << c.destino;
    EXPECT_EQ(d.bPerguntar, c.perguntar) << c.destino;
  }
}

TEST_F(PdfProxyTest, AClipboardJobWritesUnderTheWorkingFoldersPdfAndCopiesThePath) {
  ClassPrinter& cp = GlobalClassPrinter();
  // A plain "PDF" destination would normally ask. In a clipboard job it saves under work/PDF
  // instead, and copies the full path to the clipboard.
  DestinoArquivoPDF d = AbrirDestinoPDF(cp, "PDF", vb::Variant(int32_t(123)));
  ASSERT_TRUE(cp.IsPdfPrinter());
  EXPECT_TRUE(d.bPerguntar);
  cp.Imprimir("Página", true);
  FinalizarDestinoPDF(cp, d, /*bClipBoard=*/true);
  const std::string esperado = work_ + "/PDF/Orçamento_000123.PDF";
  EXPECT_EQ(d.sCaminho + d.sNome, esperado);
  EXPECT_TRUE(fs::exists(esperado));
  EXPECT_EQ(ui_->clipboardText, esperado);
  EXPECT_TRUE(ui_->saveRequests.empty());
  EXPECT_TRUE(ui_->boxes.empty());

  // A named destination is saved without asking; the clipboard is cleared.
  ui_->clipboardText.clear();
  const int limpezas = ui_->clipboardClears;
  // The printer opened here is reached again through GlobalClassPrinter. The named file must be
  // written without a dialog, and the clipboard cleared exactly once.
  DestinoArquivoPDF n = AbrirDestinoPDF(NovaClassPrinter(), "PDF:" + dir_ + "/X.PDF", vb::Variant(int32_t(7)));
  GlobalClassPrinter().Imprimir("x", true);
  FinalizarDestinoPDF(GlobalClassPrinter(), n, false);
  EXPECT_TRUE(fs::exists(dir_ + "/X.PDF"));
  EXPECT_EQ(ui_->clipboardClears, limpezas + 1);
  EXPECT_EQ(ui_->clipboardText, "");
}

}  // namespace
}  // namespace output
