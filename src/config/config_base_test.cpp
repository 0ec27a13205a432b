// configBASE and the feature switches, on copies of the sample suite database
// (its TABELA_CONFIG row: UF "SP", MINHA_UN 1, Legenda_Agrupamento
// "Ambientes"; switches 9002 yes, 9004 no, 9027 yes, 9100 no, 9101 no, 9115 no).
#include "config/config_base.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "config/config_ini.h"
#include "data/ambiente_teste.h"
#include "data/camada_base_dados.h"
#include "support/estado.h"
#include "support/segredos.h"
#include "tools/sampledb/sampledb.h"
#include "vb/variant.h"

namespace config {
namespace {

// Each test works on a fresh copy of one sample database built once per suite, so one test's
// writes never reach another.
class ConfigBase : public data::teste::AmbienteDados {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the XXXXXX in place, so the string becomes the real folder name.
    std::string padrao = (std::filesystem::temp_directory_path() / "quelt-cfgbase-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(padrao.data()));
    Modelo() = padrao;
    sampledb::Options o;
    o.out = padrao + "/QUELT.MDB";
    sampledb::Build(o);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    std::filesystem::remove_all(Modelo(), ec);
  }
  static std::string& Modelo() {
    static std::string pasta;
    return pasta;
  }

  void SetUp() override {
    AmbienteDados::SetUp();
    // Shared state is cleared before and after each test, so PerfilEmpresa.Usuario and the INI
    // settings start empty.
    support::LimparEstado();
    SetNomeArquivoINI("QUELT.INI");
    ResetConfigINI();
    const std::string banco = raiz_ + "/QUELT.MDB";
    // copy_file throws when the target already exists, so raiz_ must be new for each test.
    std::filesystem::copy_file(Modelo() + "/QUELT.MDB", banco);
    data::AbrirBancoDoTrabalho(banco);
  }
  void TearDown() override {
    // The shared object is dropped before the data environment is torn down, so the next test
    // loads from its own copy.
    LiberarConfigBASE();
    ResetConfigINI();
    support::LimparEstado();
    AmbienteDados::TearDown();
  }

  static void Executar(const std::string& sql) { data::Banco().COMANDO_Executar(sql, true); }

  // The first value of a query; Null when it has no row.
  static vb::Variant Valor(const std::string& sql) {
    auto rs = data::Banco().CONSULTA_Carregar(sql);
    // Null stands for "no row", which the tests use to show that nothing was written.
    return rs->Eof() ? vb::Variant(vb::Null) : rs->Fields(0L).Value();
  }
  static vb::Variant Chave(int32_t codigo) {
    return Valor("SELECT HABILITADO FROM TABELA_HABILITA WHERE CODIGO = " + std::to_string(codigo) +
                 " AND FUNCIONARIO = 0");
  }

  void EscreverINI(const std::string& conteudo) {
    // Written byte for byte, CRLF line ends included, to the QUELT.INI from which the starting
    // row's password is read in this environment.
    std::ofstream(raiz_ + "/raiz/Temp/QUELT.INI", std::ios::binary) << conteudo;
  }
};

TEST_F(ConfigBase, EmptyTableGainsTheStartingRow) {
  EscreverINI("[Base de Dados]\r\nSenhaInicialConfig=q7#Lx\r\n");
  // With every row deleted, the constructor adds the starting row and then reads its columns.
  Executar("DELETE FROM TABELA_CONFIG");
  configBASE c;
  EXPECT_EQ("RS", c.UFLocal);
  // MINHA_UN is 0 because the starting row stores 0, not because of the Null fallback of 1.
  EXPECT_EQ(0, c.MinhaUN);
  EXPECT_EQ(0, c.DiasFolga);
  EXPECT_EQ("Ambientes", c.AgrupamentoPDO);
  EXPECT_EQ("", c.MensagemNota1);

  EXPECT_EQ(1, vb::CLng(Valor("SELECT COUNT(*) FROM TABELA_CONFIG")));
  const struct {
    const char* coluna;
    vb::Variant valor;
  } colunas[] = {
      {"Situacao_Tributaria_ICM_Saida_NE", "00"}, {"Aliquota_ICM_Saida_NE", 17.0}, {"Base_ICM_Saida_NE", 100.0},
      {"MargemLucro", 60.0}, {"UF", "RS"}, {"Tamanho_codigo", int16_t{4}}, {"Desconto", 0.0},
      {"UltimoCodPro", int32_t{0}}, {"TaxaJuros", 0.0}, {"imposto", 0.0}, {"DigitosInicio", int16_t{2}},
      {"DigitosCodigo", int16_t{4}}, {"DigitosPreco", int16_t{7}}, {"Percent1", 0.0}, {"Percent2", 0.0},
      {"Percent3", 0.0}, {"TabPreco1", 0.0}, {"TabPreco2", 0.0}, {"TabPreco3", 0.0}, {"ICM_Frete", 0.0},
      {"Versao", ""}, {"MINHA_UN", int16_t{0}}, {"Dias_Folga", int32_t{0}}, {"Senha", "q7#Lx"},
      {"DiasJuros", int16_t{0}}, {"DescricaoAplicacao", "Aplicação"}, {"Aliquota_PIS", 0.0},
      {"Aliquota_Cofins", 0.0}, {"Multa", 0.0}, {"Coletor_Arquivo", "Produto"}, {"Coletor_Codigo", int16_t{14}},
      {"Coletor_Quantidade", int16_t{6}}, {"BACKUP_QuandoFoiUltimo", ""}, {"BACKUP_Onde", ""},
  };
  for (const auto& c : colunas) {
    const vb::Variant v = Valor(std::string("SELECT ") + c.coluna + " FROM TABELA_CONFIG");
    ASSERT_FALSE(v.IsNull()) << c.coluna;
    // Both sides are compared as text through CStr, so only the text of each column matters, not
    // its numeric type.
    EXPECT_EQ(vb::CStr(c.valor), vb::CStr(v)) << c.coluna;
  }
  // The password is a secret from now on.
  EXPECT_EQ("senha ***", support::RemoverSegredos("senha q7#Lx"));

  // A table with its row gains no second one.
  configBASE outra;
  EXPECT_EQ(1, vb::CLng(Valor("SELECT COUNT(*) FROM TABELA_CONFIG")));
}

TEST_F(ConfigBase, StartingRowWithoutThePasswordSetting) {
  Executar("DELETE FROM TABELA_CONFIG");
  configBASE c;
  // Without the INI key the password column holds "" rather than Null.
  EXPECT_EQ("", vb::CStr(Valor("SELECT Senha FROM TABELA_CONFIG")));
  EXPECT_EQ("RS", c.UFLocal);
}

TEST_F(ConfigBase, ColumnsAndTheirFallbacks) {
  {
    configBASE c;  // the sample's row as it is
    EXPECT_EQ("SP", c.UFLocal);
    EXPECT_EQ(1, c.MinhaUN);
    EXPECT_EQ("Ambientes", c.AgrupamentoPDO);
    // The sample's row is expected to have a first message.
    EXPECT_FALSE(c.MensagemNota1.empty());
  }
  Executar("UPDATE TABELA_CONFIG SET UF = NULL, MINHA_UN = NULL, Dias_Folga = NULL, Men_nota1 = NULL, "
           "Men_nota2 = 'Dois', Men_nota3 = NULL, Legenda_Agrupamento = '   '");
  {
    configBASE c;
    EXPECT_EQ("RS", c.UFLocal);
    // A Null MINHA_UN gives 1, unlike the 0 of a table that did not open.
    EXPECT_EQ(1, c.MinhaUN);
    EXPECT_EQ(0, c.DiasFolga);
    EXPECT_EQ("", c.MensagemNota1);
    EXPECT_EQ("Dois", c.MensagemNota2);
    // A caption of blanks counts as missing and becomes "Ambientes".
    EXPECT_EQ("Ambientes", c.AgrupamentoPDO);
  }
  // Taken as stored: no trimming, no change of case.
  Executar("UPDATE TABELA_CONFIG SET UF = 'mg', MINHA_UN = 7, Dias_Folga = 5, Legenda_Agrupamento = ' Cômodos'");
  {
    configBASE c;
    EXPECT_EQ("mg", c.UFLocal);
    EXPECT_EQ(7, c.MinhaUN);
    EXPECT_EQ(5, c.DiasFolga);
    // Only a wholly blank caption is replaced, so a leading blank survives.
    EXPECT_EQ(" Cômodos", c.AgrupamentoPDO);
  }
}

TEST_F(ConfigBase, IpiSwitchDefaultsDependOnTheInstallation) {
  const struct {
    const char* usuario;
    bool usaIPI, usaIPIValor;
  } casos[] = {
      {"BRENTAVIKO", true, false},
      {"DOCERIAMARTELL", true, true},
      {"brentaviko", false, false},  // exact comparison, letter case included
      {"BRENTAVIKO ", false, false},
      {"OUTRA LOJA", false, false},
      {"", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.usuario);
    // The rows are deleted each round so that fHabilitado inserts them again with that round's
    // default.
    Executar("DELETE FROM TABELA_HABILITA WHERE CODIGO IN (9100, 9101)");
    // Set before the constructor runs; only the two exact names enable the IPI defaults.
    support::PerfilEmpresa.Usuario = c.usuario;
    configBASE cfg;
    EXPECT_EQ(c.usaIPI, cfg.UsaIPI);
    EXPECT_EQ(c.usaIPIValor, cfg.UsaIPIValor);
    // The missing rows were written with the defaults.
    EXPECT_EQ(c.usaIPI, vb::CBool(Chave(9100)));
    EXPECT_EQ(c.usaIPIValor, vb::CBool(Chave(9101)));
  }
  // A stored row wins over the default.
  support::PerfilEmpresa.Usuario = "BRENTAVIKO";
  // A stored false row wins over this user's default of true.
  Executar("UPDATE TABELA_HABILITA SET HABILITADO = FALSE WHERE CODIGO = 9100 AND FUNCIONARIO = 0");
  configBASE cfg;
  EXPECT_FALSE(cfg.UsaIPI);
}

TEST_F(ConfigBase, StoredSwitches) {
  {
    configBASE c;
    EXPECT_TRUE(c.Crediario);
    EXPECT_TRUE(c.UsaFrete);
    EXPECT_FALSE(c.PermiteTickets);
    EXPECT_FALSE(c.TrabalhaComCredito);
    EXPECT_EQ("Depósito", c.LegendaTicket);
  }
  // Flipping each stored switch shows that the fields follow the rows, not the defaults.
  Executar("UPDATE TABELA_HABILITA SET HABILITADO = TRUE WHERE CODIGO IN (9004, 9115) AND FUNCIONARIO = 0");
  Executar("UPDATE TABELA_HABILITA SET HABILITADO = FALSE WHERE CODIGO IN (9002, 9027) AND FUNCIONARIO = 0");
  configBASE c;
  EXPECT_FALSE(c.Crediario);
  EXPECT_FALSE(c.UsaFrete);
  EXPECT_TRUE(c.PermiteTickets);
  EXPECT_TRUE(c.TrabalhaComCredito);
  // LegendaTicket follows PermiteTickets.
  EXPECT_EQ("Ticket", c.LegendaTicket);
}

TEST_F(ConfigBase, WithoutTheSettingsTable) {
  // With the table dropped the open fails, each column read raises 91 and is skipped, and the
  // fields keep their initial values.
  Executar("DROP TABLE TABELA_CONFIG");
  configBASE c;
  EXPECT_EQ("", c.UFLocal);
  EXPECT_EQ(0, c.MinhaUN);
  EXPECT_EQ("", c.MensagemNota1);
  EXPECT_EQ("Ambientes", c.AgrupamentoPDO);
  // UsaFrete's default is false, so true here can only come from the stored row.
  EXPECT_TRUE(c.UsaFrete) << "the switches are still read";
  // None of the failures shows a message box.
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(ConfigBase, FailingSwitchReadsLeaveTheirFieldsOff) {
  Executar("DROP TABLE TABELA_HABILITA");
  configBASE c;
  // The query fails on the missing table, and the switch read turns that into false even though
  // the default is yes.
  EXPECT_FALSE(c.Crediario);  // default yes, but the read failed
  EXPECT_FALSE(c.UsaFrete);
  // Column reads are unaffected by the switch failures.
  EXPECT_EQ("SP", c.UFLocal);
  EXPECT_EQ("Depósito", c.LegendaTicket);
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(ConfigBase, WithoutADatabase) {
  // With the layer released, fHabilitado returns the defaults and the table steps do nothing.
  data::LiberarCamada();
  support::PerfilEmpresa.Usuario = "DOCERIAMARTELL";
  configBASE c;
  EXPECT_FALSE(data::ExisteCamada()) << "loading must not create the data layer";
  EXPECT_EQ("", c.UFLocal);
  EXPECT_EQ(0, c.MinhaUN);
  EXPECT_EQ("Ambientes", c.AgrupamentoPDO);
  EXPECT_TRUE(c.Crediario);  // the switches' defaults
  EXPECT_FALSE(c.UsaFrete);
  // This user's defaults apply because nothing is read.
  EXPECT_TRUE(c.UsaIPI);
  EXPECT_TRUE(c.UsaIPIValor);
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(ConfigBase, FeatureSwitchRows) {
  Executar("DELETE FROM TABELA_HABILITA WHERE CODIGO = 9100");
  EXPECT_TRUE(fHabilitado(9100, 0, false, true));  // inserted with the default
  EXPECT_TRUE(vb::CBool(Chave(9100)));
  // The call passes false but gets the stored true.
  EXPECT_TRUE(fHabilitado(9100, 0, false, false));  // the stored value from now on
  EXPECT_FALSE(fHabilitado(9100, 0, true, false));  // the update flag writes the default
  EXPECT_FALSE(vb::CBool(Chave(9100)));
  EXPECT_TRUE(fHabilitado(9100, -1, false, false));
  // A non-zero employee returns vPadrao without touching the table; the missing row below confirms
  // nothing was written.
  EXPECT_TRUE(fHabilitado(4242, 5, false, true));  // per-user switch: nothing read or written
  EXPECT_TRUE(Valor("SELECT CODIGO FROM TABELA_HABILITA WHERE CODIGO = 4242").IsNull());
  Executar("DROP TABLE TABELA_HABILITA");
  // Called directly, fHabilitado lets the query's error through, unlike configBASE's loading.
  EXPECT_THROW(fHabilitado(9100, 0, false, true), vb::Error);
}

TEST_F(ConfigBase, OneProgramWideObject) {
  EXPECT_FALSE(ExisteConfigBASE());
  configBASE& a = ConfigBASE();
  EXPECT_EQ("SP", a.UFLocal);
  // A change after the first load does not reach the shared object.
  Executar("UPDATE TABELA_CONFIG SET UF = 'PR'");
  EXPECT_EQ(&a, &ConfigBASE());
  EXPECT_EQ("SP", ConfigBASE().UFLocal) << "loaded once";
  LiberarConfigBASE();
  EXPECT_FALSE(ExisteConfigBASE());
  // Only after LiberarConfigBASE does the next ConfigBASE() reload and see the new UF.
  EXPECT_EQ("PR", ConfigBASE().UFLocal);
}

}  // namespace
}  // namespace config
