// ICMS-ST and IPI of the items, on copies of the sample suite database (the
// company is in SP; TABELA_UF: MG 12/18, PR 12/19.5, RJ 12/22, SP 18/18).
#include "receipt/substituicao.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_base.h"
#include "receipt/banco_teste.h"
#include "receipt/dados_documento.h"
#include "support/estado.h"
#include "tools/sampledb/sampledb.h"
#include "vb/variant.h"

namespace receipt {
namespace {

class Substituicao : public teste::BancoAmostra {
 protected:
  void SetUp() override {
    BancoAmostra::SetUp();
    // Products of the cases: W1 carries ICMS-ST in its own columns (internal
    // and interstate), W2 only through a TABELA_PROUF rule for MG and the
    // normal regime, AD'9 through a rule for any regime; W3 is W1 imported.
    const char* colunas =
        "INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, Procedencia, Situacao_Tributaria_ICM_Saida_NE, "
        "Situacao_Tributaria_ICM_Saida_FE, Margem_Valor_Agregado, Margem_Valor_Agregado_FE, Aliquota_ICM_Saida_NE, "
        "Base_ICM_Saida_NE, Base_ICM_Saida_FE, ALIQUOTA_IPI_SAIDA, VALOR_IPI) VALUES ";
    Executar(std::string(colunas) + "('W1', 'W1', 0, '10', '10', 40, 40, 18, 100, 100, 0, NULL)");
    Executar(std::string(colunas) + "('W2', 'W2', 0, '00', '00', 0, 0, 18, 100, 100, 0, NULL)");
    Executar(std::string(colunas) + "('AD''9', 'AD9', 0, '00', '00', 0, 0, 18, 100, 100, 0, NULL)");
    Executar(std::string(colunas) + "('W3', 'W3', 1, '10', '10', 40, 40, 18, 100, 100, 0, NULL)");
    Executar(std::string(colunas) + "('I1', 'I1', 0, '00', '00', 0, 0, 18, 100, 100, 10, 1.234)");
    Executar(std::string(colunas) + "('I2', 'I2', 0, '00', '00', 0, 0, 18, 100, 100, 10, NULL)");
    Executar(std::string(colunas) + "('I3', 'I3', 0, '00', '00', 0, 0, 18, 100, 100, NULL, NULL)");
    Executar(std::string(colunas) + "('N1', 'N1', 0, NULL, NULL, 40, 40, 18, NULL, 100, 0, NULL)");
    Executar(
        "INSERT INTO TABELA_PROUF (CODIGO, UF, REGIME_TRIBUTARIO, SITUACAO_TRIBUTARIA_ICM_SAIDA_FE, "
        "MARGEM_VALOR_AGREGADO_FE, BASE_ICM_SAIDA_FE) VALUES ('W2', 'MG', 0, '10', 40, 100)");
    Executar(
        "INSERT INTO TABELA_PROUF (CODIGO, UF, REGIME_TRIBUTARIO, SITUACAO_TRIBUTARIA_ICM_SAIDA_FE, "
        "MARGEM_VALOR_AGREGADO_FE, BASE_ICM_SAIDA_FE) VALUES ('AD''9', 'MG', -1, '10', 40, 100)");
    // Customers beyond the sample's: a Simples company in MG, a contributor in
    // a state missing from TABELA_UF, and state tax numbers of every shape.
    const char* cli = "INSERT INTO TABELA_CLI (CODIGO, Nome, UF, IE, Regime_Tributario, PessoaFisica) VALUES ";
    Executar(std::string(cli) + "(902, 'MG SIMPLES', 'MG', '0623079040082', 1, 0)");
    Executar(std::string(cli) + "(905, 'SEM ESTADO', 'XX', '123456', 3, 0)");
    Executar(std::string(cli) + "(906, 'IE VAZIA', 'MG', '', 3, 0)");
    Executar(std::string(cli) + "(907, 'IE LETRAS', 'MG', 'AB123', NULL, 0)");
    Executar(std::string(cli) + "(908, 'IE MISTA', 'MG', '12ABC', NULL, 1)");
  }

  void Contexto(int32_t cliente) {
    ASSERT_TRUE(fBuscaCliente(cliente)) << cliente;
    pDefinirContextoTributario(*rsCliente);
  }

  // The product as the items record set shows it, with a quantity.
  static data::RecordsetPtr Item(const std::string& codigo, const std::string& quantidade = "1") {
    std::string literal;
    for (char c : codigo) literal += c == '\'' ? std::string("''") : std::string(1, c);
    auto rs = data::Banco().CONSULTA_Carregar("SELECT TABELA_PRO.*, " + quantidade +
                                              " AS QUANTIDADE FROM TABELA_PRO WHERE CODIGO = '" + literal + "'");
    EXPECT_FALSE(rs->Eof()) << codigo;
    return rs;
  }
};

TEST_F(Substituicao, TaxContextFromTheCustomer) {
  const struct {
    int32_t cliente;
    const char* uf;
    bool naoContribuinte, interna, simples;
  } casos[] = {
      {4, "MG", false, false, false},   // interstate contributor, normal regime
      {5, "PR", false, false, true},    // Simples Nacional
      {6, "RJ", true, true, false},     // IE "ISENTO"
      {2, "SP", true, true, true},      // natural person, IE Null
      {3, "SP", false, true, false},    // contributor of the company's state
      {8, "", false, false, false},     // UF an empty text: no state, not internal
      {9, "SP", false, true, true},     // UF Null: the company's state
      {906, "MG", true, true, false},   // IE an empty text
      {907, "MG", true, true, false},   // IE starting with letters; regime Null
      {908, "MG", false, false, true},  // IE starting with two digits; PessoaFisica
  };
  for (const auto& c : casos) {
    Contexto(c.cliente);
    EXPECT_EQ(c.uf, gUFCliente) << c.cliente;
    EXPECT_EQ(c.naoContribuinte, gNaoContribuinte) << c.cliente;
    EXPECT_EQ(c.interna, gOperacaoInterna) << c.cliente;
    EXPECT_EQ(c.simples, gSimplesOuPessoaFisica) << c.cliente;
  }
}

// The rules of the computation, one case a line. Amounts in cents.
TEST_F(Substituicao, IcmsStCases) {
  const struct {
    const char* caso;
    int32_t cliente;
    const char* produto;
    double V, D;
    int codigo;
    double mva, base, propria, interna;
    long bst, t, p, s;
  } casos[] = {
      {"worked example, interstate contributor", 4, "W1", 100, 0, 10, 40, 100, 12, 18, 14000, 2520, 1200, 1320},
      {"TABELA_PROUF rule of the normal regime", 4, "W2", 100, 0, 10, 40, 100, 12, 18, 14000, 2520, 1200, 1320},
      {"rule of another regime: own columns", 902, "W2", 100, 0, 0, 0, 100, 12, 18, 0, 0, 0, 0},
      {"apostrophe in the product code", 4, "AD'9", 100, 0, 10, 40, 100, 12, 18, 14000, 2520, 1200, 1320},
      {"imported origin: own rate 4", 4, "W3", 100, 0, 10, 40, 100, 4, 18, 14000, 2520, 400, 2120},
      {"discount: the base starts before it", 4, "W1", 90, 10, 10, 40, 100, 12, 18, 14000, 2520, 1080, 1440},
      {"non-contributor: internal, no ICMS-ST", 6, "W1", 100, 0, 10, 0, 100, 18, 18, 0, 0, 0, 0},
      {"internal contributor: the _NE columns", 3, "W1", 100, 0, 10, 40, 100, 18, 18, 14000, 2520, 1800, 720},
      {"state missing from TABELA_UF", 905, "W1", 100, 0, 10, 40, 100, 0, 0, 14000, 0, 0, 0},
      {"state missing, imported: negative", 905, "W3", 100, 0, 10, 40, 100, 4, 0, 14000, 0, 400, -400},
      {"empty state: _NE rates, interstate code", 8, "W1", 100, 0, 10, 40, 100, 18, 18, 14000, 2520, 1800, 720},
      {"Simples in PR: regime-1 rule, code 201", 5, "1017", 100, 0, 201, 36, 100, 12, 19.5, 13600, 2652, 1200, 1452},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Contexto(c.cliente);
    auto item = Item(c.produto);
    const TCalculoST r = fCalculaST(*item, c.V, c.D);
    EXPECT_EQ(c.codigo, r.Situacao);
    EXPECT_DOUBLE_EQ(c.mva, r.MVA.ToDouble());
    EXPECT_DOUBLE_EQ(c.base, r.Base.ToDouble());
    EXPECT_DOUBLE_EQ(c.propria, r.AliquotaPropria.ToDouble());
    EXPECT_DOUBLE_EQ(c.interna, r.AliquotaInterna.ToDouble());
    EXPECT_DOUBLE_EQ(c.bst / 100.0, r.BST);
    EXPECT_DOUBLE_EQ(c.t / 100.0, r.T);
    EXPECT_DOUBLE_EQ(c.p / 100.0, r.P);
    EXPECT_EQ(c.s * 100, r.ValorST.Scaled());
    EXPECT_EQ(r.ValorST, fValorICMSST(*item, c.V, c.D));
  }
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(Substituicao, IpiCases) {
  const struct {
    const char* caso;
    bool usaIPI, usaIPIValor, temST;
    const char* produto;
    const char* quantidade;
    double V;
    double esperado;
  } casos[] = {
      {"part of the value the rate accounts for", true, false, false, "I1", "1", 110, 10.00},
      {"by value: quantity rounded up", true, true, false, "I1", "2.5", 110, 3.70},
      {"by value: whole quantity", true, true, false, "I1", "2", 110, 2.47},
      {"by value, VALOR_IPI Null", true, true, false, "I2", "3", 110, 0},
      {"no IPI rate", true, false, false, "W1", "1", 110, 0},
      {"IPI off and no ICMS-ST", false, false, false, "I1", "1", 110, 0},
      {"IPI off but ICMS-ST columns shown", false, false, true, "I1", "1", 110, 10.00},
      {"IPI off, rate Null not read", false, false, false, "I3", "1", 110, 0},
      {"two decimals, halves away from zero", true, false, false, "I1", "1", 100.01, 9.09},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    config::ConfigBASE().UsaIPI = c.usaIPI;
    config::ConfigBASE().UsaIPIValor = c.usaIPIValor;
    auto item = Item(c.produto, c.quantidade);
    EXPECT_DOUBLE_EQ(c.esperado, fValorIPI(*item, c.V, c.temST));
  }
  // A Null rate when the IPI is asked for is a tolerated fault.
  config::ConfigBASE().UsaIPI = true;
  auto item = Item("I3");
  try {
    fValorIPI(*item, 110, false);
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(94, e.Number());
  }
}

// The interstate order of the sample, row by row, as the receipt reads it.
TEST_F(Substituicao, InterstateOrderOfTheSample) {
  config::ConfigBASE().UsaIPI = true;
  Contexto(4);
  auto itens = data::Banco().CONSULTA_Carregar(
      "SELECT TABELA_NOTA2.QUANTIDADE, TABELA_NOTA2.VALOR, TABELA_NOTA2.DESCONTO, TABELA_PRO.* "
      "FROM TABELA_NOTA2 LEFT JOIN TABELA_PRO ON TABELA_NOTA2.CODIGO = TABELA_PRO.CODIGO "
      "WHERE TABELA_NOTA2.LINK = 2 AND TABELA_NOTA2.SITUACAO = FALSE ORDER BY TABELA_NOTA2.ITEM");
  bool bTemST = false;
  pVerificaItensComST(*itens, bTemST);
  EXPECT_TRUE(bTemST);

  const long st[] = {1320, 0, 15134, 10403, 2544};
  const long ipi[] = {0, 1000, 5982, 0, 0};
  vb::Currency totalST;
  double totalIPI = 0;
  itens->MoveFirst();
  for (int i = 0; i < 5; ++i, itens->MoveNext()) {
    ASSERT_FALSE(itens->Eof());
    const double V = vb::CDbl((*itens)("VALOR")), D = vb::CDbl((*itens)("DESCONTO"));
    const vb::Currency s = fValorICMSST(*itens, V, D);
    const double I = fValorIPI(*itens, V, bTemST);
    EXPECT_EQ(st[i] * 100, s.Scaled()) << "item " << i + 1;
    EXPECT_DOUBLE_EQ(ipi[i] / 100.0, I) << "item " << i + 1;
    totalST += s;
    totalIPI += I;
  }
  EXPECT_EQ(2940100, totalST.Scaled());
  EXPECT_DOUBLE_EQ(69.82, totalIPI);
}

TEST_F(Substituicao, PreScan) {
  auto itensDe = [](long link) {
    return data::Banco().CONSULTA_Carregar(
        "SELECT TABELA_PRO.* FROM TABELA_NOTA2 LEFT JOIN TABELA_PRO ON TABELA_NOTA2.CODIGO = TABELA_PRO.CODIGO "
        "WHERE TABELA_NOTA2.LINK = " + std::to_string(link) + " AND TABELA_NOTA2.SITUACAO = FALSE");
  };
  const struct {
    long link;
    int32_t cliente;
    bool esperado;
  } casos[] = {
      {sampledb::kInterstateOrder, 4, true},
      {sampledb::kNonContributor, 6, false},   // code 10 products, IE "ISENTO"
      {sampledb::kQuote, 2, false},
      {sampledb::kThreeSalespeople, 3, true},  // internal codes 10 and 202
      {sampledb::kSimplesInterstate, 5, true},
      {sampledb::kApostropheCode, 4, true},
  };
  for (const auto& c : casos) {
    Contexto(c.cliente);
    auto itens = itensDe(c.link);
    bool bTemST = false;
    pVerificaItensComST(*itens, bTemST);
    EXPECT_EQ(c.esperado, bTemST) << c.link;
  }
  // No items: nothing to walk.
  auto vazio = itensDe(sampledb::kAllItemsCancelled);
  bool bTemST = false;
  pVerificaItensComST(*vazio, bTemST);
  EXPECT_FALSE(bTemST);
}

TEST_F(Substituicao, PreScanPassesOverAnUnreadableCodeAndReportsItAfterwards) {
  Contexto(3);  // internal: the code comes from the Null _NE column of N1
  for (const char* outro : {"W1", "W2"}) {
    auto itens = data::Banco().CONSULTA_Carregar(
        std::string("SELECT * FROM TABELA_PRO WHERE CODIGO IN ('N1', '") + outro + "') ORDER BY CODIGO");
    bool bTemST = false;
    try {
      pVerificaItensComST(*itens, bTemST);
      ADD_FAILURE() << "no error";
    } catch (const vb::Error& e) {
      EXPECT_EQ(94, e.Number());
    }
    EXPECT_EQ(std::string(outro) == "W1", bTemST) << outro;
  }
}

TEST_F(Substituicao, NullsReachTheCaller) {
  Contexto(3);
  auto item = Item("N1");
  try {
    fValorICMSST(*item, 100, 0);
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(94, e.Number());
  }
}

TEST_F(Substituicao, DatabaseErrors) {
  Contexto(4);
  auto item = Item("W1");
  Executar("DROP TABLE TABELA_UF");
  // The own rate hands the engine's error back; the internal rate lets the
  // data layer explain it, and then has no record set.
  try {
    fAliquotaICMS("MG", *item);
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_NE(91, e.Number());
  }
  EXPECT_TRUE(Ui().boxes.empty());
  try {
    fAliquotaInternaUF("MG");
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(91, e.Number());
  }
  EXPECT_EQ(1u, Ui().boxes.size());
}

// The three columns of a product's rule come from one query; a table without
// one of them still gives the other two, and the missing one fails as it
// always did: the data layer explains it once, then there is no record set.
TEST_F(Substituicao, RuleTableWithoutAColumnStillGivesTheOthers) {
  Contexto(4);
  auto item = Item("W2");
  Executar("ALTER TABLE TABELA_PROUF DROP COLUMN BASE_ICM_SAIDA_FE");
  for (int vez = 0; vez < 2; ++vez) {  // the second ask comes from the pass's answers
    EXPECT_DOUBLE_EQ(10, fSituacaoTributaria_UF(*item, "W2", "MG", false).ToDouble());
    EXPECT_DOUBLE_EQ(40, fMargemValorAgregado_UF(*item, "W2", "MG", false).ToDouble());
  }
  EXPECT_TRUE(Ui().boxes.empty());
  try {
    fBaseICMS_UF(*item, "W2", "MG", false);
    ADD_FAILURE() << "no error";
  } catch (const vb::Error& e) {
    EXPECT_EQ(91, e.Number());
  }
  EXPECT_EQ(1u, Ui().boxes.size());
}

}  // namespace
}  // namespace receipt
