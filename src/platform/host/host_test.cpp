// The component host: the installation test, controls, versions read from real
// library files, the private copy, the folders, the save dialog, the error
// reporter and downloads from a real HTTPS server on loopback.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/host/download.h"
#include "platform/host/trelmax.h"
#include "platform/host/versao_arquivo.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/arquivos.h"
#include "support/sistema.h"
#include "support/tratamento_erro.h"
#include "vb/error.h"

namespace fs = std::filesystem;
using host::Trelmax;
using ::testing::HasSubstr;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A copy of a real component library whose version stamp says `version`.
void Stamped(const std::string& path, const std::string& version) {
  fs::copy_file(QUELT_HOST_FILE, path, fs::copy_options::overwrite_existing);
  auto stamp = host::LocalizarCarimboVersao(path);
  ASSERT_TRUE(stamp);
  ASSERT_LT(version.size(), stamp->capacidade);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(stamp->offset));
  std::string padded = version;
  padded.resize(stamp->capacidade, '\0');
  f.write(padded.data(), static_cast<std::streamsize>(padded.size()));
}

long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    return e.Number();
  }
  return 0;
}

class EnvSandbox {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  ~EnvSandbox() {
    for (auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quelt-host-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    windir_ = dir_ + "/root/Windows/";
    home_ = dir_ + "/home";
    sistema_ = dir_ + "/sistema/";
    fs::create_directories(windir_);
    fs::create_directories(home_);
    fs::create_directories(sistema_ + "Dlls");
    env_.Set("QUELT_ROOT", dir_ + "/root/");
    env_.Set("QUELT_WINDIR", windir_);
    env_.Set("USERPROFILE", home_);
    env_.Set("HOME", home_);
    fs::copy_file(QUELT_HOST_FILE, windir_ + "Trelmax.dll");
    savedSistema_ = support::gCaminhoSistema;
    support::gCaminhoSistema = sistema_;
    support::ReiniciarEstadoLog();
    Trelmax::Unload();
  }

  void TearDown() override {
    Trelmax::Unload();
    support::gCaminhoSistema = savedSistema_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  Trelmax& F() { return Trelmax::Form(); }

  ui::ScopedScriptedUI ui_;
  EnvSandbox env_;
  std::string dir_, windir_, home_, sistema_, savedSistema_;
};

// ---------------------------------------------------------------------------
// Installation test and controls

TEST_F(HostTest, InicializarTestsOncePerRunUnlessRedone) {
  EXPECT_FALSE(F().Inicializado());
  EXPECT_FALSE(F().Inicializar(false));  // the test ran now
  EXPECT_TRUE(F().Inicializado());
  EXPECT_TRUE(F().Instalado());
  EXPECT_EQ(F().ControlCount(), 0);      // the test control is gone again

  fs::remove(windir_ + "Trelmax.dll");
  EXPECT_TRUE(F().Inicializar(false));   // already ran: no new test
  EXPECT_TRUE(F().Instalado());
  EXPECT_FALSE(F().Inicializar(true));   // redone: the host is missing now
  EXPECT_FALSE(F().Instalado());
  EXPECT_TRUE(ui_->boxes.empty());       // never a message

  // A file of that name that is not a host component is not installed either.
  WriteFile(windir_ + "Trelmax.dll", "MZ não é uma biblioteca");
  EXPECT_FALSE(F().Inicializar(true));
  EXPECT_FALSE(F().Instalado());
}

TEST_F(HostTest, HostFileNameComparesWithoutRegardToCase) {
  fs::rename(windir_ + "Trelmax.dll", windir_ + "TRELMAX.DLL");
  F().Inicializar(true);
  EXPECT_TRUE(F().Instalado());
  EXPECT_EQ(F().ArquivoHost(), windir_ + "TRELMAX.DLL");
  EXPECT_EQ(host::ResolverNomeArquivo(windir_ + "trelmax.dll"), windir_ + "TRELMAX.DLL");
  EXPECT_EQ(host::ResolverNomeArquivo(windir_ + "outro.dll"), windir_ + "outro.dll");
}

TEST_F(HostTest, ControlsByNameOnTheForm) {
  auto& a = F().AddControl("Trelmax.HostContainer", "4500exContainer");
  EXPECT_EQ(a.Name(), "4500exContainer");
  EXPECT_FALSE(a.Visible);
  EXPECT_EQ(F().Control("4500EXCONTAINER"), &a);
  EXPECT_EQ(ErrorOf([&] { F().AddControl("Trelmax.HostContainer", "4500exContainer"); }), 727);
  EXPECT_EQ(ErrorOf([&] { F().AddControl("Outra.Classe", "x"); }), 429);
  EXPECT_EQ(ErrorOf([&] { F().RemoveControl("nao-existe"); }), 730);

  // The control's own members before anything is loaded.
  a.object().Let("Dlls", "/caminho/QueltPdf.dll");
  EXPECT_EQ(vb::CStr(a.object().Get("Dlls")), "/caminho/QueltPdf.dll");
  EXPECT_EQ(ErrorOf([&] { a.object().Executar("CurrentX.Get"); }), 438);
  EXPECT_NO_THROW(a.object().Call("UnloadControl"));

  F().RemoveControl("4500excontainer");
  EXPECT_EQ(F().ControlCount(), 0);
  fs::remove(windir_ + "Trelmax.dll");
  try {
    F().AddControl("Trelmax.HostContainer", "y");
    FAIL();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 429);
    EXPECT_THAT(e.Description(), HasSubstr("Trelmax.HostContainer"));
  }
}

// ---------------------------------------------------------------------------
// Versions

TEST_F(HostTest, VersionFormated) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"10.1.1", "10.01.001.000"},   {"10.01.001", "10.01.001.000"}, {"9.5", "09.05.000.000"},
      {"", "00.00.000.000"},         {"1.2.3.4.5", "01.02.003.004"}, {"10..1", "10.00.001.000"},
      {"123.4567.89.1", "123.4567.089.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(F().VersionFormated(c.in), c.out) << c.in;
  // Compared as text, the comparable form orders versions.
  EXPECT_LT(F().VersionFormated("9.5"), F().VersionFormated("10.1.1"));
  EXPECT_LT(F().VersionFormated("10.1.1"), F().VersionFormated("10.1.10"));
}

TEST_F(HostTest, GetFileVersionReadsTheStampOfTheFile) {
  struct {
    const char* stamp;
    const char* version;
    const char* formatted;
  } cases[] = {
      {"10.1.1.0", "10.01.001", "10.01.001.000"},
      {"9.5", "9.05.000", "09.05.000.000"},
      {"10.2.15.7", "10.02.015", "10.02.015.000"},
      {"11", "11.00.000", "11.00.000.000"},
  };
  for (const auto& c : cases) {
    std::string f = dir_ + "/c.dll";
    Stamped(f, c.stamp);
    EXPECT_EQ(host::VersaoArquivoBruta(f), c.stamp);
    EXPECT_EQ(F().GetFileVersion(f), c.version) << c.stamp;
    EXPECT_EQ(F().FileVersionFormated(f), c.formatted) << c.stamp;
  }
  // The host file as built carries its own stamp.
  EXPECT_EQ(F().GetFileVersion(QUELT_HOST_FILE), "10.01.001");

  // No stamp: a text file, a missing file, an ELF file without our note.
  WriteFile(dir_ + "/texto.dll", "sem versão");
  EXPECT_EQ(F().GetFileVersion(dir_ + "/texto.dll"), "");
  EXPECT_EQ(F().FileVersionFormated(dir_ + "/texto.dll"), "00.00.000.000");
  EXPECT_EQ(F().GetFileVersion(dir_ + "/nada.dll"), "");
  EXPECT_EQ(F().GetFileVersion("/bin/sh"), "");

  // A stamp that is not a version goes back to the caller.
  Stamped(dir_ + "/ruim.dll", "dez.1");
  EXPECT_EQ(ErrorOf([&] { F().GetFileVersion(dir_ + "/ruim.dll"); }), 13);
}

TEST_F(HostTest, Desatualizado) {
  Stamped(windir_ + "Trelmax.dll", "10.1.1.0");
  Stamped(sistema_ + "Dlls/QueltPdf.dll", "10.1.0.9");
  Stamped(dir_ + "/outro.dll", "10.1.1.0");
  WriteFile(dir_ + "/semversao.dll", "x");
  struct {
    const char* arquivo;
    const char* minima;
    bool desatualizado;
  } cases[] = {
      // The host's name examines the host file in the Windows folder, whatever the folder.
      {"Trelmax.dll", "", false},
      {"C:\\Outra\\Pasta\\trelmax.dll ", "", false},
      {"/nao/existe/TRELMAX.DLL", "", false},
      {"Trelmax.dll", "10.1.2", true},
      // The PDF component's name examines the suite's DLL folder.
      {"QueltPdf.dll", "", true},
      {"QueltPdf.dll", "10.1", false},
      // Any other file is itself; an empty minimum is no minimum.
      {"OUTRO.DLL", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    std::string arquivo = c.arquivo;
    if (arquivo == "OUTRO.DLL") arquivo = dir_ + "/outro.dll";
    EXPECT_EQ(F().Desatualizado(arquivo, c.minima), c.desatualizado) << c.arquivo << " " << c.minima;
  }
  EXPECT_FALSE(F().Desatualizado(dir_ + "/outro.dll", "10.1.1"));
  EXPECT_TRUE(F().Desatualizado(dir_ + "/outro.dll", "10.1.1.1"));
  EXPECT_TRUE(F().Desatualizado(dir_ + "/semversao.dll", "0.0.0.1"));
  // A missing component is outdated.
  fs::remove(windir_ + "Trelmax.dll");
  EXPECT_TRUE(F().Desatualizado("Trelmax.dll"));
  Stamped(windir_ + "Trelmax.dll", "9.5");
  EXPECT_TRUE(F().Desatualizado("Trelmax.dll"));
}

TEST_F(HostTest, PrivateCopyIsRefreshedOnlyByANewerVersion) {
  std::string origem = sistema_ + "Dlls/QueltPdf.dll";
  std::string copia = F().CaminhoProfileTempDLLsDotNet() + "QueltPdf.dll";
  EXPECT_FALSE(F().AtualizarCopiaPrivada(origem, copia));  // no source: nothing
  EXPECT_FALSE(fs::exists(copia));

  Stamped(origem, "10.1.1.0");
  EXPECT_TRUE(F().AtualizarCopiaPrivada(origem, copia));  // no copy yet
  EXPECT_EQ(F().GetFileVersion(copia), "10.01.001");
  EXPECT_TRUE(fs::exists(origem));                         // the source is kept

  // Same version: the copy stays as it is, even when the bytes differ.
  Stamped(copia, "10.1.1.0");
  { std::ofstream(copia, std::ios::app) << "marca"; }
  std::string antes = ReadFile(copia);
  EXPECT_FALSE(F().AtualizarCopiaPrivada(origem, copia));
  EXPECT_EQ(ReadFile(copia), antes);

  // An older source never replaces the copy; a newer one does.
  Stamped(origem, "10.0.9.0");
  EXPECT_FALSE(F().AtualizarCopiaPrivada(origem, copia));
  EXPECT_EQ(ReadFile(copia), antes);
  Stamped(origem, "10.1.10.0");
  EXPECT_TRUE(F().AtualizarCopiaPrivada(origem, copia));
  EXPECT_EQ(F().GetFileVersion(copia), "10.01.010");

  // The suite's file spelt otherwise on disk is the same file.
  fs::rename(origem, sistema_ + "Dlls/QUELTPDF.DLL");
  Stamped(sistema_ + "Dlls/QUELTPDF.DLL", "10.2.0.0");
  EXPECT_TRUE(F().AtualizarCopiaPrivada(origem, copia));
  EXPECT_EQ(F().GetFileVersion(copia), "10.02.000");
}

// ---------------------------------------------------------------------------
// Folders, utilities, dialog, reporter

TEST_F(HostTest, ProfileFoldersAreMadeOncePerRun) {
  std::string dlls = F().CaminhoProfileTempDLLsDotNet();
  EXPECT_EQ(dlls, home_ + "/Temp/Quelt/Dlls/");
  EXPECT_TRUE(fs::is_directory(dlls));
  fs::remove_all(home_ + "/Temp");
  EXPECT_EQ(F().CaminhoProfileTempDLLsDotNet(), dlls);  // cached: not made again
  EXPECT_FALSE(fs::exists(home_ + "/Temp"));
  EXPECT_EQ(F().GetCaminhoProfileTemp(), home_ + "/Temp/");
  EXPECT_TRUE(fs::is_directory(home_ + "/Temp"));
  Trelmax::Unload();  // a new run
  EXPECT_EQ(F().CaminhoProfileTempDLLsDotNet(), dlls);
  EXPECT_TRUE(fs::is_directory(dlls));
}

TEST_F(HostTest, FileUtilitiesAreTheSharedOnes) {
  std::string a = dir_ + "/a.txt", b = dir_ + "/b.txt";
  WriteFile(a, "conteúdo");
  EXPECT_TRUE(F().ExisteArquivo(a));
  EXPECT_FALSE(F().ExisteArquivo(dir_));
  EXPECT_TRUE(F().ExisteDiretorio(dir_));
  EXPECT_FALSE(F().ExisteDiretorio(a));
  F().CopiarArquivo(a, b, true);
  EXPECT_EQ(ReadFile(b), "conteúdo");
  EXPECT_FALSE(fs::exists(a));
  F().ExcluirArquivo(b, false);
  EXPECT_FALSE(fs::exists(b));
  F().CriarDiretorio(dir_ + "/nova");
  EXPECT_TRUE(fs::is_directory(dir_ + "/nova"));
  EXPECT_EQ(ErrorOf([&] { F().CriarDiretorio(dir_ + "/x/y"); }), 76);  // one level only
}

TEST_F(HostTest, SaveDialog) {
  F().CD.InitDir = sistema_ + "PDF/";
  F().CD.Filter = "Arquivo PDF (*.pdf)|*.pdf";
  F().CD.FileName = "Orçamento_000123.PDF";
  ui_->saveAnswers.push_back(dir_ + "/escolhido.pdf");
  F().CD.ShowSave();
  EXPECT_EQ(F().CD.FileName, dir_ + "/escolhido.pdf");
  ASSERT_EQ(ui_->saveRequests.size(), 1u);
  EXPECT_EQ(ui_->saveRequests[0].initialDir, sistema_ + "PDF/");
  EXPECT_EQ(ui_->saveRequests[0].filter, "Arquivo PDF (*.pdf)|*.pdf");
  EXPECT_EQ(ui_->saveRequests[0].fileName, "Orçamento_000123.PDF");

  ui_->saveAnswers.push_back(std::nullopt);
  EXPECT_EQ(ErrorOf([&] { F().CD.ShowSave(); }), 32755);
  EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(HostTest, ReporterShowsAndLogsWithTheHostsRules) {
  F().Sub_MsgErr_GravaLog("Ocorreu o erro 91 - Objeto - Linha: 30", "ClassPrinter.EndDoc");
  ASSERT_EQ(ui_->boxes.size(), 1u);
  EXPECT_EQ(ui_->boxes[0].prompt, "Ocorreu o erro 91 - Objeto - Linha: 30!\r\n(ClassPrinter.EndDoc)");
  std::string log = ReadFile(sistema_ + "LOGs/Log_Err.txt");
  EXPECT_THAT(log, HasSubstr("Ocorreu o erro 91 - Objeto - Linha: 30! ("));
  EXPECT_THAT(log, HasSubstr(":ClassPrinter.EndDoc)\r\n"));
  EXPECT_NE(log.substr(0, 2), "\r\n");  // the host's writer puts no empty line first
}

// ---------------------------------------------------------------------------
// Downloads from a real HTTPS server on loopback

// A private CA-less self-signed certificate and two servers over one folder:
// HTTPS, and plain HTTP.
class DownloadTest : public HostTest {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "quelt-https-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    srv_ = tmpl;
    www_ = srv_ + "/www";
    fs::create_directories(www_ + "/Download/Quelt9/Customizacoes");
    std::string cmd = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
                      " -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
                      " -keyout '" + srv_ + "/key.pem' -out '" + srv_ + "/cert.pem' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "openssl";
    plainPort_ = Start({"--plain"}, "plain");
    ASSERT_GT(plainPort_, 0);
    httpsPort_ = Start({"--cert", srv_ + "/cert.pem", "--key", srv_ + "/key.pem", "--redirect-to",
                        "http://127.0.0.1:" + std::to_string(plainPort_) + "/"},
                       "https");
    ASSERT_GT(httpsPort_, 0);
  }

  static void TearDownTestSuite() {
    for (int pid : pids_) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    pids_.clear();
    std::error_code ec;
    fs::remove_all(srv_, ec);
  }

  // Starts the server script; returns its port, or 0.
  static int Start(std::vector<std::string> extra, const std::string& name) {
    std::string portFile = srv_ + "/" + name + ".port";
    std::vector<std::string> argv = {"/usr/bin/python3", QUELT_SOURCE_DIR "/scripts/https-test-server",
                                     "--dir", www_, "--port-file", portFile};
    argv.insert(argv.end(), extra.begin(), extra.end());
    int pid = sys::Spawn(argv, false);
    if (pid <= 0) return 0;
    pids_.push_back(pid);
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(portFile)) return std::atoi(ReadFile(portFile).c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  void SetUp() override {
    HostTest::SetUp();
    env_.Set("QUELT_CA_FILE", srv_ + "/cert.pem");
    env_.Set("QUELT_DOWNLOAD_SERVER", Https());
  }

  static std::string Https() { return "https://127.0.0.1:" + std::to_string(httpsPort_); }
  static std::string Plain() { return "http://127.0.0.1:" + std::to_string(plainPort_); }

  // Publishes a file, and its checksum line unless told otherwise.
  static void Publish(const std::string& name, const std::string& content,
                      std::optional<std::string> checksumOf = std::string("\x01")) {
    std::string path = www_ + "/Download/Quelt9/Customizacoes/" + name;
    WriteFile(path, content);
    fs::remove(path + ".sha256");
    if (!checksumOf) return;
    std::string of = *checksumOf == "\x01" ? content : *checksumOf;
    WriteFile(srv_ + "/tmp", of);
    std::string line;
    FILE* p = ::popen(("sha256sum '" + srv_ + "/tmp'").c_str(), "r");
    char buf[256] = {};
    if (p && std::fgets(buf, sizeof buf, p)) line = buf;
    if (p) ::pclose(p);
    WriteFile(path + ".sha256", line.substr(0, 64) + "  " + name + "\n");
  }

  // The suite folder holds nothing but what is expected (no temporary file).
  std::vector<std::string> DllsFolder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sistema_ + "Dlls")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  static inline std::string srv_, www_;
  static inline int httpsPort_ = 0, plainPort_ = 0;
  static inline std::vector<int> pids_;
};

TEST_F(DownloadTest, AcceptedOnlyOverHttpsWithTheMatchingChecksum) {
  std::string content(200000, 'c');
  content += "componente 10.2";
  Publish("QueltPdf.dll", content);
  EXPECT_TRUE(F().Download("QueltPdf.dll")) << host::UltimoErroDownload();
  EXPECT_EQ(ReadFile(sistema_ + "Dlls/QueltPdf.dll"), content);
  EXPECT_EQ(DllsFolder(), std::vector<std::string>{"QueltPdf.dll"});

  // DownloadDotNet also refreshes the private copy and keeps the suite's.
  Publish("QueltPdf.dll", content + " bis");
  EXPECT_TRUE(F().DownloadDotNet("QueltPdf.dll")) << host::UltimoErroDownload();
  EXPECT_EQ(ReadFile(F().CaminhoProfileTempDLLsDotNet() + "QueltPdf.dll"), content + " bis");
  EXPECT_EQ(ReadFile(sistema_ + "Dlls/QueltPdf.dll"), content + " bis");
}

TEST_F(DownloadTest, RefusedWithAWrongOrMissingChecksumLeavingTheOldFile) {
  WriteFile(sistema_ + "Dlls/QueltPdf.dll", "versão boa");
  Publish("QueltPdf.dll", "versão adulterada", std::string("outra coisa"));
  EXPECT_FALSE(F().Download("QueltPdf.dll"));
  EXPECT_THAT(host::UltimoErroDownload(), HasSubstr("SHA-256"));
  EXPECT_EQ(ReadFile(sistema_ + "Dlls/QueltPdf.dll"), "versão boa");
  EXPECT_EQ(DllsFolder(), std::vector<std::string>{"QueltPdf.dll"});

  Publish("QueltPdf.dll", "sem soma publicada", std::nullopt);
  EXPECT_FALSE(F().Download("QueltPdf.dll"));
  EXPECT_EQ(ReadFile(sistema_ + "Dlls/QueltPdf.dll"), "versão boa");

  // DownloadDotNet copies nothing when the download failed.
  EXPECT_FALSE(F().DownloadDotNet("QueltPdf.dll"));
  EXPECT_FALSE(fs::exists(F().CaminhoProfileTempDLLsDotNet() + "QueltPdf.dll"));

  EXPECT_FALSE(F().Download("NaoPublicado.dll"));
  EXPECT_EQ(DllsFolder(), std::vector<std::string>{"QueltPdf.dll"});
}

TEST_F(DownloadTest, RefusedOverPlainHttpRedirectsAndUntrustedCertificates) {
  Publish("QueltPdf.dll", "componente");
  // The same file, published correctly, over plain HTTP.
  env_.Set("QUELT_DOWNLOAD_SERVER", Plain());
  EXPECT_FALSE(F().Download("QueltPdf.dll"));
  EXPECT_THAT(host::UltimoErroDownload(), HasSubstr("HTTPS"));
  // An HTTPS address that redirects to plain HTTP.
  EXPECT_FALSE(F().DownloadFile(Https() + "/redirect/Download/Quelt9/Customizacoes/QueltPdf.dll",
                                sistema_ + "Dlls/QueltPdf.dll"));
  // A server whose certificate we do not trust.
  env_.Set("QUELT_DOWNLOAD_SERVER", Https());
  env_.Set("QUELT_CA_FILE", std::nullopt);
  EXPECT_FALSE(F().Download("QueltPdf.dll"));
  EXPECT_TRUE(DllsFolder().empty());
  // And with it trusted again, the same download works: the refusals above
  // were about the channel, not the file.
  env_.Set("QUELT_CA_FILE", srv_ + "/cert.pem");
  EXPECT_TRUE(F().Download("QueltPdf.dll")) << host::UltimoErroDownload();
}

TEST_F(DownloadTest, OnlyPlainFileNames) {
  for (const char* bad : {"../QueltPdf.dll", "a/b.dll", "..", "", "a\\b.dll"})
    EXPECT_EQ(ErrorOf([&] { F().Download(bad); }), 52) << bad;
}

}  // namespace
