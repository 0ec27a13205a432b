/*
 * Tests the file helpers and the secret masking in a fresh temporary folder, and the error log
 * through a fixture that makes that folder the working folder, fixes the clock and records message
 * boxes through a scripted UI. Each fixture test first clears the log state and the secrets and
 * registers one password. Afterwards the clock, the server-message provider, the installation
 * folder and the working folder are all restored.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/segredos.h"
#include "support/sistema.h"
#include "support/tratamento_erro.h"
#include "vb/error.h"
#include "vb/strings.h"

namespace fs = std::filesystem;
using namespace support;

namespace {

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the XXXXXX in place, giving each test its own folder.
    std::string tmpl = (fs::temp_directory_path() / "quelt-support-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // Owner permissions are added back first so that entries a test made unreadable can still be
    // removed; errors are ignored.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Binary mode keeps CR LF and every other byte unchanged for the exact comparisons.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(Arquivos, ExisteArquivoAndPasta) {
  TempDir d;
  Write(d / "a.txt", "x");
  fs::create_directory(d / "pasta");
  EXPECT_TRUE(fExisteArquivo(d / "a.txt"));
  EXPECT_FALSE(fExisteArquivo(d / "pasta"));    // a folder is not a file
  EXPECT_FALSE(fExisteArquivo(d / "nada.txt"));
  EXPECT_FALSE(fExisteArquivo(""));
  EXPECT_TRUE(fExistePasta(d / "pasta"));
  EXPECT_FALSE(fExistePasta(d / "a.txt"));      // a file is not a folder
  EXPECT_FALSE(fExistePasta(d / "nada"));
  // root bypasses file permissions, so the mode 0 case only runs for other users.
  if (::geteuid() != 0) {                        // root reads everything
    Write(d / "fechado.txt", "x");
    ::chmod((d / "fechado.txt").c_str(), 0);
    EXPECT_FALSE(fExisteArquivo(d / "fechado.txt"));
  }
}

TEST(Arquivos, CriarPastaOneLevelOnly) {
  TempDir d;
  pCriarPasta(d / "nova");
  EXPECT_TRUE(fExistePasta(d / "nova"));
  pCriarPasta(d / "nova");  // existing: nothing happens
  try {
    // "falta" does not exist, so mkdir fails with ENOENT, reported as 76.
    pCriarPasta(d / "falta/nova");
    FAIL() << "a missing parent must fail";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 76);
  }
  Write(d / "arquivo", "x");
  try {
    // A file already at the path gives EEXIST, reported as 75.
    pCriarPasta(d / "arquivo");
    FAIL() << "a file in the way must fail";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 75);
  }
}

TEST(Arquivos, ExcluirArquivoClearsReadOnlyAndNeverFails) {
  TempDir d;
  Write(d / "ro.txt", "x");
  ::chmod((d / "ro.txt").c_str(), 0444);
  pExcluirArquivo(d / "ro.txt", false);
  EXPECT_FALSE(fs::exists(d / "ro.txt"));
  // With waiting on, a missing file still returns at once.
  pExcluirArquivo(d / "nada.txt", true);  // missing: returns at once, no error
}

TEST(Arquivos, ExcluirArquivoGivesUpAfterItsPeriods) {
  // A file nobody may delete, root included.
  const std::string preso = "/proc/version";
  ASSERT_TRUE(fExisteArquivo(preso));
  double antes = gSegundosEsperaExclusao;
  // With 0.2 s per period both periods must run out, so at least 0.4 s pass; the upper bound
  // checks that the loops do stop.
  gSegundosEsperaExclusao = 0.2;
  double inicio = sys::MonotonicSeconds();
  pExcluirArquivo(preso, true);
  double passou = sys::MonotonicSeconds() - inicio;
  gSegundosEsperaExclusao = antes;
  EXPECT_TRUE(fExisteArquivo(preso));
  EXPECT_GE(passou, 0.4);  // both periods ran out
  EXPECT_LT(passou, 2.0);
}

TEST(Arquivos, CopiarArquivo) {
  TempDir d;
  Write(d / "origem", "conteúdo novo");
  // The old destination is longer than the new content, so equal contents prove that no old bytes
  // remain.
  Write(d / "destino", "antigo, mais comprido que o novo");
  pCopiarArquivo(d / "origem", d / "destino", false);
  EXPECT_EQ(Read(d / "destino"), "conteúdo novo");
  EXPECT_TRUE(fs::exists(d / "origem"));

  pCopiarArquivo(d / "origem", d / "movido", true);
  EXPECT_EQ(Read(d / "movido"), "conteúdo novo");
  EXPECT_FALSE(fs::exists(d / "origem"));

  Write(d / "intocado", "fica");
  pCopiarArquivo(d / "falta", d / "intocado", false);  // missing source: nothing happens
  EXPECT_EQ(Read(d / "intocado"), "fica");

  Write(d / "origem2", "x");
  try {
    // The temporary file cannot be created in the missing folder, so open fails with ENOENT,
    // reported as 76.
    pCopiarArquivo(d / "origem2", d / "nao/existe/destino", false);
    FAIL() << "copy into a missing folder must fail";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 76);
  }
  // No temporary copy may remain after any of these copies, the failed one included.
  for (auto& entry : fs::directory_iterator(d.path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "temporary copy left behind";
}

TEST(Arquivos, PastaWindowsEndsWithSlash) {
  TempDir d;
  ::setenv("QUELT_WINDIR", d.path().c_str(), 1);
  EXPECT_EQ(fPastaWindows(), d.path() + "/");
  ::unsetenv("QUELT_WINDIR");
  EXPECT_EQ(fPastaWindows().back(), '/');
}

TEST(Segredos, RemovedFromEveryText) {
  LimparSegredos();
  RegistrarSegredo("vendaval");
  RegistrarSegredo("s3cr3t");
  // A registered password after ";pwd=" is removed whole, whatever the case of PWD; an
  // unregistered one keeps its key and becomes "***"; a bare registered password is masked; a
  // "pwd=" with no value stays.
  struct {
    std::string in, out;
  } cases[] = {
      {"Ocorreu o erro 3031 em C:/X/QUELT.MDB;pwd=vendaval", "Ocorreu o erro 3031 em C:/X/QUELT.MDB"},
      {";PWD=vendaval;x", ";x"},
      {"ODBC;DRIVER=SQL Server;SERVER=s;UID=sa;PWD=abc123;DATABASE=d",
       "ODBC;DRIVER=SQL Server;SERVER=s;UID=sa;PWD=***;DATABASE=d"},
      {"senha s3cr3t exposta", "senha *** exposta"},
      {"texto sem segredo", "texto sem segredo"},
      {"pwd=", "pwd="},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoverSegredos(c.in), c.out) << c.in;
  LimparSegredos();
}

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    antigo_ = fs::current_path();
    // Logs go under the working folder while gCaminhoSistema is empty, so the test moves into its
    // temporary folder.
    fs::current_path(dir_.path());
    gCaminhoSistema.clear();
    ReiniciarEstadoLog();
    LimparSegredos();
    RegistrarSegredo("vendaval");
    // A fixed clock makes every stamp predictable.
    sys::SetClock([] { return vb::Date::FromParts(2026, 12, 13, 9, 5, 7); });
  }
  void TearDown() override {
    sys::SetClock({});
    DefinirMensagensServidor({});
    LimparSegredos();
    gCaminhoSistema.clear();
    fs::current_path(antigo_);
  }
  std::string LogErr() const { return Read(dir_ / "LOGs/Log_Err.txt"); }

  TempDir dir_;
  fs::path antigo_;
  ui::ScopedScriptedUI ui_;
};

TEST_F(Log, ReportShowsBoxAndWritesStampedEntry) {
  std::string msg = "Ocorreu o erro 91 - Variável de objeto ou variável do bloco With não definida - Linha: 30";
  Sub_MsgErr_GravaLog(msg, "ClassPrinter.EndDoc");

  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0].prompt, msg + "!\r\n(ClassPrinter.EndDoc)");
  EXPECT_EQ(ui_->boxes[0].buttons, ui::vbCritical);
  // The base folder is the working folder, remembered with its trailing slash.
  EXPECT_EQ(gCaminhoSistema, dir_.path() + "/");
  // The file is converted with vb::FromAnsi before the comparison; an entry is CR LF, stamp,
  // message, "!" and the executable name with the place in parentheses.
  EXPECT_EQ(vb::FromAnsi(LogErr()), "\r\n2026/12/13 09:05:07 " + msg + "! (" + sys::ExecutableBaseName() +
                                        ":ClassPrinter.EndDoc)\r\n");
}

TEST_F(Log, EntriesAreSeparatedByAnEmptyLineAndHostEntriesAreNot) {
  sub_Grava_Log("Err", "um", true, true);
  sub_Grava_Log("Err", "dois", false, false);
  // Each Err entry starts with CR LF, leaving an empty line between entries; "dois", written with
  // both flags false, carries no stamp.
  EXPECT_EQ(LogErr(), "\r\n2026/12/13 09:05:07 um\r\n\r\ndois\r\n");

  pGravaLogHost("Host", "um", true, true);
  pGravaLogHost("Host", "dois", false, false);
  EXPECT_EQ(Read(dir_ / "LOGs/Log_Host.txt"), "2026/12/13 09:05:07 um\r\ndois\r\n");
}

TEST_F(Log, PendingStampIsReusedUnlessANewOneIsAsked) {
  sub_Grava_Log("Err", "a", true, true);
  sys::SetClock([] { return vb::Date::FromParts(2026, 12, 13, 23, 59, 59); });
  // A stamped entry that asks for no new stamp reuses the pending one, so "b" still shows 09:05:07
  // after the clock moved; "c" asks for a new stamp.
  sub_Grava_Log("Err", "b", true, false);  // the pending stamp of the first entry
  sub_Grava_Log("Err", "c", true, true);
  EXPECT_EQ(LogErr(),
            "\r\n2026/12/13 09:05:07 a\r\n\r\n2026/12/13 09:05:07 b\r\n\r\n2026/12/13 23:59:59 c\r\n");
}

TEST_F(Log, SecretsNeverReachLogOrBox) {
  std::string msg = "Ocorreu o erro 3031 - Senha inválida em /dados/QUELT.MDB;pwd=vendaval";
  Sub_MsgErr_GravaLog(msg, "Camada_BaseDados.BASE_Definir");
  // The host writer masks too: an unregistered PWD value becomes "***".
  pGravaLogHost("Err", "ODBC;UID=sa;PWD=segredo;DATABASE=x", false, false);
  std::string log = LogErr();
  EXPECT_EQ(log.find("vendaval"), std::string::npos);
  EXPECT_EQ(log.find("segredo"), std::string::npos);
  EXPECT_NE(log.find("PWD=***"), std::string::npos);
  EXPECT_EQ(ui_->boxes.at(0).prompt.find("vendaval"), std::string::npos);
}

TEST_F(Log, OversizedLogIsStartedAfreshOncePerRun) {
  fs::create_directory(dir_ / "LOGs");
  {
    std::ofstream f(dir_ / "LOGs/Log_Err.txt", std::ios::binary);
    // Seeking to 80 MiB minus one and writing one byte makes an 80 MiB file without writing the
    // data.
    f.seekp(80LL * 1048576 - 1);
    f.put('x');
  }
  sub_Grava_Log("Err", "novo", false, false);
  EXPECT_EQ(LogErr(), "\r\nnovo\r\n");

  // Later in the same run the size is not looked at again.
  ReiniciarEstadoLog();
  sub_Grava_Log("Err", "x", false, false);  // first check of this "run": small file stays
  EXPECT_EQ(LogErr(), "\r\nnovo\r\n\r\nx\r\n");
  // The file now grows past 76 MiB, yet the next entry is appended, since the size was already
  // checked once in this run.
  fs::resize_file(dir_ / "LOGs/Log_Err.txt", 76LL * 1048576);
  sub_Grava_Log("Err", "y", false, false);
  EXPECT_GT(fs::file_size(dir_ / "LOGs/Log_Err.txt"), 76ULL * 1048576);
}

TEST_F(Log, ServerMessagesAreAppendedAndNotAskedWhileReporting) {
  int chamadas = 0;
  DefinirMensagensServidor([&] {
    ++chamadas;
    // The provider reports its own failure through the reporter.
    Sub_MsgErr_GravaLog("Ocorreu o erro 5 - falha", "Camada_BaseDados.Func_Get_Error_DAO");
    // The provider's own report is nested in the outer one; chamadas staying 1 shows that the
    // nested report does not call the provider again.
    return std::string("\r\n(1205-deadlock)");
  });
  std::string msg = "Ocorreu o erro 3146 - ODBC";
  Sub_MsgErr_GravaLog(msg, "Camada_BaseDados.COMANDO_Executar");
  EXPECT_EQ(chamadas, 1);
  // The server text is appended to msg itself; the nested box comes first, so the outer report is
  // box 1.
  EXPECT_EQ(msg, "Ocorreu o erro 3146 - ODBC\r\n(1205-deadlock)");
  ASSERT_EQ(ui_->boxes.size(), 2u);
  EXPECT_EQ(ui_->boxes[1].prompt, msg + "!\r\n(Camada_BaseDados.COMANDO_Executar)");
}

TEST_F(Log, WriterFailureIsShownAndSwallowed) {
  // A file named LOGs blocks the log folder, so writing fails with 75; the failure appears in a
  // box and the call returns normally.
  Write(dir_ / "LOGs", "a file where the folder should be");
  sub_Grava_Log("Err", "perdido", true, true);
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0].prompt.rfind("Ocorreu o erro 75 - ", 0), 0u);
  EXPECT_NE(ui_->boxes[0].prompt.find("! (mod_TratamentoErro.sub_Grava_Log)"), std::string::npos);
}
