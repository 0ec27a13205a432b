// Test fixture of the receipt's data tests: a private copy of the sample suite
// database (company in SP; documents by LINK, see tools/sampledb/README.md)
// opened as the program opens it, inside the data layer's private test
// environment (nothing of the user's real settings is touched).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "config/config_base.h"
#include "config/config_ini.h"
#include "data/ambiente_teste.h"
#include "data/camada_base_dados.h"
#include "receipt/dados_documento.h"
#include "receipt/substituicao.h"
#include "support/estado.h"
#include "tools/sampledb/sampledb.h"

namespace receipt::teste {

class BancoAmostra : public data::teste::AmbienteDados {
 protected:
  // The sample database is made once per test program and copied for each test.
  static void SetUpTestSuite() {
    std::string padrao = (std::filesystem::temp_directory_path() / "quelt-rdata-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(padrao.data()));
    PastaModelo() = padrao;
    sampledb::Options o;
    o.out = padrao + "/QUELT.MDB";
    sampledb::Build(o);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(PastaModelo(), ec);
  }

  void SetUp() override {
    AmbienteDados::SetUp();
    support::LimparEstado();
    config::SetNomeArquivoINI("QUELT.INI");
    config::ResetConfigINI();
    banco_ = raiz_ + "/QUELT.MDB";
    std::filesystem::copy_file(PastaModelo() + "/QUELT.MDB", banco_);
    support::gCaminhoBanco = banco_;
    data::AbrirBancoDoTrabalho(banco_);
  }

  void TearDown() override {
    LimparDadosDocumento();
    LimparContextoTributario();
    config::LiberarConfigBASE();
    config::ResetConfigINI();
    support::LimparEstado();
    AmbienteDados::TearDown();
  }

  static void Executar(const std::string& sql) { data::Banco().COMANDO_Executar(sql, true); }

  static std::string& PastaModelo() {
    static std::string pasta;
    return pasta;
  }

  std::string banco_;
};

}  // namespace receipt::teste
