// Document lookups, the salesperson list and the text and number helpers, on
// copies of the sample suite database.
#include "receipt/dados_documento.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/config_ini.h"
#include "receipt/banco_teste.h"
#include "support/estado.h"
#include "tools/sampledb/sampledb.h"
#include "vb/format.h"
#include "vb/variant.h"

namespace receipt {
namespace {

using teste::BancoAmostra;

// ---- Text and number helpers (no database needed) ------------------------------------

TEST(TiraAcentos, UpperCaseWithoutAccentsAndTheArgumentChanged) {
  // Each case runs on a copy, and both the returned text and the copy are checked, because
  // fTiraAcentos changes its argument as well as returning the result.
  const struct {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"Conceição nº 5", "CONCEICAO No 5"},        // the ordinal sign becomes a lower-case o
      {"áãâà éêè íìî óôõò úùû ç", "AAAA EEE III OOOO UUU C"},
      {"ÁÃÂÀ", "AAAA"},
      {"1ª via § 2", "1a VIA P 2"},
      {"Linguiça Müller", "LINGUICA MÜLLER"},     // Ü is not in the list
      {"", ""},
  };
  for (const auto& c : casos) {
    std::string texto = c.entrada;
    EXPECT_EQ(c.esperado, fTiraAcentos(texto)) << c.entrada;
    // This second check keeps the rule that the argument is changed in place; a version that only
    // returned a new string would fail here.
    EXPECT_EQ(c.esperado, texto) << "argument not changed: " << c.entrada;
  }
  // fLeftSemAcentos takes the first three characters, "São", before stripping, so the result is
  // "SAO".
  EXPECT_EQ("SAO", fLeftSemAcentos("São Paulo", 3));
}

// Up to 11 characters are padded into a CPF; 12 or more are read as a CNPJ, padded to 14 and cut
// to the first 14. Stored punctuation gives the same layout, and Null, empty, blank or "ISENTO"
// all give "".
TEST(FormataCNPJCPF, CpfUpToElevenCharactersCnpjBeyond) {
  const struct {
    vb::Variant valor;
    const char* esperado;
  } casos[] = {
      {vb::Variant("191"), "000.000.001-91"},
      {vb::Variant("12345678901"), "123.456.789-01"},
      {vb::Variant("00012345678"), "000.123.456-78"},
      {vb::Variant("123456789012"), "00.123.456/7890-12"},      // 12 characters: a CNPJ, padded
      {vb::Variant("12345678000190"), "12.345.678/0001-90"},
      {vb::Variant("123456780001901"), "12.345.678/0001-90"},   // only the first 14
      {vb::Variant("123.456.789-01"), "123.456.789-01"},        // stored with its punctuation
      {vb::Variant("12.345.678/0001-90"), "12.345.678/0001-90"},
      {vb::Variant(int32_t{191}), "000.000.001-91"},
      {vb::Variant(vb::Null), ""},
      {vb::Variant(), ""},
      {vb::Variant("   "), ""},
      {vb::Variant("ISENTO"), ""},
  };
  // Each failure is labelled with vb::Format of its value, so the failing case is named.
  for (const auto& c : casos) EXPECT_EQ(c.esperado, fFormataCNPJCPF(c.valor)) << vb::Format(c.valor);
}

TEST(ArredondaParaCima, SmallestWholeNumberNotBelow) {
  const struct {
    double q, esperado;
  } casos[] = {{2.01, 3}, {2, 2}, {0, 0}, {0.0001, 1}, {2.5, 3}, {-2.5, -2}, {-2, -2}, {1e9 + 0.5, 1e9 + 1}};
  // Positive fractions go up (2.01 -> 3), negative ones go toward zero (-2.5 -> -2), and 1e9 + 0.5
  // checks a value far from the small cases.
  for (const auto& c : casos) EXPECT_EQ(c.esperado, fArredondaParaCima(c.q)) << c.q;
}

// The fixture points the settings at QUELT.INI and resets them both before and after each test, so
// an ECF_Arredonda set by one test cannot reach the next.
class ArredondaValor : public data::teste::AmbienteDados {
 protected:
  void SetUp() override {
    AmbienteDados::SetUp();
    config::SetNomeArquivoINI("QUELT.INI");
    config::ResetConfigINI();
  }
  void TearDown() override {
    config::ResetConfigINI();
    AmbienteDados::TearDown();
  }
};

// Scaled() counts ten-thousandths. For example, 10.006 rounded is 10.01 (100100), while cut it is
// 10.00 (100000).
TEST_F(ArredondaValor, RoundedHalvesAwayFromZeroOrCutAfterTwoDecimals) {
  const struct {
    double v;
    int64_t arredondado, cortado;  // in ten-thousandths, as the currency value holds them
  } casos[] = {
      {10.006, 100100, 100000},
      {10.005, 100100, 100000},   // a half goes up (away from zero), not to even
      {2.675, 26800, 26700},      // decided on the decimal value, not the binary one
      {1.005, 10100, 10000},
      {-10.006, -100100, -100000},
      {-0.004, 0, 0},
      {10.019999999, 100200, 100200},  // shown with 8 decimals before the cut: 10,02000000
      {1234567.899, 12345679000, 12345678900},
      {0, 0, 0},
  };
  // Every value is tried twice, with the setting switched on and then off, so one table covers
  // both branches.
  for (const auto& c : casos) {
    config::ConfigINI().ECF_Arredonda = true;
    EXPECT_EQ(c.arredondado, fArredondaValor(c.v).Scaled()) << c.v << " rounded";
    config::ConfigINI().ECF_Arredonda = false;
    EXPECT_EQ(c.cortado, fArredondaValor(c.v).Scaled()) << c.v << " cut";
  }
  config::ConfigINI().ECF_Arredonda = true;
  // 1e18 lies outside the currency range, so the call must raise vb::Error 6 rather than return.
  try {
    fArredondaValor(1e18);
    ADD_FAILURE() << "no overflow";
  } catch (const vb::Error& e) {
    EXPECT_EQ(6, e.Number());
  }
}

// After the reset no ECF_Arredonda is set, and 10.006 still rounds up to 100100, so rounding is
// the default.
TEST_F(ArredondaValor, RoundingIsOnWhenTheSettingIsMissing) {
  EXPECT_EQ(100100, fArredondaValor(10.006).Scaled());
}

TEST(SoNumeros, KeepsDigitsOnly) {
  EXPECT_EQ("12345678000190", fSoNumeros("12.345.678/0001-90"));
  EXPECT_EQ("", fSoNumeros("   "));
  EXPECT_EQ("", fSoNumeros(""));
}

// The data fixture is used only for its captured message boxes (Ui().boxes).
class StringAbertura : public data::teste::AmbienteDados {};

TEST_F(StringAbertura, DecimalCodesBecomeCharacters) {
  EXPECT_EQ("\x1b@", fStringAbertura("27,64"));
  EXPECT_EQ("\x1b@", fStringAbertura("27;64;"));
  EXPECT_EQ("\x1b" "a1", fStringAbertura("27,97,49"));
  EXPECT_EQ("", fStringAbertura(""));
  // Valid codes and an empty text must show no message box.
  EXPECT_TRUE(Ui().boxes.empty());
  // The bad inputs are a letter, an empty field between separators, a code above 255 and a
  // negative code. The boxes are cleared each turn, so exactly one box must come from each input.
  for (const char* ruim : {"27,x", "27,,64", "300", "-1"}) {
    Ui().boxes.clear();
    EXPECT_EQ("", fStringAbertura(ruim)) << ruim;
    ASSERT_EQ(1u, Ui().boxes.size()) << ruim;
    EXPECT_EQ("String de abertura inválida!", Ui().boxes[0].prompt);
    // The mask 0x70 keeps only the icon bits of the buttons value, so the check holds whatever
    // button set goes with it.
    EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons & 0x70);
  }
}

// The comma goes after the street unless the street already ends with one, and the parts are
// trimmed. A number with an inner "/" gets " / " before the complement; a "/" already at the end
// of the number or the start of the complement is not doubled.
TEST_F(StringAbertura, AddressLineFromItsParts) {
  const struct {
    const char *rua, *numero, *complemento, *esperado;
  } casos[] = {
      {"RUA DAS FLORES", "120", "APTO 3", "RUA DAS FLORES, 120/APTO 3"},
      {"RUA DO TIJOLO", "12/B", "FUNDOS", "RUA DO TIJOLO, 12/B / FUNDOS"},
      {"RUA DO TIJOLO,", "12", "", "RUA DO TIJOLO, 12"},       // no second comma
      {"RUA A", ",12", "", "RUA A ,12"},
      {"  RUA A  ", "12", "  FUNDOS ", "RUA A, 12/FUNDOS"},
      {"RUA A", "12/", "FUNDOS", "RUA A, 12/FUNDOS"},          // the number ends with "/"
      {"RUA A", "12", "/FUNDOS", "RUA A, 12/FUNDOS"},          // the complement begins with "/"
      {"RUA A", "/12", "FUNDOS", "RUA A, /12/FUNDOS"},         // "/" only as the first character
      {"RUA A", "", "", "RUA A "},
  };
  for (const auto& c : casos)
    EXPECT_EQ(c.esperado, Func_Get_Endereco_Formatado(c.rua, c.numero, c.complemento, nullptr)) << c.esperado;
  // With no record set and valid parts, no error box may appear.
  EXPECT_TRUE(Ui().boxes.empty());
}

// ---- Lookups on the sample database ----------------------------------------------------

using DadosDocumento = BancoAmostra;

// A number of " " still counts as blank, so customer 2's stored address is used; parts that are
// given win even when a record set is passed.
TEST_F(DadosDocumento, AddressTakenFromTheCustomerWhenThePartsAreBlank) {
  ASSERT_TRUE(fBuscaCliente(2));
  EXPECT_EQ("RUA DAS FLORES, 120/APTO 3", Func_Get_Endereco_Formatado("", " ", "", rsCliente.get()));
  EXPECT_EQ("RUA X, 1", Func_Get_Endereco_Formatado("RUA X", "1", "", rsCliente.get()));
  ASSERT_TRUE(fBuscaCliente(7));
  EXPECT_EQ("RUA DO TIJOLO, 12/B / FUNDOS", Func_Get_Endereco_Formatado("", "", "", rsCliente.get()));
  ASSERT_TRUE(fBuscaCliente(4));  // no complement
  EXPECT_EQ("AVENIDA DO CONTORNO, 6594", Func_Get_Endereco_Formatado("", "", "", rsCliente.get()));
}

TEST_F(DadosDocumento, AddressErrorIsShownAndGivesEmpty) {
  // The employee record set has no Endereco_* columns, so reading them raises 3265. The routine
  // must catch this, show it with its own name after "!\r\n", and return "".
  ASSERT_TRUE(fBuscaFuncionario(1));  // a record set without the address columns
  EXPECT_EQ("", Func_Get_Endereco_Formatado("", "", "", rsFuncionario.get()));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ(0u, Ui().boxes[0].prompt.find("Ocorreu o erro 3265 - "));
  EXPECT_NE(std::string::npos, Ui().boxes[0].prompt.find("!\r\nFunc_Get_Endereco_Formatado"));
  EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons & 0x70);
}

TEST_F(DadosDocumento, LookupsFindOrLeaveAnEmptySet) {
  ASSERT_TRUE(fBuscaCliente(3));
  EXPECT_EQ("CONSTRUTORA PEDRA FIRME LTDA", vb::CStr((*rsCliente)("Nome")));
  EXPECT_EQ(3.0, vb::CDbl((*rsCliente)("CatDesconto")));  // the category's discount comes along
  // A miss returns false but still leaves rsCliente as a live, empty set at Eof, so callers may
  // read it without a null check.
  EXPECT_FALSE(fBuscaCliente(9999));
  ASSERT_TRUE(rsCliente);
  EXPECT_TRUE(rsCliente->Eof());

  ASSERT_TRUE(fBuscaFuncionario(2));
  EXPECT_EQ("BRUNO CARVALHO LIMA", vb::CStr((*rsFuncionario)("NOME")));
  EXPECT_FALSE(fBuscaFuncionario(99));

  ASSERT_TRUE(fBuscaFormaPagamento(3));
  EXPECT_EQ(3.5, vb::CDbl((*rsFormaPagamento)("Juros")));
  EXPECT_FALSE(fBuscaFormaPagamento(99));
  // A cash sale: the whole table, on its first row.
  EXPECT_TRUE(fBuscaFormaPagamento(0));
  EXPECT_EQ(1, vb::CLng((*rsFormaPagamento)("CODIGO")));
  // MoveLast comes before RecordCount because the record set only counts the rows it has visited;
  // all six are counted once it reaches the end.
  rsFormaPagamento->MoveLast();
  EXPECT_EQ(6, rsFormaPagamento->RecordCount());
  EXPECT_TRUE(fBuscaFormaPagamento(-1));
}

TEST_F(DadosDocumento, LookupsHandDatabaseErrorsBack) {
  // Dropping the table makes the query fail. The error must be thrown to the caller, not shown, so
  // no box appears.
  Executar("DROP TABLE TABELA_FUN");
  EXPECT_THROW(fBuscaFuncionario(1), vb::Error);
  EXPECT_TRUE(Ui().boxes.empty());
}

TEST_F(DadosDocumento, OneSalesperson) {
  support::gLink = sampledb::kQuote;
  pCarregaVendedores();
  // One salesperson gives two entries: that salesperson plus the empty entry that always ends the
  // list.
  ASSERT_EQ(2u, gVendedores.size());
  EXPECT_EQ(1, gVendedores[0].Codigo);
  EXPECT_EQ("ANA PAULA SOUZA", gVendedores[0].Nome);
  EXPECT_EQ("A", gVendedores[0].Letra);
  EXPECT_EQ(0, gVendedores[1].Codigo);  // the empty entry at the end
  EXPECT_EQ("", gVendedores[1].Nome);
  EXPECT_EQ("", gVendedores[1].Letra);
  EXPECT_EQ("A-ANA PAULA SOUZA", fVendedor(3, 0));
}

// The letters follow the order of each salesperson's last item, not their codes, so codes 1, 3 and
// 2 get A, B and C.
TEST_F(DadosDocumento, ThreeSalespeopleLetteredByTheirLastItem) {
  support::gLink = sampledb::kThreeSalespeople;
  pCarregaVendedores();
  ASSERT_EQ(4u, gVendedores.size());
  const struct {
    int32_t codigo;
    const char *letra, *nome;
  } esperados[] = {{1, "A", "ANA PAULA SOUZA"}, {3, "B", "CARLA MENDES"}, {2, "C", "BRUNO CARVALHO LIMA"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(esperados[i].codigo, gVendedores[i].Codigo) << i;
    EXPECT_EQ(esperados[i].letra, gVendedores[i].Letra) << i;
    EXPECT_EQ(esperados[i].nome, gVendedores[i].Nome) << i;
  }
  EXPECT_EQ("A-ANA PAULA SOUZA, B-CARLA MENDES, C-BRUNO CARVALHO LIMA", fVendedor(3, 0));
  EXPECT_EQ("B", fVendedor(0, 3));
  EXPECT_EQ("CARLA MENDES", fVendedor(1, 3));
  EXPECT_EQ("C-BRUNO CARVALHO LIMA", fVendedor(2, 2));
  // An unknown code, and any mode outside 0..3, give "".
  EXPECT_EQ("", fVendedor(0, 99));
  EXPECT_EQ("", fVendedor(4, 1));
  EXPECT_EQ("", fVendedor(-1, 1));

  // Loading again replaces the list.
  support::gLink = sampledb::kQuote;
  pCarregaVendedores();
  EXPECT_EQ(2u, gVendedores.size());
}

TEST_F(DadosDocumento, CancelledItemsCountEmployeesOutsideTheRegisterDoNot) {
  // Only cancelled items: the salespeople are still listed.
  support::gLink = sampledb::kAllItemsCancelled;
  pCarregaVendedores();
  EXPECT_GE(gVendedores.size(), 2u);
  // The row's salesperson is no employee: only the empty entry.
  support::gLink = sampledb::kFinalConsumerFreight;
  pCarregaVendedores();
  ASSERT_EQ(1u, gVendedores.size());
  EXPECT_EQ("", fVendedor(3, 0));
  EXPECT_EQ("", fVendedor(0, 0) + fVendedor(1, 0));
}

TEST_F(DadosDocumento, MergedDocuments) {
  // The same merge gives the documents' LINKs (1, 5) or, with vNumeros, their numbers (1523, 88).
  // A document with no merges gives "".
  EXPECT_EQ("1, 5", fNotasJuntadas(sampledb::kMergedDocument, false));
  EXPECT_EQ("1523, 88", fNotasJuntadas(sampledb::kMergedDocument, true));
  EXPECT_EQ("", fNotasJuntadas(sampledb::kQuote, true));
}

TEST_F(DadosDocumento, DocumentsFromThePdoCompanion) {
  // A suite database whose document tables are empty, with the documents in
  // the companion file, read through the prefix with the suite password.
  LimparDadosDocumento();
  // The data layer is released and a split database is opened whose own document tables are empty,
  // so results can only come from the companion file.
  data::LiberarCamada();
  sampledb::Options o;
  o.out = raiz_ + "/SEPARADO.MDB";
  o.pdo = raiz_ + "/PDO.MDB";
  sampledb::Build(o);
  data::AbrirBancoDoTrabalho(o.out);

  support::gLink = sampledb::kThreeSalespeople;
  pCarregaVendedores();
  EXPECT_EQ(1u, gVendedores.size()) << "the suite database holds no items";

  support::gUsaBancoPDO = true;
  support::gCaminhoBancoPDO = o.pdo;
  // The prefix is the companion path wrapped in the MS Access link syntax with the suite password
  // from the settings.
  EXPECT_EQ("[MS Access;DATABASE=" + o.pdo + ";pwd=vendaval].", fPrefixoPDO());
  pCarregaVendedores();
  EXPECT_EQ("A-ANA PAULA SOUZA, B-CARLA MENDES, C-BRUNO CARVALHO LIMA", fVendedor(3, 0));
  EXPECT_EQ("1523, 88", fNotasJuntadas(sampledb::kMergedDocument, true));

  // A path that would change the link text is refused.
  support::gCaminhoBancoPDO = raiz_ + "/X];DATABASE=/etc/passwd";
  try {
    pCarregaVendedores();
    ADD_FAILURE() << "accepted";
  } catch (const vb::Error& e) {
    EXPECT_EQ(5, e.Number());
  }
}

TEST_F(DadosDocumento, NoDatabaseOpen) {
  // With no database open, lookups give false, the list holds only the empty entry, and the data
  // layer must not be created as a side effect.
  LimparDadosDocumento();
  data::LiberarCamada();
  EXPECT_FALSE(fBuscaCliente(2));
  EXPECT_FALSE(fBuscaFuncionario(1));
  support::gLink = sampledb::kQuote;
  pCarregaVendedores();
  EXPECT_EQ(1u, gVendedores.size());
  EXPECT_FALSE(data::ExisteCamada()) << "a lookup must not create the data layer";
}

}  // namespace
}  // namespace receipt
