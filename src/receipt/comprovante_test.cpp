// The receipt pass on the sample suite database, drawn on the recording
// target that stands for the printer: golden layouts of the sample documents,
// the column map in twips, the messages before printing, the error policy, the
// picture target and the files read beside the program.
//
// Goldens live in testdata/ beside this file; QUELT_ATUALIZAR_GOLDEN=1 rewrites
// them (read the diff before committing).
#include "receipt/comprovante.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/config_base.h"
#include "config/config_ini.h"
#include "data/ambiente_teste.h"
#include "output/class_printer.h"
#include "platform/print/recording_target.h"
#include "receipt/dados_documento.h"
#include "receipt/substituicao.h"
#include "support/estado.h"
#include "tools/sampledb/sampledb.h"
#include "vb/strings.h"

namespace receipt {
namespace {

using print::RecordedCall;
using ::testing::HasSubstr;

constexpr double kLargura = 11906;  // A4 width in twips
// Page height in twips. With kLargura it sizes both the recording target and the PDF proxy, so
// every position below that is worked out from the page size assumes this A4 sheet.
constexpr double kAltura = 16838;

// Each test gets a fresh sample database in a private folder and runs with the working directory
// set to its trabalho subfolder. Files the pass reads or writes beside the program
// (MENSAGEMPDO.TXT, DLLs/, PDF/) therefore come from that folder. The recording target stands in
// as the system printer, and TearDown clears the same global state so the next pass starts clean.
class ComprovanteTeste : public data::teste::AmbienteDados {
 protected:
  void SetUp() override {
    AmbienteDados::SetUp();
    // The current directory is saved before the chdir so TearDown can restore it. If getcwd fails,
    // the ASSERT ends SetUp, cwdAnterior_ stays empty and TearDown skips the chdir back.
    char buf[4096];
    ASSERT_NE(nullptr, getcwd(buf, sizeof buf));
    cwdAnterior_ = buf;
    trabalho_ = raiz_ + "/trabalho";
    std::filesystem::create_directories(trabalho_);
    // The pass resolves its side files relative to the current directory, so this chdir is what
    // lets the message-file, watermark and clipboard-PDF tests place files under trabalho_.
    ASSERT_EQ(0, chdir(trabalho_.c_str()));
    banco_ = raiz_ + "/QUELT.MDB";
    sampledb::Options o;
    o.out = banco_;
    // Only out is set, so the document tables live in the same file as products and customers.
    // DocumentoLidoDaBaseCompanheira rebuilds with o.pdo to split them.
    sampledb::Build(o);
    config::SetNomeArquivoINI("QUELT.INI");
    // The INI name is set first and the settings are then reset, so the pass reads a QUELT.INI
    // from the fresh working folder and not one cached by an earlier test.
    config::ResetConfigINI();
    data::AbrirBancoDoTrabalho(banco_);
    support::LimparEstado();
    support::gCaminhoBanco = banco_;
    support::gImpressora = 1;
    support::PerfilEmpresa.Nome = "Casa & Cor Materiais de Construção";
    support::PerfilEmpresa.Endereco = "Av. Brasil, 1500";
    support::PerfilEmpresa.Bairro = "Centro";
    support::PerfilEmpresa.Cidade = "Campinas";
    support::PerfilEmpresa.Telefone = "(19) 3234-5678";
    // This serial gives the default installation: two copies and items in entry order.
    // InstalacaoDeUmaVia and VariantesDaInstalacao switch it to reach the other layouts.
    support::PerfilEmpresa.NumeroSerie = "100-00001";
    support::PerfilEmpresa.Usuario = "CASAECOR";
    // The printer facade and the form surfaces are released so no picture, size or destination
    // left by an earlier test reaches this one.
    output::LiberarClassPrinter();
    LiberarFormulario();
    // The substitute must be set before any pass, because the printer destination binds whatever
    // target is set when the output opens.
    DefinirImpressoraSubstituta(&alvo_);
    // The version is fixed so the footer text compared in the tests is always "ImprimeOrcamento
    // versão 11.02.001".
    DefinirVersao({"ImprimeOrcamento", 11, 2, 1});
  }

  void TearDown() override {
    // The substitute is cleared first so nothing bound later draws on alvo_. The remaining calls
    // reset the document data, tax context, settings and support globals that SetUp or the pass
    // filled.
    DefinirImpressoraSubstituta(nullptr);
    output::LiberarClassPrinter();
    LiberarFormulario();
    LimparDadosDocumento();
    LimparContextoTributario();
    config::LiberarConfigBASE();
    support::LimparEstado();
    // An empty value means SetUp stopped before saving the directory, and there is nowhere to
    // return to.
    if (!cwdAnterior_.empty()) {
      EXPECT_EQ(0, chdir(cwdAnterior_.c_str()));
    }
    AmbienteDados::TearDown();
  }

  // Runs the pass on the printer stand-in.
  bool Imprimir(long link) {
    // The pass takes its document from the global link, not from a parameter.
    support::gLink = static_cast<int32_t>(link);
    // Both flags are false, which selects the printer path unless gDestino names a PDF. The
    // counters are zeroed so they hold only this pass's results; Top_CurrentY 0 marks a first
    // pass.
    bool bImagem = false, bClipBoard = false;
    iContPagina_ = 0;
    Top_CurrentY_ = 0;
    return pImpressaoComprovanteOrcamento(bImagem, bClipBoard, iContPagina_, Top_CurrentY_);
  }

  // Writes straight to the database, then releases the settings layer, because switches such as
  // those in TABELA_HABILITA are cached there and would otherwise keep their old values.
  void Executar(const std::string& sql) {
    data::Banco().COMANDO_Executar(sql, true);
    config::LiberarConfigBASE();  // read the switches again
  }

  std::vector<RecordedCall> Textos() const { return alvo_.Texts(); }

  // The first Print of exactly that text (fails the test when absent).
  RecordedCall Texto(const std::string& texto, int ocorrencia = 0) const {
    // Only Print calls count. The post-increment makes occurrence k match the (k+1)-th equal text:
    // for k = 1 the first match compares 0 == 1, the second 1 == 1.
    int n = 0;
    for (const RecordedCall& c : alvo_.Calls())
      if (c.op == RecordedCall::Op::kPrint && c.text == texto && n++ == ocorrencia) return c;
    ADD_FAILURE() << "texto não impresso: \"" << texto << "\" (" << ocorrencia << ")";
    // A default call is returned after the failure so the caller's following EXPECTs still run,
    // against zero coordinates.
    return {};
  }
  int Contar(const std::string& texto) const {
    int n = 0;
    for (const RecordedCall& c : alvo_.Calls())
      if (c.op == RecordedCall::Op::kPrint && c.text == texto) ++n;
    return n;
  }
  // Counts calls of one kind (NewPage, EndDoc, KillDoc, PaintPicture, Line) whatever their text.
  int Contar(RecordedCall::Op op) const {
    int n = 0;
    for (const RecordedCall& c : alvo_.Calls())
      if (c.op == op) ++n;
    return n;
  }
  // Right-aligned texts are checked by their right edge, since their x depends on the measured
  // width.
  static double Direita(const RecordedCall& c) { return c.x + c.width; }

  // Compares the whole recording with testdata/<nome>.txt.
  void ConferirGolden(const std::string& nome) {
    // The path is anchored at the source tree, so the chdir into trabalho_ does not affect where
    // goldens are found.
    const std::string caminho = std::string(QUELT_SOURCE_DIR) + "/src/receipt/testdata/" + nome + ".txt";
    const std::string atual = alvo_.Dump();
    const char* atualizar = getenv("QUELT_ATUALIZAR_GOLDEN");
    // Only the exact value "1" rewrites. A rewriting run returns without comparing, so it always
    // passes.
    if (atualizar != nullptr && std::string(atualizar) == "1") {
      std::filesystem::create_directories(std::filesystem::path(caminho).parent_path());
      // Binary mode keeps the dump's bytes, line ends included, exactly as compared later.
      std::ofstream(caminho, std::ios::binary) << atual;
      return;
    }
    std::ifstream f(caminho, std::ios::binary);
    // ASSERT leaves only this helper; the calling test continues.
    ASSERT_TRUE(f) << "golden ausente: " << caminho << " (QUELT_ATUALIZAR_GOLDEN=1 cria)";
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), atual) << "layout diferente de " << caminho;
  }

  print::RecordingTarget alvo_{kLargura, kAltura, true};
  std::string cwdAnterior_, trabalho_, banco_;
  int iContPagina_ = 0;
  double Top_CurrentY_ = 0;
};

// ---- Golden layouts ------------------------------------------------------------

TEST_F(ComprovanteTeste, OrcamentoComUmVendedorSemImpostos) {
  ASSERT_TRUE(Imprimir(sampledb::kQuote));
  EXPECT_TRUE(Ui().boxes.empty());
  EXPECT_EQ(1, iContPagina_);
  ConferirGolden("orcamento_um_vendedor");

  // u = CLng((ScaleWidth - 405) / 18); D = 6 with one salesperson.
  const int u = static_cast<int>(std::lround((kLargura - 405) / 18));
  ASSERT_EQ(639, u);
  // The columns with D = 6 (one salesperson): Quant. at 45, Código at u + 45 = 684, Un at 4u + 90
  // = 2646, Descrição at 5u + 90 = 3285.
  EXPECT_EQ(45, Texto("Quant.").x);
  EXPECT_EQ(u + 45, Texto("Código").x);
  EXPECT_EQ(4 * u + 90, Texto("Un").x);
  EXPECT_EQ(5 * u + 90, Texto("Descrição").x);
  EXPECT_NEAR(16.2 * u + 135, Direita(Texto("ValUnLiq")), 0.01);
  EXPECT_NEAR(18 * u + 180, Direita(Texto("Valor Total")), 0.01);
  // 18 * 639 + 180 = 11682 against 11906 - 225 = 11681. The last column ends within two twips of
  // the right margin.
  EXPECT_NEAR(kLargura - 225, 18 * u + 180, 2);
  // Rows are size 10 here because there are no tax columns; PedidoInterestadual checks size 8 with
  // them.
  EXPECT_EQ(10, Texto("Quant.").font.Size);
  // The Vnd column appears only with two or more salespeople.
  EXPECT_EQ(0, Contar("Vnd"));

  // Header: company upper case without accents, page text at the right margin,
  // title right-aligned in bold 12 on the date line.
  const RecordedCall empresa = Texto("CASA & COR MATERIAIS DE CONSTRUCAO");
  EXPECT_EQ(0, empresa.x);
  EXPECT_TRUE(empresa.font.Bold);
  EXPECT_EQ(12, empresa.font.Size);
  EXPECT_NEAR(kLargura, Direita(Texto("Página 1 / 1ª Via")), 0.01);
  EXPECT_EQ(empresa.y, Texto("Página 1 / 1ª Via").y);
  const RecordedCall titulo = Texto("Orçamento 001523");
  EXPECT_NEAR(kLargura, Direita(titulo), 0.01);
  EXPECT_EQ(Texto("10/12/26  09:15:42").y, titulo.y);
  EXPECT_TRUE(titulo.font.Bold);
  EXPECT_EQ(" - CENTRO", Texto(" - CENTRO").text);
  // Integer division: the phone line is expected in each of the two copies. A count of 2 or 3 both
  // give 1.
  EXPECT_EQ(1, Contar(" - FONE: (19) 3234-5678") / 2);

  // Every row's value ends at the total column; the cash total's label ends
  // at L = 225 + 16u and its value at R = 270 + 18u.
  for (const char* valor : {"85,80", "74,70", "104,70", "114,00"})
    EXPECT_NEAR(18 * u + 180, Direita(Texto(valor)), 0.01) << valor;
  // L = 225 + 16 * 639 = 10449 for the label and R = 270 + 18 * 639 = 11772 for the value, on one
  // line.
  EXPECT_NEAR(225 + 16 * u, Direita(Texto("À vista Total")), 0.01);
  EXPECT_NEAR(270 + 18 * u, Direita(Texto("379,20")), 0.01);
  EXPECT_EQ(Texto("À vista Total").y, Texto("379,20").y);
  EXPECT_EQ(2, Contar("Atendido por ANA PAULA SOUZA"));
  EXPECT_EQ(0, Contar("Emitido por ANA PAULA SOUZA"));

  // Two copies on one sheet: the first ends in the upper half, its footer just
  // above the middle; the second starts at the middle.
  EXPECT_EQ(0, Contar(RecordedCall::Op::kNewPage));
  EXPECT_EQ(1, Contar(RecordedCall::Op::kEndDoc));
  const RecordedCall rodape1 = Texto("ImprimeOrcamento versão 11.02.001", 0);
  const RecordedCall rodape2 = Texto("ImprimeOrcamento versão 11.02.001", 1);
  EXPECT_TRUE(rodape1.font.Italic);
  EXPECT_EQ(6, rodape1.font.Size);
  // The first footer sits two footer heights above the middle (8419), the second at the very
  // bottom, and the second copy's page line starts at 16838 / 2 = 8419.
  EXPECT_NEAR(kAltura / 2 - 2 * rodape1.height, rodape1.y, 0.01);
  EXPECT_NEAR(kAltura - rodape2.height, rodape2.y, 0.01);
  EXPECT_NEAR(kAltura / 2, Texto("Página 1 / 2ª Via").y, 0.01);
  EXPECT_EQ(2, Contar("Cliente:  MARIANA CONCEIÇÃO DE ALMEIDA"));
}

TEST_F(ComprovanteTeste, PedidoInterestadualComICMSSTEIPI) {
  // This switch, stored for FUNCIONARIO 0, is what brings IPI into the title and totals.
  // SemIPILigadoATituloEhSoICMST runs the same order with it off.
  Executar("UPDATE TABELA_HABILITA SET HABILITADO = 1 WHERE CODIGO = 9100 AND FUNCIONARIO = 0");
  ASSERT_TRUE(Imprimir(sampledb::kInterstateOrder));
  EXPECT_TRUE(Ui().boxes.empty());
  ConferirGolden("pedido_interestadual_st_ipi");

  // Tax columns: u = CLng((ScaleWidth - 495) / 22), rows at size 8.
  const int u = static_cast<int>(std::lround((kLargura - 495) / 22));
  ASSERT_EQ(519, u);
  EXPECT_EQ(8, Texto("Quant.").font.Size);
  EXPECT_NEAR(16.2 * u + 135, Direita(Texto("ValUnLiq")), 0.01);
  // "Val.TotLiq" starts where "Valor Total" would start without tax columns.
  EXPECT_NEAR(18 * u + 180 - Texto("Valor Total").width, Texto("Val.TotLiq").x, 0.01);
  EXPECT_NEAR(20 * u + 225, Direita(Texto("IPI+ICMST")), 0.01);
  EXPECT_NEAR(22 * u + 270, Direita(Texto("Valor Total")), 0.01);

  // Item 1: ICMS-ST 13.20 on 100.00; item 2: IPI 10.00 on 110.00.
  const RecordedCall st = Texto("13,20");
  EXPECT_NEAR(20 * u + 225, Direita(st), 0.01);
  EXPECT_NEAR(18 * u + 180, Direita(Texto("100,00")), 0.01);
  EXPECT_NEAR(22 * u + 270, Direita(Texto("113,20")), 0.01);
  EXPECT_EQ(st.y, Texto("113,20").y);
  const RecordedCall ipi = Texto("10,00");
  EXPECT_NEAR(20 * u + 225, Direita(ipi), 0.01);
  EXPECT_EQ(ipi.y, Texto("120,00").y) << "item 2's total: 110.00 + IPI 10.00";
  EXPECT_NEAR(22 * u + 270, Direita(Texto("120,00")), 0.01);

  // Payment-terms layout, label edge L = 315 + 20u, value edge R = 360 + 22u.
  for (const auto& [rotulo, valor] : std::vector<std::pair<std::string, std::string>>{
           {"Valor Produtos", "1.986,75"},
           {"Valor ICMS ST", "294,01"},
           {"Total IPI", "69,82"},
           {"Frete", "85,00"},
           {"Subtotal", "2.365,76"},
           {"Acréscimo", "69,54"},
           {"Total", "2.435,30"}}) {
    SCOPED_TRACE(rotulo);
    const RecordedCall r = Texto(rotulo);
    // Count minus two picks the second-to-last print of the value. That is the first copy's total
    // line when the value is printed only once in the second copy.
    const RecordedCall v = Texto(valor, Contar(valor) - 2);
    EXPECT_NEAR(315 + 20 * u, Direita(r), 0.01);
    EXPECT_NEAR(360 + 22 * u, Direita(v), 0.01);
    EXPECT_EQ(r.y, v.y);
  }
  EXPECT_TRUE(Texto("Total").font.Bold);
  EXPECT_EQ(12, Texto("Total").font.Size);
  EXPECT_EQ(0, Texto("Forma de Pagamento: BOLETO 30/60/90 DIAS").x);
  // The payment terms sit at the left margin on the same line as the first total.
  EXPECT_EQ(Texto("Forma de Pagamento: BOLETO 30/60/90 DIAS").y, Texto("Valor Produtos").y);
  EXPECT_EQ(2, Contar("Emitido por DIEGO FERREIRA"));
  EXPECT_EQ(2, Contar("Atendido por BRUNO CARVALHO LIMA"));
}

TEST_F(ComprovanteTeste, SemIPILigadoATituloEhSoICMST) {
  ASSERT_TRUE(Imprimir(sampledb::kInterstateOrder));
  // With the switch off, the tax title is "Valor ICMST" in both copies and there is no IPI total
  // line.
  EXPECT_EQ(2, Contar("Valor ICMST"));
  EXPECT_EQ(0, Contar("Total IPI"));
}

TEST_F(ComprovanteTeste, TresVendedoresEAgrupamentos) {
  ASSERT_TRUE(Imprimir(sampledb::kThreeSalespeople));
  EXPECT_TRUE(Ui().boxes.empty());
  ConferirGolden("tres_vendedores_agrupamentos");

  // Internal ICMS-ST: tax columns; D = 5 with three salespeople.
  const int u = static_cast<int>(std::lround((kLargura - 495) / 22));
  // With D = 5 the table ends one unit earlier: 21 * 519 + 270 = 11169. Vnd starts at 11349 and
  // the salesperson letters at 11484.
  const double R = (16 + 5) * u + 270;
  EXPECT_NEAR(R, Direita(Texto("Valor Total")), 0.01);
  EXPECT_NEAR(R + 180, Texto("Vnd").x, 0.01);
  for (const char* letra : {"A", "B", "C"}) EXPECT_NEAR(R + 315, Texto(letra).x, 0.01) << letra;
  // The AMBIENTES title ends exactly where the column headings begin, and it is centred on the
  // page.
  EXPECT_EQ(Texto("AMBIENTES").y + Texto("AMBIENTES").height, Texto("Quant.").y);
  EXPECT_NEAR(kLargura / 2, Texto("AMBIENTES").x + Texto("AMBIENTES").width / 2, 0.01);

  // Group headings in the order of the query, each once per copy, centred.
  std::vector<std::string> grupos;
  // Group headings are collected in print order to check query order and one heading per group per
  // copy.
  for (const RecordedCall& c : Textos())
    if (c.text == "BANHEIRO" || c.text == "COZINHA" || c.text == "SALA DE ESTAR" || c.text == "VARANDA")
      grupos.push_back(c.text);
  EXPECT_EQ((std::vector<std::string>{"BANHEIRO", "COZINHA", "SALA DE ESTAR", "VARANDA", "BANHEIRO", "COZINHA",
                                      "SALA DE ESTAR", "VARANDA"}),
            grupos);
  EXPECT_EQ(2, Contar("Atendido por A-ANA PAULA SOUZA, B-CARLA MENDES, C-BRUNO CARVALHO LIMA"));
  EXPECT_EQ(2, Contar("Emitido por ELAINE ROCHA"));
  EXPECT_EQ(2, Contar("ALUMÍNIO ESCOVADO / 160MM"));
}

TEST_F(ComprovanteTeste, DocumentoLongoPassaDePagina) {
  ASSERT_TRUE(Imprimir(sampledb::kLongDocument));
  EXPECT_TRUE(Ui().boxes.empty());
  ConferirGolden("documento_longo");

  const int novasPaginas = Contar(RecordedCall::Op::kNewPage);
  ASSERT_GE(novasPaginas, 2);
  // The page counter is one plus each NewPage drawn across both copies.
  EXPECT_EQ(1 + novasPaginas, iContPagina_);
  EXPECT_EQ(1, Contar("Página 2 / 1ª Via"));
  EXPECT_EQ(1, Contar("Página 2 / 2ª Via"));
  // Headings on every page; the customer block once per copy.
  EXPECT_EQ(2 + novasPaginas, Contar("Quant."));
  EXPECT_EQ(2, Contar("Cliente:  CONSTRUTORA PEDRA FIRME LTDA"));
  // The row that crossed the limit is printed before the new page.
  const auto& calls = alvo_.Calls();
  // For each page break, the nearest earlier Print must reach within 180 twips of the page bottom.
  // A break with room left would fail here. The ASSERT guarantees a call exists before the break
  // to walk back to.
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].op != RecordedCall::Op::kNewPage) continue;
    ASSERT_GT(i, 0u);
    size_t j = i - 1;
    while (calls[j].op != RecordedCall::Op::kPrint) --j;
    EXPECT_GT(calls[j].y + calls[j].height + 180, kAltura) << "page break without a full page";
  }
}

TEST_F(ComprovanteTeste, InstalacaoDeUmaVia) {
  // This serial selects the one-copy installation: no copy suffix in the page text, one footer and
  // no second copy.
  support::PerfilEmpresa.NumeroSerie = "402-57013";
  ASSERT_TRUE(Imprimir(sampledb::kQuote));
  ConferirGolden("uma_via");
  EXPECT_EQ(1, Contar("Página 1"));
  EXPECT_EQ(0, Contar("Página 1 / 1ª Via"));
  EXPECT_EQ(1, Contar("ImprimeOrcamento versão 11.02.001"));
  EXPECT_EQ(0, Contar(RecordedCall::Op::kNewPage));
  // No salesperson list: the empty entry (code 0) is not the issuer.
  EXPECT_EQ(1, Contar("Atendido por "));
  // The issuer is still named, taken from the document's own employee.
  EXPECT_EQ(1, Contar("Emitido por ANA PAULA SOUZA"));
}

TEST_F(ComprovanteTeste, DocumentoLidoDaBaseCompanheira) {
  // The document tables live only in the companion file; everything else
  // (products, customers, salespeople) in the suite database.
  data::LiberarCamada();
  sampledb::Options o;
  o.out = banco_;
  // o.pdo moves the document tables into their own file, leaving the main file without documents.
  o.pdo = raiz_ + "/PDO.MDB";
  sampledb::Build(o);
  data::AbrirBancoDoTrabalho(banco_);

  // Without gUsaBancoPDO the pass searches the main file, finds no quote and stops with the
  // not-found message, printing nothing.
  EXPECT_FALSE(Imprimir(sampledb::kQuote));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ("O orçamento não foi encontrado!", Ui().boxes[0].prompt);

  Ui().boxes.clear();
  // Both globals are needed: the flag turns on the companion file and the path says where it is.
  support::gUsaBancoPDO = true;
  support::gCaminhoBancoPDO = o.pdo;
  ASSERT_TRUE(Imprimir(sampledb::kThreeSalespeople));
  EXPECT_TRUE(Ui().boxes.empty());
  EXPECT_EQ(2, Contar("Pedido 000418"));
  EXPECT_EQ(2, Contar("Atendido por A-ANA PAULA SOUZA, B-CARLA MENDES, C-BRUNO CARVALHO LIMA"));
}

TEST_F(ComprovanteTeste, LinhasDosTotais) {
  // Each case: the totals of the first copy, label then value, top to bottom.
  const struct {
    long link;
    bool usaFrete;
    std::vector<std::string> linhas;
  } casos[] = {
      {sampledb::kQuote, true, {"À vista Total", "379,20"}},
      {sampledb::kFinalConsumerFreight, true, {"Valor Produtos", "42,90", "Frete", "10,00", "À vista Total", "52,90"}},
      // Freight not detailed when switched off, but still in the total.
      {sampledb::kFinalConsumerFreight, false, {"À vista Total", "52,90"}},
      {sampledb::kTermsWithInterest, true, {"Valor Produtos", "100,00", "Acréscimo", "2,00", "Total", "102,00"}},
      {sampledb::kTermsWithFreight, true,
       {"Valor Produtos", "100,00", "Frete", "5,00", "Subtotal", "105,00", "Acréscimo", "2,00", "Total", "107,00"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.link);
    // The freight switch is set per case. Executar releases the cached settings so each pass sees
    // the new value.
    Executar(std::string("UPDATE TABELA_HABILITA SET HABILITADO = ") + (c.usaFrete ? "1" : "0") +
             " WHERE CODIGO = 9027 AND FUNCIONARIO = 0");
    alvo_.Clear();
    ASSERT_TRUE(Imprimir(c.link));
    // The prints between the rule above the totals and the closing blocks.
    std::vector<std::string> linhas;
    const auto& calls = alvo_.Calls();
    size_t i = 0;
    int regras = 0;
    // Skips past the third Line call, the rule above the totals; the first two are the header's
    // and the headings' rules.
    for (; i < calls.size() && regras < 3; ++i)
      if (calls[i].op == RecordedCall::Op::kLine) ++regras;  // header, headings, totals
    for (; i < calls.size() && calls[i].op == RecordedCall::Op::kPrint; ++i) {
      // The payment terms are printed on the first total's line, so they are left out of the
      // label/value sequence.
      if (calls[i].text.rfind("Forma de Pagamento", 0) == 0) continue;
      // A size-10 print at x 45 marks the blocks after the totals. It ends collection only once
      // enough lines were taken.
      if (calls[i].font.Size == 10 && calls[i].x == 45 && linhas.size() >= c.linhas.size()) break;
      linhas.push_back(calls[i].text);
      if (linhas.size() == c.linhas.size()) break;
    }
    ASSERT_EQ(c.linhas.size(), linhas.size());
    EXPECT_EQ(c.linhas, linhas);
  }
}

TEST_F(ComprovanteTeste, BlocoDoClienteComBairroSemCidade) {
  // Customer 8: a district, no city, an empty state; telephone, CNPJ and IE
  // in this order, two blanks apart.
  ASSERT_TRUE(Imprimir(sampledb::kBlankState));
  EXPECT_EQ(2, Contar("Cliente:  COMERCIAL BOA VISTA LTDA"));
  // An empty city and state leave the trailing " - " after the district. The fields below are
  // separated by two blanks.
  EXPECT_EQ(2, Contar("              RUA SETE DE SETEMBRO, 45 - CENTRO - "));
  EXPECT_EQ(2, Contar("              Fone: (19) 3871-2020  CNPJ: 11.482.935/0001-78  IE: 660922187158"));
}

TEST_F(ComprovanteTeste, PrimeiraViaAbaixoDoMeioVaiParaOutraPagina) {
  // A short sheet: the first copy ends below its middle, so its footer goes to
  // the bottom and the second copy starts on a new page.
  const double altura = 7000;
  alvo_.SetSize(kLargura, altura);
  ASSERT_TRUE(Imprimir(sampledb::kQuote));
  ASSERT_EQ(1, Contar(RecordedCall::Op::kNewPage));
  EXPECT_EQ(2, iContPagina_);
  const RecordedCall rodape1 = Texto("ImprimeOrcamento versão 11.02.001", 0);
  EXPECT_NEAR(altura - rodape1.height, rodape1.y, 0.01);
  EXPECT_EQ(0, Texto("Página 1 / 2ª Via").y);
  EXPECT_GT(Top_CurrentY_, 0);
}

TEST_F(ComprovanteTeste, TabelasDeImpostosRelidasACadaPassagem) {
  // The tax tables are read once per pass, not once per run: a change between
  // two passes is printed by the second.
  ASSERT_TRUE(Imprimir(sampledb::kInterstateOrder));
  EXPECT_EQ(2, Contar("13,20"));
  // Worked: the internal rate goes to 20%, T = 20% of 140.00 = 28.00, less P = 12.00 gives 16.00
  // instead of 13.20. The new value shows only because the tables are read again on each pass.
  data::Banco().COMANDO_Executar("UPDATE TABELA_UF SET ICMinterno = 20 WHERE SIGLA = 'MG'", true);
  alvo_.Clear();
  ASSERT_TRUE(Imprimir(sampledb::kInterstateOrder));
  EXPECT_EQ(0, Contar("13,20"));
  EXPECT_EQ(2, Contar("16,00")) << "T = 20% of 140.00 = 28.00, P = 12.00";
}

TEST_F(ComprovanteTeste, VariantesDaInstalacao) {
  // Collects texts in the description column, x = 5 * 639 + 90 = 3285, without the heading.
  // resize(4) keeps the first four, which belong to the first copy.
  auto descricoes = [&] {
    std::vector<std::string> d;
    for (const RecordedCall& c : Textos())
      if (c.x == 5 * 639 + 90 && c.text != "Descrição") d.push_back(c.text);
    d.resize(4);
    return d;
  };
  // Ordered by description for these two installations, by entry elsewhere.
  ASSERT_TRUE(Imprimir(sampledb::kQuote));
  EXPECT_EQ("PARAFUSO PHILLIPS CHIPBOARD 4,0X40 CX 500", descricoes()[0]);
  // These two serials order rows by description; the default serial keeps entry order.
  for (const char* serie : {"738-20456", "738-20455"}) {
    SCOPED_TRACE(serie);
    support::PerfilEmpresa.NumeroSerie = serie;
    alvo_.Clear();
    ASSERT_TRUE(Imprimir(sampledb::kQuote));
    EXPECT_EQ((std::vector<std::string>{"FIO FLEXÍVEL 2,5MM² 750V AZUL", "PARAFUSO PHILLIPS CHIPBOARD 4,0X40 CX 500",
                                        "PUXADOR DE ALUMÍNIO PARA MÓVEIS", "ROLO DE LÃ ANTIRRESPINGO 23CM"}),
              descricoes());
  }
  // The product's location under each row, at x = 6u.
  EXPECT_EQ(0, Contar("CORREDOR 1 / PRAT. A"));
  // This serial prints the product's location under the row at 6u = 3834, one line height below
  // the description.
  support::PerfilEmpresa.NumeroSerie = "905-61742";
  alvo_.Clear();
  ASSERT_TRUE(Imprimir(sampledb::kQuote));
  const RecordedCall local = Texto("CORREDOR 1 / PRAT. A");
  EXPECT_EQ(6 * 639, local.x);
  EXPECT_EQ(Texto("PARAFUSO PHILLIPS CHIPBOARD 4,0X40 CX 500").y + local.height, local.y);
}

// ---- Messages before printing, error policy -----------------------------------

TEST_F(ComprovanteTeste, DadosAusentesMostramAMensagemENadaImprimem) {
  const struct {
    long link;
    const char* mensagem;
  } casos[] = {
      {sampledb::kMissingDocument, "O orçamento não foi encontrado!"},
      {sampledb::kAllItemsCancelled, "Os produtos do orçamento não foram encontrados!"},
      {sampledb::kMissingCustomer, "O cliente do orçamento não foi encontrado!"},
      {sampledb::kMissingEmployee, "O funcionário do orçamento não foi encontrado!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.link);
    Ui().boxes.clear();
    alvo_.Clear();
    // Each missing piece stops the pass before the output opens: a false return, one critical box,
    // zero pages and no call on the target.
    EXPECT_FALSE(Imprimir(c.link));
    ASSERT_EQ(1u, Ui().boxes.size());
    EXPECT_EQ(c.mensagem, Ui().boxes[0].prompt);
    EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons);
    EXPECT_EQ(0, iContPagina_);
    EXPECT_TRUE(alvo_.Calls().empty());
  }
}

TEST_F(ComprovanteTeste, ErrosQueCancelamAImpressao) {
  const struct {
    long link;
    const char* erro;
  } casos[] = {
      {sampledb::kMissingPaymentTerms, "Ocorreu o erro 3021 - "},
      {sampledb::kZeroQuantity, "Ocorreu o erro 11 - Divisão por zero!"},
      {sampledb::kBadTimberSize, "Ocorreu o erro 5 - "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.link);
    Ui().boxes.clear();
    alvo_.Clear();
    EXPECT_FALSE(Imprimir(c.link));
    ASSERT_EQ(1u, Ui().boxes.size());
    EXPECT_THAT(Ui().boxes[0].prompt, HasSubstr(c.erro));
    EXPECT_THAT(Ui().boxes[0].prompt, HasSubstr("!\r\nA impressão foi cancelada!"));
    EXPECT_EQ(ui::vbCritical, Ui().boxes[0].buttons);
    EXPECT_EQ(1, Contar(RecordedCall::Op::kKillDoc));
    EXPECT_EQ(0, Contar(RecordedCall::Op::kEndDoc));
  }
}

TEST_F(ComprovanteTeste, ValoresNulosAvisamUmaVezEImprimemOResto) {
  // A Null is tolerated: one exclamation box for the first error, then printing goes on to EndDoc
  // with both copies' totals.
  ASSERT_TRUE(Imprimir(sampledb::kNullValues));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_EQ("Ocorreu o erro 94 - Uso inválido de Null!\r\nA impressão poderá conter falhas.", Ui().boxes[0].prompt);
  EXPECT_EQ(ui::vbExclamation, Ui().boxes[0].buttons);
  EXPECT_EQ(1, Contar(RecordedCall::Op::kEndDoc));
  EXPECT_EQ(0, Contar(RecordedCall::Op::kKillDoc));
  EXPECT_EQ(2, Contar("À vista Total"));
}

TEST_F(ComprovanteTeste, PreVendaSemBlocoDoClienteComRetencao) {
  ASSERT_TRUE(Imprimir(sampledb::kPreSale));
  // A pre-sale has no customer block, yet quantity with three decimals, colour/size and both names
  // are still printed in each copy.
  EXPECT_EQ(0, Contar("Cliente:  CONSUMIDOR FINAL"));
  EXPECT_EQ(2, Contar("Pré-venda 000088"));
  EXPECT_EQ(2, Contar("2,500"));
  EXPECT_EQ(2, Contar("AZUL / G"));
  EXPECT_EQ(2, Contar("Atendido por CARLA MENDES"));
  EXPECT_EQ(2, Contar("Emitido por DIEGO FERREIRA"));
}

TEST_F(ComprovanteTeste, MadeiraNumeroDeSerieEDescricaoLarga) {
  ASSERT_TRUE(Imprimir(sampledb::kTimberAndSerials));
  ConferirGolden("madeira_e_numeros_de_serie");
  // Worked: 0.025 * 0.30 * 3.00 = 0.0225 and 0.45 / 0.0225 = 20 pieces; 0.03 * 0.15 * 3.00 =
  // 0.0135 and 0.81 / 0.0135 = 60. They are printed under Quant. at x 45.
  EXPECT_EQ(2, Contar("( 20 )"));
  EXPECT_EQ(2, Contar("( 60 )"));
  EXPECT_EQ(45, Texto("( 20 )").x);
  // The over-wide description is printed at size 6, lowered to stay centred.
  bool achou = false;
  for (const RecordedCall& c : Textos()) {
    // The footer is also size 6 but italic, so a non-italic size-6 text can only be the reduced
    // description.
    if (c.font.Size == 6 && !c.font.Italic) {
      achou = true;
      break;
    }
  }
  EXPECT_TRUE(achou);
}

TEST_F(ComprovanteTeste, ReimpressaoEPaginaDoTitulo) {
  // The reprint flag adds "Reimpressão" to each copy's header.
  support::gReimpressao = true;
  ASSERT_TRUE(Imprimir(sampledb::kNullStatus));
  EXPECT_EQ(2, Contar("Reimpressão"));
  EXPECT_EQ(2, Contar("Pré-venda 000089"));
}

TEST_F(ComprovanteTeste, MensagemDoArquivoSemAcentos) {
  // The file's CR LF lines are printed one per line at x 45, upper case and without accents, in
  // file order.
  std::ofstream(trabalho_ + "/MENSAGEMPDO.TXT", std::ios::binary) << "Obrigado pela preferência!\r\nVolte sempre.\r\n";
  ASSERT_TRUE(Imprimir(sampledb::kQuote));
  const RecordedCall l1 = Texto("OBRIGADO PELA PREFERENCIA!");
  const RecordedCall l2 = Texto("VOLTE SEMPRE.");
  EXPECT_EQ(45, l1.x);
  EXPECT_EQ(45, l2.x);
  EXPECT_GT(l2.y, l1.y);
}

TEST_F(ComprovanteTeste, MarcaDaguaReduzidaECentrada) {
  // A picture higher than the page, only as JPG in DLLs/... not available: the
  // BMP in DLLs is found after the three names in the working folder.
  std::filesystem::create_directories(trabalho_ + "/DLLs");
  // The picture is 15000 by 30000, taller than the page. Scaled, it keeps a 1:2 ratio at the page
  // height less 60 twips and is centred both ways.
  print::PictureBox caixa(15000, 30000);
  caixa.SetAutoRedraw(true);
  caixa.Image().SaveBmp(trabalho_ + "/DLLs/MARCA.BMP");
  ASSERT_TRUE(Imprimir(sampledb::kQuote));
  ASSERT_EQ(1, Contar(RecordedCall::Op::kPaintPicture));
  const RecordedCall* p = nullptr;
  for (const RecordedCall& c : alvo_.Calls())
    if (c.op == RecordedCall::Op::kPaintPicture) p = &c;
  ASSERT_NE(nullptr, p);
  // The watermark must be the very first call so all text is drawn over it.
  EXPECT_EQ(print::RecordedCall::Op::kPaintPicture, alvo_.Calls().front().op) << "first, under the text";
  EXPECT_NEAR(kAltura - 60, p->height, 15);
  EXPECT_NEAR(p->height / 2, p->width, 15);
  EXPECT_NEAR(kLargura / 2, p->x + p->width / 2, 15);
  EXPECT_NEAR(kAltura / 2, p->y + p->height / 2, 15);
}

// A PDF proxy that draws on a recording target and, when saved, writes the
// recording to the file: enough to see the destination's names and folders.
class PdfGravador : public output::DestinoPDF {
 public:
  print::RecordingTarget alvo{kLargura, kAltura, true};
  bool Inicializado() const override { return true; }
  void DrawText(std::string_view t, bool n) override { alvo.Print(t, n); }
  void DrawLine(float a, float b, float c, float d) override { alvo.Line(a, b, c, d); }
  void FillRectangle(float, float, float, float, print::Color) override {}
  void DrawRoundedRectangle(float, float, float, float) override {}
  void DrawImage(const print::Picture& p, float x, float y, std::optional<float> w, std::optional<float> h) override {
    alvo.PaintPicture(p, x, y, w, h);
  }
  float TextWidth(std::string_view t) override { return static_cast<float>(alvo.TextWidth(t)); }
  float TextHeight(std::string_view t) override { return static_cast<float>(alvo.TextHeight(t)); }
  float ScaleWidth() override { return kLargura; }
  float ScaleHeight() override { return kAltura; }
  void NewPage() override { alvo.NewPage(); }
  void Clear() override { alvo.Clear(); }
  void EndDoc() override {}
  void KillDoc() override { alvo.KillDoc(); }
  void Salvar(const std::string& arquivo) override { std::ofstream(arquivo, std::ios::binary) << alvo.Dump(); }
  float CurrentX() override { return static_cast<float>(alvo.CurrentX()); }
  void SetCurrentX(float x) override { alvo.SetCurrentX(x); }
  float CurrentY() override { return static_cast<float>(alvo.CurrentY()); }
  void SetCurrentY(float y) override { alvo.SetCurrentY(y); }
  int16_t DrawWidth() override { return static_cast<int16_t>(alvo.DrawWidth()); }
  void SetDrawWidth(int16_t w) override { alvo.SetDrawWidth(w); }
  int16_t DrawStyle() override { return static_cast<int16_t>(alvo.DrawStyle()); }
  void SetDrawStyle(int16_t e) override { alvo.SetDrawStyle(e); }
  print::Color FillColor() override { return alvo.FillColor(); }
  void SetFillColor(print::Color c) override { alvo.SetFillColor(c); }
  print::Color ForeColor() override { return alvo.ForeColor(); }
  void SetForeColor(print::Color c) override { alvo.SetForeColor(c); }
  std::string FontName() override { return alvo.FontName(); }
  void SetFontName(const std::string& n) override { alvo.SetFontName(n); }
  float FontSize() override { return static_cast<float>(alvo.FontSize()); }
  void SetFontSize(float p) override { alvo.SetFontSize(p); }
  bool FontBold() override { return alvo.FontBold(); }
  void SetFontBold(bool v) override { alvo.SetFontBold(v); }
  bool FontItalic() override { return alvo.FontItalic(); }
  void SetFontItalic(bool v) override { alvo.SetFontItalic(v); }
  bool FontUnderline() override { return alvo.FontUnderline(); }
  void SetFontUnderline(bool v) override { alvo.SetFontUnderline(v); }
  bool FontStrikethru() override { return alvo.FontStrikethru(); }
  void SetFontStrikethru(bool v) override { alvo.SetFontStrikethru(v); }
  int16_t Orientation() override { return 1; }
  void SetOrientation(int16_t) override {}
};

class ComprovantePDFTeste : public ComprovanteTeste {
 protected:
  void SetUp() override {
    ComprovanteTeste::SetUp();
    output::ServicosPDF s;
    // Each request creates a new proxy, kept in proxies_ so it outlives the facade that uses it.
    s.NovaClassDllPDF = [this] {
      auto p = std::make_shared<PdfGravador>();
      proxies_.push_back(p);
      return p;
    };
    // Components never report as outdated, so the pass raises no update message before drawing.
    s.ComponentesDesatualizados = [] { return false; };
    // Saves without a dialog; a request for the dialog is recorded and the
    // proposed name taken.
    s.SalvarDocumento = [this](output::ClassPrinter& f, std::string& pasta, std::string& nome, bool perguntar) {
      // The cast relies on the factory above, which only hands out PdfGravador proxies.
      auto* pdf = dynamic_cast<PdfGravador*>(f.DestinoPdf().get());
      // A blank folder becomes gCaminhoSistema + "PDF/". With the dialog, the file goes to
      // trabalho_ under the proposed name; without it, the folder is created first.
      if (vb::Trim(pasta).empty()) pasta = support::gCaminhoSistema + "PDF/";
      pedidos_.push_back({pasta, nome, perguntar});
      if (!perguntar) std::filesystem::create_directories(pasta);
      pdf->Salvar(perguntar ? trabalho_ + "/" + nome : pasta + nome);
    };
    output::DefinirServicosPDF(s);
  }
  void TearDown() override {
    output::DefinirServicosPDF({});
    ComprovanteTeste::TearDown();
  }
  struct Pedido {
    std::string pasta, nome;
    bool perguntar;
  };
  std::vector<std::shared_ptr<PdfGravador>> proxies_;
  std::vector<Pedido> pedidos_;
};

TEST_F(ComprovantePDFTeste, NomesEPastasDoDestino) {
  const struct {
    const char* destino;
    const char* nome;
    bool perguntar;
  } casos[] = {
      {"PDF", "Orçamento_001523.PDF", true},  // the dialog proposes the name
      {"PDFX", "Comprovante_PDO_1523.PDF", false},
      {"PDF:X.PDF", "X.PDF", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.destino);
    pedidos_.clear();
    support::gDestino = c.destino;
    EXPECT_TRUE(Imprimir(sampledb::kQuote));
    ASSERT_EQ(1u, pedidos_.size());
    EXPECT_EQ(c.nome, pedidos_[0].nome);
    EXPECT_EQ(c.perguntar, pedidos_[0].perguntar);
    EXPECT_EQ(sistema_ + "PDF/", pedidos_[0].pasta) << "the default folder of the facade";
    EXPECT_TRUE(Ui().boxes.empty()) << Ui().boxes[0].prompt;
  }
  EXPECT_EQ("Salvando comprovante de orçamento ...", Ui().statusCaptions.back());
  EXPECT_TRUE(alvo_.Calls().empty()) << "nothing on the printer";

  // A full path: folder up to the last separator, no dialog.
  pedidos_.clear();
  const std::string pasta = raiz_ + "/SAIDA/";
  // With a full path, the folder is everything up to the last separator and no dialog is opened.
  support::gDestino = "PDF:" + pasta + "Y.PDF";
  EXPECT_TRUE(Imprimir(sampledb::kQuote));
  ASSERT_EQ(1u, pedidos_.size());
  EXPECT_EQ(pasta, pedidos_[0].pasta);
  EXPECT_EQ("Y.PDF", pedidos_[0].nome);
  std::ifstream f(pasta + "Y.PDF");
  std::stringstream conteudo;
  conteudo << f.rdbuf();
  // The dump quotes each printed text, so the title's presence shows the receipt was drawn into
  // the file.
  EXPECT_THAT(conteudo.str(), HasSubstr("\"Orçamento 001523\""));
}

TEST_F(ComprovantePDFTeste, SegundaPassagemDaAreaDeTransferencia) {
  // The clipboard job's PDF pass: saved without asking under PDF/ of the
  // working folder, its path on the clipboard as text.
  support::gDestino = "PDF";
  support::gLink = sampledb::kLongDocument;
  // Printer/PDF with the clipboard flag is the clipboard job's PDF pass. It saves without asking
  // under trabalho_/PDF/ and puts that path on the clipboard as text.
  bool bImagem = false, bClipBoard = true;
  int paginas = 0;
  double topo = 0;
  ASSERT_TRUE(pImpressaoComprovanteOrcamento(bImagem, bClipBoard, paginas, topo));
  ASSERT_EQ(1u, pedidos_.size());
  EXPECT_FALSE(pedidos_[0].perguntar);
  EXPECT_EQ(trabalho_ + "/PDF/", pedidos_[0].pasta);
  EXPECT_EQ("Orçamento_000419.PDF", pedidos_[0].nome);
  EXPECT_EQ(trabalho_ + "/PDF/Orçamento_000419.PDF", Ui().clipboardText);
}

TEST_F(ComprovantePDFTeste, SemComponenteOPDFNaoEhGerado) {
  output::DefinirServicosPDF({});
  support::gDestino = "PDF";
  // Without a PDF factory the output fails with 429, which is not tolerated: the print is
  // cancelled and nothing reaches the printer.
  EXPECT_FALSE(Imprimir(sampledb::kQuote));
  ASSERT_EQ(1u, Ui().boxes.size());
  EXPECT_THAT(Ui().boxes[0].prompt, HasSubstr("Ocorreu o erro 429 - O componente de PDF não está disponível"));
  EXPECT_THAT(Ui().boxes[0].prompt, HasSubstr("A impressão foi cancelada!"));
  EXPECT_TRUE(alvo_.Calls().empty());
}

// ---- Picture target (clipboard) -------------------------------------------------

TEST_F(ComprovanteTeste, ImagemNaAreaDeTransferencia) {
  support::gLink = sampledb::kQuote;
  bool bImagem = true, bClipBoard = true;
  int paginas = 0;
  double topo = 0;
  ASSERT_TRUE(pImpressaoComprovanteOrcamento(bImagem, bClipBoard, paginas, topo));
  EXPECT_EQ(1, paginas);
  // The first picture pass draws on Tela1 at 12000 by 16500 and leaves topo at the content's end.
  EXPECT_EQ(12000, Formulario().Tela1.Width());
  EXPECT_EQ(16500, Formulario().Tela1.Height());
  EXPECT_FALSE(Ui().clipboardPng.empty());
  EXPECT_GT(topo, 0);

  // The second pass draws on tela2, 1.5 times as high as the content.
  output::NovaClassPrinter();
  paginas = 0;
  topo = 6000;
  ASSERT_TRUE(pImpressaoComprovanteOrcamento(bImagem, bClipBoard, paginas, topo));
  EXPECT_EQ(12000, Formulario().tela2.Width());
  EXPECT_EQ(9000, Formulario().tela2.Height());
}

TEST_F(ComprovanteTeste, ImagemQueNaoCabeNaoVaiParaAAreaDeTransferencia) {
  // More than one picture page: nothing on the clipboard, the pages counted
  // (start-up then writes a PDF), the picture box cleared and the facade back on it.
  support::gLink = sampledb::kLongDocument;
  bool bImagem = true, bClipBoard = true;
  int paginas = 0;
  double topo = 0;
  // More picture pages than fit: false is returned, the clipboard is cleared once and gets no
  // picture, and the facade is left on Tela1.
  EXPECT_FALSE(pImpressaoComprovanteOrcamento(bImagem, bClipBoard, paginas, topo));
  EXPECT_GE(paginas, 3);
  EXPECT_TRUE(Ui().clipboardPng.empty());
  EXPECT_EQ(1, Ui().clipboardClears);
  EXPECT_TRUE(Ui().boxes.empty());
  EXPECT_GT(topo, 0);
  EXPECT_EQ(&Formulario().Tela1, output::GlobalClassPrinter().Destino());
}

// ---- Helpers --------------------------------------------------------------------

TEST(PecasMadeira, MedidasDaPeca) {
  EXPECT_EQ(20.0, fPecasMadeira("E0,025XL0,30XC3,00", 0.45).pecas);
  EXPECT_EQ(60.0, fPecasMadeira("E0,03XL0,15XC3,00", 0.81).pecas);
  // A zero thickness gives a volume of 0, which is not above 0, so no piece count.
  EXPECT_FALSE(fPecasMadeira("E0XL0,30XC3,00", 1).valido);
  try {
    // Without L and C after the thickness, the text cannot be split and raises 5.
    fPecasMadeira("E0,025X0,30X3,00", 1);
    ADD_FAILURE() << "sem L e C";
  } catch (const vb::Error& e) {
    EXPECT_EQ(5, e.Number());
  }
}

TEST(Divisao, ComoALinguagem) {
  EXPECT_EQ(2.5, fDividir(5, 2));
  // 1 / 0 raises 11 and 0 / 0 raises 6, matching the language's division errors.
  for (const auto& [a, numero] : std::vector<std::pair<double, long>>{{1, 11}, {0, 6}}) {
    try {
      fDividir(a, 0);
      ADD_FAILURE() << a;
    } catch (const vb::Error& e) {
      EXPECT_EQ(numero, e.Number());
    }
  }
}

TEST(Versao, TextoDoRodape) {
  // Minor is padded to two digits and revision to three: 11.2.1 becomes 11.02.001.
  EXPECT_EQ("ImprimeOrcamento versão 11.02.001", fTextoVersao({"ImprimeOrcamento", 11, 2, 1}));
}

}  // namespace
}  // namespace receipt
