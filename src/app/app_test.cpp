/*
 * Tests the receipt program at three depths: the parser of its single semicolon-separated
 * argument, the job sequence driven through replaceable steps, and the built binary run as a child
 * process on real files. The Trabalho fixture saves the process-wide step table and resets the
 * global job state. It then swaps each step for a lambda that appends a line to passos_ and takes
 * page counts from paginas_, so a test can compare the exact order of steps that Executar ran.
 * TearDown puts the saved steps and state back. Processo instead runs the program through the
 * shell with Rodar, capturing its exit status and standard error, and inspects the files and
 * loader log left in a temporary folder.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/imprime_orcamento.h"
#include "app/linha_comando.h"
#include "app/perfil.h"
#include "platform/ui/ui.h"
#include "vb/error.h"
#include "vb/strings.h"

namespace fs = std::filesystem;
using namespace app;
using namespace support;

// ---------------------------------------------------------------------------
// The command line

TEST(LinhaComando, AcceptedArguments) {
  // Each accepted case gives the raw argument and the five fields expected. Blanks around the
  // whole argument and around the link are dropped, while blanks inside the path are kept. The
  // reprint field reads -1 or True (any case) as true and 0, false or empty as false. A
  // destination may carry a path with blanks after "pdf:". The link 2147483647 is the int32
  // maximum.
  struct {
    const char* arg;
    const char* caminho;
    int32_t link;
    int16_t impressora;
    bool reimpressao;
    const char* destino;
  } cases[] = {
      {"C:/X/QUELT.MDB;123;1;", "C:/X/QUELT.MDB", 123, 1, false, ""},
      {"C:/X/QUELT.MDB;123;2;0;", "C:/X/QUELT.MDB", 123, 2, false, ""},
      {"/dados/Quelt.mdb;123;2;-1;PDF;", "/dados/Quelt.mdb", 123, 2, true, "PDF"},
      {"  /d/QUELT.MDB;123;1;0;CLIPBOARD;  ", "/d/QUELT.MDB", 123, 1, false, "CLIPBOARD"},
      {"/d/QUELT.MDB;7;1;True;", "/d/QUELT.MDB", 7, 1, true, ""},
      {"/d/QUELT.MDB;7;1;false;", "/d/QUELT.MDB", 7, 1, false, ""},
      {"/d/QUELT.MDB;7;1;;pdf:/Saida/Meu Arquivo.pdf;", "/d/QUELT.MDB", 7, 1, false, "pdf:/Saida/Meu Arquivo.pdf"},
      {"/d/QUELT.MDB; 2147483647 ;1;", "/d/QUELT.MDB", 2147483647, 1, false, ""},
      {"/d/My Docs/QUELT.MDB;5;1;", "/d/My Docs/QUELT.MDB", 5, 1, false, ""},  // blanks inside the path
  };
  // The argument is streamed after each failed check so that the failure names its case.
  for (const auto& c : cases) {
    auto r = LerArgumento(c.arg);
    ASSERT_TRUE(r.argumentos) << c.arg;
    EXPECT_EQ(r.argumentos->caminhoBanco, c.caminho) << c.arg;
    EXPECT_EQ(r.argumentos->link, c.link) << c.arg;
    EXPECT_EQ(r.argumentos->impressora, c.impressora) << c.arg;
    EXPECT_EQ(r.argumentos->reimpressao, c.reimpressao) << c.arg;
    EXPECT_EQ(r.argumentos->destino, c.destino) << c.arg;
  }
}

// Every field must end with its own semicolon, so an argument cut after any field is kCampoSemFim.
// Text after the fifth field, with or without a closing semicolon, is kTextoAposCampos. The link
// must be a whole number within int32, and 2147483648 is one past its maximum. The printer is an
// int16, so 40000 (above 32767) is refused.
TEST(LinhaComando, RefusedArguments) {
  struct {
    const char* arg;
    Recusa recusa;
  } cases[] = {
      {"", Recusa::kVazio},
      {"   ", Recusa::kVazio},
      {"/d/QUELT.MDB", Recusa::kSemSeparador},
      {"/d/QUELT.MDB;123", Recusa::kCampoSemFim},
      {"/d/QUELT.MDB;123;1", Recusa::kCampoSemFim},
      {"/d/QUELT.MDB;123;1;0", Recusa::kCampoSemFim},
      {"/d/QUELT.MDB;123;1;0;PDF", Recusa::kCampoSemFim},
      {";123;1;", Recusa::kCaminhoVazio},
      {"/d/QUELT.MDB;abc;1;", Recusa::kLinkInvalido},
      {"/d/QUELT.MDB;;1;", Recusa::kLinkInvalido},
      {"/d/QUELT.MDB;12.5;1;", Recusa::kLinkInvalido},
      {"/d/QUELT.MDB;2147483648;1;", Recusa::kLinkInvalido},
      {"/d/QUELT.MDB;1;x;", Recusa::kImpressoraInvalida},
      {"/d/QUELT.MDB;1;40000;", Recusa::kImpressoraInvalida},
      {"/d/QUELT.MDB;1;1;talvez;", Recusa::kReimpressaoInvalida},
      {"/d/QUELT.MDB;123;1;0;PDF;extra;", Recusa::kTextoAposCampos},
      {"/d/QUELT.MDB;123;1;0;PDF;extra", Recusa::kTextoAposCampos},
  };
  for (const auto& c : cases) {
    auto r = LerArgumento(c.arg);
    EXPECT_FALSE(r.argumentos) << c.arg;
    EXPECT_EQ(r.recusa, c.recusa) << c.arg;
  }
}

// The destination checks match a leading word without regard to case: "clipboard2" and "PDF:x.pdf"
// match, "CLIPBOAR" is too short, and an empty destination is not PDF. JuntarArgumentos rejoins
// the words a shell split with single blanks, which is how a path with a space reaches the parser
// whole.
TEST(LinhaComando, DestinationsIgnoreCase) {
  EXPECT_TRUE(DestinoClipboard("CLIPBOARD"));
  EXPECT_TRUE(DestinoClipboard("clipboard2"));
  EXPECT_FALSE(DestinoClipboard("CLIPBOAR"));
  EXPECT_TRUE(DestinoPDF("pdf"));
  EXPECT_TRUE(DestinoPDF("PDF:x.pdf"));
  EXPECT_FALSE(DestinoPDF(""));
  EXPECT_EQ(JuntarArgumentos({"/d/My", "Docs/QUELT.MDB;1;1;"}), "/d/My Docs/QUELT.MDB;1;1;");
}

// ---------------------------------------------------------------------------
// The job

namespace {

// Fixture for the in-process job. It points QUELT_ROOT at a fresh temporary folder and clears
// QUELT_DESENVOLVIMENTO and QUELT_PERFIL so the real argument is parsed. Every step is replaced,
// so no database, printer or PDF is touched.
class Trabalho : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quelt-app-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why the template is a writable std::string
    // whose buffer is passed.
    dir_ = ::mkdtemp(tmpl.data());
    ::setenv("QUELT_ROOT", dir_.c_str(), 1);
    ::unsetenv("QUELT_DESENVOLVIMENTO");
    ::unsetenv("QUELT_PERFIL");
    // The step table is a single static shared by the process, so it is copied before being
    // changed and written back in TearDown; otherwise later tests would run these fakes.
    salvas_ = EtapasDoTrabalho();
    LimparEstado();
    Etapas& e = EtapasDoTrabalho();
    e.abrirBanco = [this](const std::string& c) { passos_.push_back("abrirBanco " + c); };
    e.abrirBancoPDO = [this](const std::string& c) {
      passos_.push_back("abrirBancoPDO " + c);
      // With falhaPDO_ set, opening the companion raises run-time error 3343, so the failure
      // branch of pVerificaBancoPDO runs.
      if (falhaPDO_) vb::Raise(3343);
    };
    // The fake pass logs the flags and destination as they are on entry. It then takes the next
    // planned page count from paginas_, or 0 once the list is used up, and reports success only
    // when that count is above zero.
    e.impressao = [this](bool& bImagem, bool& bClipBoard, int& iContPagina, double& top) {
      passos_.push_back(std::string("impressao imagem=") + (bImagem ? "1" : "0") +
                        " clip=" + (bClipBoard ? "1" : "0") + " destino=" + gDestino +
                        " pag=" + std::to_string(iContPagina));
      iContPagina = paginas_.empty() ? 0 : paginas_.front();
      if (!paginas_.empty()) paginas_.erase(paginas_.begin());
      top = 4000;
      return iContPagina > 0;
    };
    e.novaSaida = [this] { passos_.push_back("novaSaida"); };
    e.liberar = [this] { passos_.push_back("liberar"); };
  }
  void TearDown() override {
    EtapasDoTrabalho() = salvas_;
    LimparEstado();
    ::unsetenv("QUELT_ROOT");
    fs::remove_all(dir_);
  }
  // The database file name has nine characters, so the companion path derived from it is dir_ +
  // "/PDO.MDB".
  std::string Banco() const { return dir_ + "/QUELT.MDB"; }

  std::string dir_;
  Etapas salvas_;
  std::vector<std::string> passos_;
  std::vector<int> paginas_;
  bool falhaPDO_ = false;
  // Scripted UI for the test's duration; the tests read the message boxes and status captions
  // recorded through it instead of anything being shown.
  ui::ScopedScriptedUI ui_;
};

}  // namespace

// A fourth field of -1 sets the reprint flag. No companion file exists, so gUsaBancoPDO stays
// false, although its path is still computed. The single pass sees image and clipboard off and an
// empty destination, unload runs last, and no message box appears.
TEST_F(Trabalho, PrinterJobRunsItsStepsInOrder) {
  paginas_ = {1};
  EXPECT_EQ(Executar({Banco() + ";123;2;-1;"}), 0);
  EXPECT_EQ(gLink, 123);
  EXPECT_EQ(gImpressora, 2);
  EXPECT_TRUE(gReimpressao);
  EXPECT_FALSE(gUsaBancoPDO);
  EXPECT_EQ(gCaminhoBancoPDO, dir_ + "/PDO.MDB");
  EXPECT_EQ(passos_, (std::vector<std::string>{"abrirBanco " + Banco(),
                                                "impressao imagem=0 clip=0 destino= pag=0", "liberar"}));
  EXPECT_TRUE(ui_->boxes.empty());
  ASSERT_FALSE(ui_->statusCaptions.empty());
  EXPECT_EQ(ui_->statusCaptions.front(), "Imprimindo comprovante de orçamento ...");
}

// Each bad argument returns 2 without a message box, and the only step run is liberar, because
// Executar calls Form_Unload whatever Form_Activate returns.
TEST_F(Trabalho, BadArgumentsEndSilentlyWithStatus2) {
  for (const char* arg : {"", "sem ponto e virgula", "/x/QUELT.MDB;1;1;0;PDF;extra;"}) {
    passos_.clear();
    EXPECT_EQ(Executar({arg}), 2) << arg;
    EXPECT_EQ(passos_, std::vector<std::string>{"liberar"}) << arg;
  }
  EXPECT_TRUE(ui_->boxes.empty());
}

// A clipboard destination starts in image mode. A count of 1 page makes Form_Activate reset the
// counter, recreate the output with novaSaida and run a second pass with the same flags, so both
// passes log pag=0.
TEST_F(Trabalho, ClipboardThatFitsOnePictureRunsASecondImagePass) {
  paginas_ = {1, 1};
  EXPECT_EQ(Executar({Banco() + ";9;1;0;clipboard;"}), 0);
  EXPECT_EQ(passos_, (std::vector<std::string>{"abrirBanco " + Banco(),
                                                "impressao imagem=1 clip=1 destino=clipboard pag=0", "novaSaida",
                                                "impressao imagem=1 clip=1 destino=clipboard pag=0", "liberar"}));
}

// With 3 pages the second pass, which is passos_[3] after open, first pass and novaSaida, runs
// with image off, clipboard still on and the destination replaced by "PDF". The global keeps that
// replacement.
TEST_F(Trabalho, ClipboardOfSeveralPagesFallsBackToAPdf) {
  paginas_ = {3, 3};
  EXPECT_EQ(Executar({Banco() + ";9;1;0;CLIPBOARD;"}), 0);
  EXPECT_EQ(passos_[3], "impressao imagem=0 clip=1 destino=PDF pag=0");
  EXPECT_EQ(gDestino, "PDF");
}

// A first pass with 0 pages returns status 1 at once, with no novaSaida and no second pass, so
// only open, pass and unload are logged.
TEST_F(Trabalho, ClipboardOfAMissingDocumentStopsAfterTheFirstPass) {
  paginas_ = {0};
  EXPECT_EQ(Executar({Banco() + ";404;1;0;CLIPBOARD;"}), 1);
  EXPECT_EQ(passos_.size(), 3u);  // open, one pass, unload
}

// Any file named PDO.MDB beside the database makes pVerificaBancoPDO try it. The fake open
// succeeds, so the companion is used, and its open is the second step logged.
TEST_F(Trabalho, CompanionDatabaseIsUsedWhenItOpens) {
  std::ofstream(dir_ + "/PDO.MDB") << "x";
  paginas_ = {1};
  EXPECT_EQ(Executar({Banco() + ";1;1;"}), 0);
  EXPECT_TRUE(gUsaBancoPDO);
  EXPECT_EQ(passos_[1], "abrirBancoPDO " + dir_ + "/PDO.MDB");
}

// The companion exists but its open raises 3343. One critical box names the error and the path,
// the job ends with status 1 before any pass, and unload still runs. Masking with 0xF0 compares
// just that group of style bits with vbCritical.
TEST_F(Trabalho, CompanionDatabaseThatDoesNotOpenEndsTheProgram) {
  std::ofstream(dir_ + "/PDO.MDB") << "x";
  falhaPDO_ = true;
  EXPECT_EQ(Executar({Banco() + ";1;1;"}), 1);
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0].prompt,
            "Ocorreu o erro3343 e a base de dados " + dir_ + "/PDO.MDB não poderá ser utilizada.");
  EXPECT_EQ(ui_->boxes[0].buttons & 0xF0, ui::vbCritical);
  EXPECT_EQ(passos_.back(), "liberar");
  EXPECT_EQ(passos_.size(), 3u);  // no pass
}

// The rule drops the last nine characters of the path, whatever the file is called, and appends
// "PDO.MDB". Characters are counted, not bytes, so "ção" survives. "/dados/BASE.MDB" loses its
// slash. A path of nine characters or fewer gives just "PDO.MDB". None of these files exists, so
// gUsaBancoPDO stays false.
TEST_F(Trabalho, CompanionPathDropsTheLastNineCharacters) {
  struct {
    std::string banco, pdo;
  } cases[] = {
      {"/dados/QUELT.MDB", "/dados/PDO.MDB"},
      {"/dados/ção/QUELT.MDB", "/dados/ção/PDO.MDB"},  // characters, not bytes
      {"/dados/BASE.MDB", "/dadosPDO.MDB"},             // the rule does not look at the name
      {"Q.MDB", "PDO.MDB"},                            // shorter than nine: nothing is kept
  };
  for (const auto& c : cases) {
    gCaminhoBanco = c.banco;
    pVerificaBancoPDO();
    EXPECT_EQ(gCaminhoBancoPDO, c.pdo);
    EXPECT_FALSE(gUsaBancoPDO);
  }
}

// With QUELT_DESENVOLVIMENTO=1 the received argument is ignored and
// QUELT_ARGUMENTO_DESENVOLVIMENTO is parsed instead, so the link is 77, not 1. Both variables are
// cleared here because TearDown does not clear them.
TEST_F(Trabalho, DevelopmentSettingUsesTheBuiltInArgument) {
  ::setenv("QUELT_DESENVOLVIMENTO", "1", 1);
  ::setenv("QUELT_ARGUMENTO_DESENVOLVIMENTO", (Banco() + ";77;1;").c_str(), 1);
  paginas_ = {1};
  EXPECT_EQ(Executar({"ignorado;1;1;"}), 0);
  EXPECT_EQ(gLink, 77);
  ::unsetenv("QUELT_DESENVOLVIMENTO");
  ::unsetenv("QUELT_ARGUMENTO_DESENVOLVIMENTO");
}

// vb::End(1) inside a step ends the job; Executar turns it into status 1 and still unloads. The
// replacement abrirBanco logs nothing, so liberar is the only step recorded.
TEST_F(Trabalho, EndRaisedByALayerEndsWithItsStatus) {
  EtapasDoTrabalho().abrirBanco = [](const std::string&) { vb::End(1); };
  EXPECT_EQ(Executar({Banco() + ";1;1;"}), 1);
  EXPECT_EQ(passos_, std::vector<std::string>{"liberar"});
}

// The profile is read from the file beside the database before the database opens. Filial comes
// back as a number, Usuario comes back upper-cased, and Cidade, a key absent from the file, is
// left empty.
TEST_F(Trabalho, CompanyProfileIsLoadedBesideTheDatabase) {
  // The profile file is kept in the settings files' code page.
  std::ofstream(dir_ + "/PERFIL.INI") << vb::ToAnsi(
      "[Empresa]\r\nNome=Casa das Tintas Ltda\r\nUF=SP\r\nFilial=3\r\nNumeroSerie=123-45678\r\nUsuario=joão\r\n");
  paginas_ = {1};
  EXPECT_EQ(Executar({Banco() + ";1;1;"}), 0);
  EXPECT_EQ(PerfilEmpresa.Nome, "Casa das Tintas Ltda");
  EXPECT_EQ(PerfilEmpresa.UF, "SP");
  EXPECT_EQ(PerfilEmpresa.Filial, 3);
  EXPECT_EQ(PerfilEmpresa.NumeroSerie, "123-45678");
  EXPECT_EQ(PerfilEmpresa.Usuario, "JOÃO");
  EXPECT_EQ(PerfilEmpresa.Cidade, "");
}

// --help and --version are answered before any parsing; the version text must start the output.
TEST(Programa, HelpAndVersion) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Executar({"--help"}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Uso: ImprimeOrcamento"), std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Executar({"--version"}), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("ImprimeOrcamento ", 0), 0u);
}

// ---------------------------------------------------------------------------
// The program itself, run as the suite runs it, on real files.

namespace {

struct Saida {
  int status;
  std::string erro;  // standard error
};

// Runs the built binary through the shell from inside pasta, with the console UI and with the root
// and user profile folders under pasta. The argument is single-quoted so that semicolons and
// blanks reach the program as one word. Standard error goes to a file that is read back, and an
// exit by signal gives status -1.
Saida Rodar(const std::string& argumento, const std::string& pasta) {
  std::string erro = pasta + "/stderr.txt";
  std::string cmd = "cd '" + pasta + "' && QUELT_UI=console QUELT_ROOT='" + pasta + "/root' USERPROFILE='" + pasta +
                    "' '" QUELT_BINARY_DIR "/src/app/ImprimeOrcamento' '" + argumento + "' 2>'" + erro + "'";
  int rc = std::system(cmd.c_str());
  std::ifstream in(erro);
  std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, texto};
}

class Processo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quelt-prog-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

}  // namespace

// A path that does not exist ends with status 1 and a report on standard error that names error
// 3024, the step where the failure happened and the path.
TEST_F(Processo, MissingDatabaseIsReportedWithItsStepAndPath) {
  Saida s = Rodar("missing/QUELT.MDB;1;1;", dir_);
  EXPECT_EQ(s.status, 1);
  EXPECT_NE(s.erro.find("Ocorreu o erro 3024 na base de dados (Access)."), std::string::npos) << s.erro;
  EXPECT_NE(s.erro.find(" Erro na linha: 310"), std::string::npos) << s.erro;
  EXPECT_NE(s.erro.find("missing/QUELT.MDB"), std::string::npos) << s.erro;
}

// A file that is not a database is refused with 3343, and its contents are read back afterwards to
// check that the failed open left it unchanged.
TEST_F(Processo, FileThatIsNotADatabaseIsRefusedUntouched) {
  const std::string banco = dir_ + "/QUELT.MDB";
  std::ofstream(banco) << "isto não é uma base de dados\n";
  Saida s = Rodar(banco + ";1;1;", dir_);
  EXPECT_EQ(s.status, 1);
  EXPECT_NE(s.erro.find("Ocorreu o erro 3343"), std::string::npos) << s.erro;
  std::ifstream in(banco);
  std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(conteudo, "isto não é uma base de dados\n");
}

// The sample database tool builds a database that opens, so the run gets past the first open. The
// junk PDO.MDB then fails, and with the console UI its message goes to standard error.
TEST_F(Processo, CompanionThatDoesNotOpenEndsWithItsMessage) {
  const std::string banco = dir_ + "/QUELT.MDB";
  std::string cmd = "'" QUELT_BINARY_DIR "/tools/sampledb/quelt-sampledb' --out '" + banco + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ofstream(dir_ + "/PDO.MDB") << "lixo";
  Saida s = Rodar(banco + ";1;1;", dir_);
  EXPECT_EQ(s.status, 1);
  EXPECT_NE(s.erro.find("Ocorreu o erro3343 e a base de dados " + dir_ + "/PDO.MDB não poderá ser utilizada."),
            std::string::npos)
      << s.erro;
}

TEST_F(Processo, BadArgumentShowsNothing) {
  Saida s = Rodar("sem separador", dir_);
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(s.erro, "");
}

// The program starts once per receipt: the libraries of rarely used paths
// (downloads, the clipboard, the print scheduler, database passwords) are
// opened when those paths run, never at start, and a receipt saved as a PDF
// needs none of them. The loader's own log of a real run says what it mapped.
TEST_F(Processo, PdfRunMapsNoLibraryOfTheRarePaths) {
  const std::string banco = dir_ + "/QUELT.MDB";
  std::string cmd = "'" QUELT_BINARY_DIR "/tools/sampledb/quelt-sampledb' --out '" + banco + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The built components are copied under the run's root and working folders so that the PDF
  // destination can load them from there.
  fs::create_directories(dir_ + "/root/Windows");
  fs::create_directories(dir_ + "/Dlls");
  fs::copy_file(QUELT_BINARY_DIR "/Windows/Trelmax.dll", dir_ + "/root/Windows/Trelmax.dll");
  fs::copy_file(QUELT_BINARY_DIR "/Dlls/QueltPdf.dll", dir_ + "/Dlls/QueltPdf.dll");
  const std::string pdf = dir_ + "/saida.pdf";
  // LD_DEBUG=files makes the glibc dynamic loader log each library it maps, and LD_DEBUG_OUTPUT
  // sends that log to files named loader.<pid>, gathered below. They are set in this process so
  // the shell and the program inherit them, and are removed right after the run.
  ASSERT_EQ(::setenv("LD_DEBUG", "files", 1), 0);
  ASSERT_EQ(::setenv("LD_DEBUG_OUTPUT", (dir_ + "/loader").c_str(), 1), 0);
  // "PDF:" followed by a path saves without asking, so the run needs no dialog; the file must then
  // exist and not be empty.
  Saida s = Rodar(banco + ";6;1;0;PDF:" + pdf + ";", dir_);
  ::unsetenv("LD_DEBUG");
  ::unsetenv("LD_DEBUG_OUTPUT");
  ASSERT_EQ(s.status, 0) << s.erro;
  ASSERT_GT(fs::file_size(pdf), 0u);

  std::string log;
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (e.path().filename().string().rfind("loader.", 0) != 0) continue;
    std::ifstream in(e.path());
    log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The log is real: it names what the program does need.
  ASSERT_NE(log.find("file=libsqlite3.so"), std::string::npos) << log.substr(0, 2000);
  ASSERT_NE(log.find("QueltPdf.dll"), std::string::npos);
  for (const char* lib : {"libcurl.so", "libcups.so", "libcrypto.so"})
    EXPECT_EQ(log.find(std::string("file=") + lib), std::string::npos) << lib << " was loaded";
  // libX11 still comes in with the drawing library's own dependencies; the
  // program itself must not ask for it.
  for (size_t at = log.find("file=libX11.so"); at != std::string::npos; at = log.find("file=libX11.so", at + 1)) {
    std::string linha = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(linha.find("src/app/ImprimeOrcamento"), std::string::npos) << linha;
  }
}
