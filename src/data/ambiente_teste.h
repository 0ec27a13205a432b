// Test fixture shared by the data layer's tests: a private folder that stands
// for the drive root, the Windows folder, the user's profile and the
// installation folder, a fixed clock and a scripted user interface. Nothing
// of the user's real settings is touched.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/camada_base_dados.h"
#include "platform/dao/dao.h"
#include "platform/profile/profile.h"
#include "platform/sys/sys.h"
#include "platform/ui/ui.h"
#include "support/segredos.h"
#include "support/sistema.h"
#include "support/tratamento_erro.h"
#include "vb/date.h"
#include "vb/strings.h"

namespace data::teste {

class AmbienteDados : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string padrao = (std::filesystem::temp_directory_path() / "quelt-data-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(padrao.data()));
    raiz_ = padrao;
    perfil_ = raiz_ + "/perfil";
    sistema_ = raiz_ + "/sistema/";
    std::filesystem::create_directories(perfil_);
    std::filesystem::create_directories(sistema_);
    std::filesystem::create_directories(raiz_ + "/raiz/Temp");
    for (const char* nome : {"HOME", "USERPROFILE", "QUELT_ROOT", "QUELT_WINDIR"}) {
      const char* v = getenv(nome);
      guardados_[nome] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    setenv("HOME", perfil_.c_str(), 1);
    setenv("USERPROFILE", perfil_.c_str(), 1);
    setenv("QUELT_ROOT", (raiz_ + "/raiz/").c_str(), 1);
    setenv("QUELT_WINDIR", (raiz_ + "/raiz/Windows/").c_str(), 1);
    support::gCaminhoSistema = sistema_;
    support::ReiniciarEstadoLog();
    sys::SetClock([] { return vb::Date::FromParts(2026, 12, 13, 10, 20, 30); });
    profile::ClearProfileCache();
    ui_ = std::make_unique<ui::ScopedScriptedUI>();
  }

  void TearDown() override {
    LiberarCamada();
    DefinirFonteMaquina({});
    gCaminhoBancoLinhaComando.clear();
    ui_.reset();
    sys::SetClock({});
    support::gCaminhoSistema.clear();
    support::ReiniciarEstadoLog();
    support::LimparSegredos();
    for (auto& [nome, valor] : guardados_) {
      if (valor) setenv(nome.c_str(), valor->c_str(), 1);
      else unsetenv(nome.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(raiz_, ec);
  }

  ui::ScriptedUI& Ui() { return **ui_; }

  // The error log, read back from the code page it is written in; "" when absent.
  std::string LogErr() const {
    std::ifstream f(sistema_ + "LOGs/Log_Err.txt", std::ios::binary);
    if (!f) return {};
    std::stringstream s;
    s << f.rdbuf();
    return vb::FromAnsi(s.str());
  }

  // A suite database: TABELA_CONFIG with one row (Versao, MINHA_UN; an empty
  // text stands for Null) unless semConfig. Made through the engine, closed.
  static void CriarBancoSuite(const std::string& caminho, const std::string& senha = ";pwd=vendaval",
                              const std::string& versao = "9.5", const std::string& un = "3",
                              bool semConfig = false) {
    dao::Database db = dao::DBEngine::Instance().CreateDatabase(caminho, senha);
    if (!semConfig) {
      db.Execute("CREATE TABLE TABELA_CONFIG (VERSAO TEXT(20), MINHA_UN INTEGER, EMPRESA TEXT(50))");
      db.Execute("INSERT INTO TABELA_CONFIG (VERSAO, MINHA_UN, EMPRESA) VALUES (" +
                 (versao.empty() ? std::string("NULL") : "'" + versao + "'") + ", " + (un.empty() ? "NULL" : un) +
                 ", 'Loja')");
    }
    db.Close();
  }

  // A SQL Server front-end: TABELA_CONFIG is a link with that link text, and a
  // local table TABELA_MARCA with one row tells one copy from another.
  static void CriarFrontEnd(const std::string& caminho, const std::string& conexao,
                            const std::string& marca = "original") {
    dao::Database db = dao::DBEngine::Instance().CreateDatabase(caminho, ";pwd=vendaval");
    dao::TableDef link = db.CreateTableDef("TABELA_CONFIG", 0, "TABELA_CONFIG", conexao);
    db.TableDefs().Append(link);
    db.Execute("CREATE TABLE TABELA_MARCA (MARCA TEXT(20))");
    db.Execute("INSERT INTO TABELA_MARCA (MARCA) VALUES ('" + marca + "')");
    db.Close();
  }

  // The marker of a front-end file ("" when it has none).
  static std::string Marca(const std::string& caminho) {
    dao::Database db = dao::DBEngine::Instance().OpenDatabase(caminho, false, true, ";pwd=vendaval");
    dao::Recordset rs = db.OpenRecordset("SELECT MARCA FROM TABELA_MARCA", dao::dbOpenSnapshot);
    return rs.Eof() ? std::string() : vb::CStr(rs("MARCA"));
  }

  static void EscreverArquivo(const std::string& caminho, const std::string& conteudo) {
    std::ofstream f(caminho, std::ios::binary);
    f << conteudo;
  }

  std::string raiz_, perfil_, sistema_;

 private:
  std::unique_ptr<ui::ScopedScriptedUI> ui_;
  std::map<std::string, std::optional<std::string>> guardados_;
};

}  // namespace data::teste
