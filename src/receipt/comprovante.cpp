// The pass itself: queries, the decisions before printing, the output target,
// the watermark, the copy loop and the finishing, all under one error policy.
#include "receipt/comprovante.h"

#include <unistd.h>

#include <cmath>
#include <limits>
#include <utility>

#include "config/config_base.h"
#include "config/config_ini.h"
#include "receipt/comprovante_campos.h"
#include "receipt/dados_documento.h"
#include "receipt/impressao_texto.h"
#include "receipt/substituicao.h"
#include "support/arquivos.h"
#include "support/estado.h"
#include "support/sistema.h"
#include "platform/print/printer.h"
#include "platform/ui/ui.h"
#include "vb/format.h"
#include "vb/numeric.h"
#include "vb/strings.h"
#include "vb/variant.h"

#ifndef QUELT_PRODUCT_NAME
// Used when the build defines no product name; it becomes the ProductName of VersaoPrograma.
#define QUELT_PRODUCT_NAME "ImprimeOrcamento"
#endif
#ifndef QUELT_VERSION_MAJOR
// Without version macros the version is 0.0.0, which fTextoVersao shows as "0.00.000".
#define QUELT_VERSION_MAJOR 0
#define QUELT_VERSION_MINOR 0
#define QUELT_VERSION_PATCH 0
#endif

namespace receipt {

namespace {

// Query time-out handed to CONSULTA_Carregar, which takes it by reference, so each call first
// copies it into a local.
constexpr int16_t kTimeOut = 270;
// Separates the error line from the rest of a message in fMensagemErro.
constexpr const char* kQuebra = "\r\n";

// The installation that prints one copy and keeps no salesperson list.
constexpr const char* kSerieUmaVia = "402-57013";

// The form lives in this static. Formulario creates it on first use and LiberarFormulario destroys
// it, so references taken earlier must not outlive that call.
std::unique_ptr<FormImprimeOrcamento>& FormAtual() {
  static std::unique_ptr<FormImprimeOrcamento> form;
  return form;
}

// When set, AbrirSaida sends printer output here instead of to the chosen printer. This file only
// stores the pointer and never deletes it.
print::DrawTarget* gImpressoraSubstituta = nullptr;
// The printer name read from the INI file, recorded even when the substitute receives the output.
std::string gImpressoraSelecionada;

// Built from the macros on the first call; DefinirVersao replaces it.
VersaoPrograma& VersaoAtual() {
  static VersaoPrograma v{QUELT_PRODUCT_NAME, QUELT_VERSION_MAJOR, QUELT_VERSION_MINOR, QUELT_VERSION_PATCH};
  return v;
}

// Returns "" when getcwd fails, for instance for a path longer than the 4096-byte buffer; the
// terminating NUL marks where to cut.
std::string DiretorioAtual() {
  std::string s(4096, '\0');
  if (getcwd(s.data(), s.size()) == nullptr) return {};
  s.resize(s.find('\0'));
  return s;
}

}  // namespace

// ---- Form, seams, version ------------------------------------------------------

FormImprimeOrcamento::FormImprimeOrcamento() {
  // Tela1 receives a first image pass and tela2 a second one; both keep what is drawn on white and
  // stay hidden.
  for (print::PictureBox* p : {&Tela1, &tela2}) {
    p->SetAutoRedraw(true);
    p->SetBackColor(print::vbWhite);
    p->SetVisible(false);
  }
  // AutoSize lets the logo take the loaded picture's size, which PintarMarcaDagua reads before
  // scaling.
  Logo.SetVisible(false);
  Logo.SetAutoSize(true);
}

FormImprimeOrcamento& Formulario() {
  auto& f = FormAtual();
  if (!f) f = std::make_unique<FormImprimeOrcamento>();
  return *f;
}

void LiberarFormulario() { FormAtual().reset(); }

void DefinirImpressoraSubstituta(print::DrawTarget* alvo) { gImpressoraSubstituta = alvo; }
const std::string& ImpressoraSelecionada() { return gImpressoraSelecionada; }

const VersaoPrograma& Versao() { return VersaoAtual(); }
void DefinirVersao(VersaoPrograma v) { VersaoAtual() = std::move(v); }

// Major 1, minor 2 and revision 3 give "<product> versão 1.02.003": the minor is padded to two
// digits and the revision to three.
std::string fTextoVersao(const VersaoPrograma& v) {
  return v.ProductName + " versão " + std::to_string(v.Major) + "." + vb::Format(v.Minor, "00") + "." +
         vb::Format(v.Revision, "000");
}

// ---- Error policy ----------------------------------------------------------------

std::string fMensagemErro(const vb::Error& e, const std::string& resto) {
  // Gives "Ocorreu o erro <number> - <description>!", a line break, then resto.
  return "Ocorreu o erro " + std::to_string(e.Number()) + " - " + e.Description() + "!" + kQuebra + resto;
}

// The label of the first step that failed is kept. An error that Tolerado rejects ends the pass
// through CancelamentoImpressao, caught in Executar. A tolerated error warns only the first time,
// so one pass shows at most one warning.
void PoliticaErros::Tratar(const vb::Error& e, const char* rotulo) {
  if (primeiroPasso_.empty()) primeiroPasso_ = rotulo;
  if (!Tolerado(e.Number())) throw CancelamentoImpressao{e};
  if (avisou_) return;
  avisou_ = true;
  ui::MsgBox(fMensagemErro(e, "A impressão poderá conter falhas."), ui::vbExclamation);
}

// Mirrors Visual Basic division. 0/0 or NaN/0 raises overflow, any other division by zero raises
// 11, and a quotient that becomes infinite, such as 1e308/1e-10, raises overflow too.
double fDividir(double a, double b) {
  if (b == 0) {
    if (a == 0 || std::isnan(a)) vb::Raise(vb::kOverflow);
    vb::Raise(11);
  }
  double r = a / b;
  if (!std::isfinite(r)) vb::Raise(vb::kOverflow);
  return r;
}

// The text holds three numbers: before L, between L and C, and after C. The first character and
// the one character before each letter are skipped, so "E25xL10xC300" gives 25, 10 and 300, a
// volume of 75000. A quantity of 150000 then makes 2 pieces. Commas become dots so that Val reads
// "2,5" as 2.5.
PecasMadeira fPecasMadeira(const std::string& numeroSerie, double quantidade) {
  const std::string s = vb::Replace(numeroSerie, ",", ".");
  const int64_t pL = vb::InStr(s, "L");
  const int64_t pC = vb::InStr(s, "C");
  // Mid raises 5 for a negative length: a text without L or C cancels the print.
  const double espessura = vb::Val(vb::Mid(s, 2, pL - 3));
  const double largura = vb::Val(vb::Mid(s, pL + 1, pC - pL - 2));
  const double comprimento = vb::Val(vb::Mid(s, pC + 1, 5));
  const double volume = espessura * largura * comprimento;
  PecasMadeira r;
  // A zero or non-numeric dimension, which Val reads as 0, leaves valido false and pecas at its
  // default.
  if (volume > 0) {
    r.valido = true;
    // Rounded to one decimal.
    r.pecas = vb::Round(fDividir(quantidade, volume), 1);
  }
  return r;
}

// ---- The pass ----------------------------------------------------------------------

Comprovante::Comprovante(bool& bImagem, bool& bClipBoard, int& iContPagina, double& Top_CurrentY)
    : bImagem_(bImagem), bClipBoard_(bClipBoard), iContPagina_(iContPagina), Top_CurrentY_(Top_CurrentY) {}

Comprovante::~Comprovante() {
  // The facade must not stay bound to the counting stand-in, which goes away
  // with the pass.
  if (contagem_ && saida_ != nullptr && saida_->Destino() == contagem_.get() && imagem_ != nullptr)
    saida_->Inicializar(*imagem_);
}

// True when the configuration uses IPI or the pre-scan found items under ICMS-ST; Executar then
// sizes iColuna for the extra columns.
bool Comprovante::ComColunasImposto() const { return config::ConfigBASE().UsaIPI || bTemST; }

// True from three entries in gVendedores up.
bool Comprovante::DoisOuMaisVendedores() const { return gVendedores.size() >= 3; }

// gLink is numeric, so it goes into the SQL unquoted. The carrier's name is joined as TRANS_NOME
// and is Null when there is no carrier.
std::string Comprovante::ComandoCabecalho() const {
  return "SELECT TABELA_NOTA1.*, TABELA_TRANS.NOME AS TRANS_NOME FROM " + fPrefixoPDO() + "TABELA_NOTA1 " +
         "LEFT JOIN TABELA_TRANS ON TABELA_TRANS.CODIGO = TABELA_NOTA1.TRANSPORTADORA " +
         "WHERE TABELA_NOTA1.LINK = " + std::to_string(support::gLink);
}

// Only rows whose SITUACAO is false are read, written in the database's own boolean syntax from
// Con_Boolean.
std::string Comprovante::ComandoItens() const {
  const std::string p = fPrefixoPDO();
  std::string sql =
      "SELECT TABELA_NOTA2.QUANTIDADE, "
      "TABELA_NOTA2.VALOR, "
      "TABELA_NOTA2.DESCONTO, "
      "TABELA_NOTA2.RATEIO_RETENCAO, "
      "TABELA_PRO.DESCRICAO, "
      "TABELA_NOTA2.CODIGO AS CODPRO, "
      "TABELA_NOTA2.COR, "
      "TABELA_NOTA2.TAMANHO, "
      "TABELA_NOTA2.NUMERO_SERIE, "
      "TABELA_NOTA2.FUNCIONARIO, "
      "TABELA_CATEG.CATDESCONTO AS DESCCLIENTE, "
      "TABELA_PRO.UNIDADE, "
      "TABELA_COR.NOME, "
      "TABELA_PRO.LOCALIZACAO, "
      "TABELA_PRO.ALIQUOTA_IPI_SAIDA, "
      "TABELA_PRO.VALOR_IPI "
      ",TABELA_PRO.Codigo "
      ",TBL_AGRUPAMENTO.NOME AS AGRUPAMENTOPRO "
      ",TABELA_PRO.Procedencia "
      ",TABELA_PRO.Margem_Valor_Agregado "
      ",TABELA_PRO.Situacao_Tributaria_ICM_Saida_NE "
      ",TABELA_PRO.Situacao_Tributaria_ICM_Saida_FE "
      ",TABELA_PRO.Margem_Valor_Agregado_FE "
      ",TABELA_PRO.Aliquota_ICM_Saida_NE "
      ",TABELA_PRO.Base_ICM_Saida_NE "
      ",TABELA_PRO.Base_ICM_Saida_FE ";
  // Each LEFT JOIN wraps the earlier ones in parentheses. TABELA_CATEG appears twice: aliased for
  // the item's grouping, and plain for the discount of the customer's category.
  sql += "FROM (((((" + p + "TABELA_NOTA2 " + "LEFT JOIN " + p +
         "TABELA_NOTA1 ON TABELA_NOTA1.LINK = TABELA_NOTA2.LINK) " +
         "LEFT JOIN TABELA_PRO ON TABELA_NOTA2.CODIGO = TABELA_PRO.CODIGO) " +
         "LEFT JOIN TABELA_CLI ON TABELA_NOTA1.CLIENTE = TABELA_CLI.CODIGO) " +
         "LEFT JOIN TABELA_CATEG as TBL_AGRUPAMENTO ON TABELA_NOTA2.CATEGORIA = TBL_AGRUPAMENTO.CODIGO) " +
         "LEFT JOIN TABELA_CATEG ON TABELA_CLI.CATEGORIA = TABELA_CATEG.CODIGO) " +
         "LEFT JOIN TABELA_COR ON TABELA_NOTA2.COR = TABELA_COR.CODIGO " +
         "WHERE TABELA_NOTA2.LINK = " + std::to_string(support::gLink) +
         " AND TABELA_NOTA2.SITUACAO = " + data::Banco().Con_Boolean(false);
  const std::string& serie = support::PerfilEmpresa.NumeroSerie;
  // These two serial numbers sort items by description within each grouping; any other
  // installation keeps item order within each grouping.
  if (serie == "738-20456" || serie == "738-20455")
    sql += " ORDER BY TBL_AGRUPAMENTO.NOME, TABELA_PRO.DESCRICAO";
  else
    sql += " ORDER BY TBL_AGRUPAMENTO.NOME, TABELA_NOTA2.ITEM";
  return sql;
}

// Close errors are swallowed so that cleanup always reaches both recordsets; campos_ is dropped
// with them, since it was built over rsItens.
void Comprovante::FecharRecordsets() {
  for (data::RecordsetPtr* rs : {&RSNota1, &rsItens}) {
    try {
      if (*rs) (*rs)->Close();
    } catch (...) {
      // Closing after a failure: nothing more to say to the user.
    }
  }
  campos_.reset();
}

namespace {

// For the recordsets opened by the lookups, which FecharRecordsets does not close; errors are
// swallowed.
void FecharModulo(data::RecordsetPtr& rs) {
  try {
    if (rs) rs->Close();
  } catch (...) {
  }
}

// The answer of an OK-only box is ignored.
void Critico(const std::string& texto) { ui::MsgBox(texto, ui::vbCritical); }

}  // namespace

// Returns false when the document, its items, customer or employee is missing, after a critical
// box and after closing what it opened. An unreadable query raises instead and cancels through
// Executar.
bool Comprovante::Preparar() {
  data::Camada_BaseDados& banco = data::Banco();
  // The one-copy installation prints a single copy with a single empty salesperson.
  umaVia_ = support::PerfilEmpresa.NumeroSerie == kSerieUmaVia;

  // 1. The header.
  Passo("Cabeçalho do documento", [&] {
    int16_t t = kTimeOut;
    RSNota1 = banco.CONSULTA_Carregar(ComandoCabecalho(), true, true, t);
  });
  // A query that yields no recordset raises object-not-set with the reason, so Executar cancels
  // the pass.
  if (!RSNota1) vb::Raise(vb::kObjectNotSet, "O documento não pôde ser lido.");
  if (RSNota1->Eof()) {
    Critico("O orçamento não foi encontrado!");
    FecharRecordsets();
    return false;
  }
  // 2. Flag: the retained shares are already out of the rows.
  Passo("Flag", [&] { bFlag_ = vb::CBool((*RSNota1)("Flag")); });

  // 3. The live items.
  Passo("Itens do documento", [&] {
    int16_t t = kTimeOut;
    rsItens = banco.CONSULTA_Carregar(ComandoItens(), true, true, t);
  });
  if (!rsItens) vb::Raise(vb::kObjectNotSet, "Os itens do documento não puderam ser lidos.");
  if (rsItens->Eof()) {
    Critico("Os produtos do orçamento não foram encontrados!");
    FecharRecordsets();
    return false;
  }
  // Binds the item columns once, before the scans below use AGRUPAMENTOPRO.
  campos_ = std::make_unique<CamposItem>(*rsItens);

  // 4. Any grouping?
  bTemAgrupamento = false;
  // Stops at the first item with a non-blank grouping. The scan moves the cursor, which is why the
  // next step rewinds it.
  Passo("Agrupamentos", [&] {
    for (; !rsItens->Eof(); rsItens->MoveNext()) {
      vb::Variant g = campos_->AGRUPAMENTOPRO.Value();
      if (!g.IsNull() && !vb::Trim(vb::CStr(g)).empty()) {
        bTemAgrupamento = true;
        break;
      }
    }
  });
  Passo("Primeiro item", [&] { rsItens->MoveFirst(); });

  // 5. The customer.
  bool clienteEncontrado = false;
  Passo("Cliente", [&] { clienteEncontrado = fBuscaCliente(vb::CLng((*RSNota1)("CLIENTE"))); });
  if (!clienteEncontrado) {
    Critico("O cliente do orçamento não foi encontrado!");
    FecharRecordsets();
    // The customer's recordset lives outside FecharRecordsets and is closed here too.
    FecharModulo(rsCliente);
    return false;
  }

  // 6. Tax context; 7. the ICMS-ST pre-scan.
  Passo("Contexto tributário", [&] {
    if (!rsCliente) vb::Raise(vb::kObjectNotSet);
    pDefinirContextoTributario(*rsCliente);
  });
  // Reset before the pre-scan, which reports through this flag.
  bTemST = false;
  totalIPI_ = 0;
  Passo("Substituição tributária", [&] { pVerificaItensComST(*rsItens, bTemST); });
  // After the pre-scan the cursor ends on the first item again, ready for printing.
  Passo("Último item", [&] { rsItens->MoveLast(); });
  Passo("Primeiro item", [&] { rsItens->MoveFirst(); });

  // 8. The issuer.
  bool funcionarioEncontrado = false;
  Passo("Funcionário", [&] {
    funcionarioEncontrado = fBuscaFuncionario(vb::CLng((*RSNota1)("Funcionario")));
  });
  if (!funcionarioEncontrado) {
    Critico("O funcionário do orçamento não foi encontrado!");
    FecharRecordsets();
    FecharModulo(rsCliente);
    FecharModulo(rsFuncionario);
    return false;
  }

  // 9. Payment terms (Null counts as 0: the cash layout).
  Passo("Forma de pagamento", [&] {
    vb::Variant f = (*RSNota1)("Formapgto");
    fBuscaFormaPagamento(f.IsNull() ? 0 : vb::CLng(f));
  });

  // 10. Salespeople.
  Passo("Vendedores", [&] {
    if (umaVia_) {
      gVendedores.assign(1, TVendedor{});
    } else {
      pCarregaVendedores();
    }
  });
  // Keeps at least one entry, whatever pCarregaVendedores found.
  if (gVendedores.empty()) gVendedores.assign(1, TVendedor{});

  // 11.
  segundaPassagemImagem_ = bImagem_ && bClipBoard_ && Top_CurrentY_ > 0;
  // Page counting restarts at 1; Finalizar copies an image only when it is still 1.
  iContPagina_ = 1;
  return true;
}

// Image output takes precedence over PDF, and PDF over the printer.
void Comprovante::AbrirSaida() {
  output::ClassPrinter& saida = P();
  if (bImagem_) {
    tipo_ = TipoSaida::kImagem;
    FormImprimeOrcamento& form = Formulario();
    imagem_ = segundaPassagemImagem_ ? &form.tela2 : &form.Tela1;
    // A second pass draws into a picture 1.5 times as high as the content the
    // first pass measured, so that the clipboard gets the receipt without a
    // long white tail.
    const double f = Top_CurrentY_ == 0 ? 1.0 : std::min(1.0, Top_CurrentY_ / 16500.0 * 1.5);
    Passo("Imagem", [&] {
      imagem_->SetBackColor(print::vbWhite);
      imagem_->SetTop(0);
      imagem_->SetLeft(0);
      imagem_->SetWidth(12000);
      // With Top_CurrentY_ at 5500, f is 0.5 and the picture 8250 high; from 11000 up, f stays 1
      // and the height 16500.
      imagem_->SetHeight(16500 * f);
    });
    saida.Inicializar(*imagem_);
    return;
  }
  if (vb::Left(support::gDestino, 3) == "PDF") {
    tipo_ = TipoSaida::kPDF;
    ui::StatusWindow janela;
    // The "Imprimindo" of the default caption becomes "Salvando".
    janela.caption = vb::Replace(janela.caption, "Imprimindo", "Salvando");
    ui::Current().ShowStatus(janela);
    const std::string& destino = support::gDestino;
    const vb::Variant numero = (*RSNota1)("Numero");
    pdfPasta_.clear();
    // "PDF" alone asks where to save, proposing Orçamento_ and the six-digit number. A longer text
    // is used from its fifth character, so "PDF:/tmp/a/x.pdf" saves x.pdf in /tmp/a/, and
    // "PDF:x.pdf" saves x.pdf with no folder. A text of exactly four characters names
    // Comprovante_PDO_ and the number, or 0 when the number is Null.
    if (destino == "PDF") {
      pdfNome_ = "Orçamento_" + vb::Format(numero, "000000") + ".PDF";
      pdfPerguntar_ = true;
    } else {
      pdfPerguntar_ = false;
      if (vb::Len(destino) > 4) {
        // The fourth character is a separator of the caller's choice.
        const std::string texto = vb::Mid(destino, 5);
        const size_t barra = texto.find_last_of("/\\");
        if (barra == std::string::npos) {
          pdfNome_ = texto;
        } else {
          pdfPasta_ = texto.substr(0, barra + 1);
          pdfNome_ = texto.substr(barra + 1);
        }
      } else {
        pdfNome_ = "Comprovante_PDO_" + (numero.IsNull() ? std::string("0") : vb::CStr(numero)) + ".PDF";
      }
    }
    const output::ServicosPDF& servicos = output::Servicos_PDF();
    // Without the PDF factory the pass raises 429 with this message, which Executar turns into a
    // cancellation.
    if (!servicos.NovaClassDllPDF) vb::Raise(429, "O componente de PDF não está disponível nesta instalação");
    saida.Inicializar(servicos.NovaClassDllPDF());
    return;
  }
  tipo_ = TipoSaida::kImpressora;
  config::configINI& ini = config::ConfigINI();
  // gImpressora 1 picks the first roll printer, any other value the second.
  const std::string nome = support::gImpressora == 1 ? ini.BOBINAS_Impressora1 : ini.BOBINAS_Impressora2;
  gImpressoraSelecionada = nome;
  // A substitute target bypasses printer selection entirely.
  if (gImpressoraSubstituta != nullptr) {
    saida.Inicializar(*gImpressoraSubstituta, true);
    return;
  }
  pSelecionaImpressora(nome);
  saida.Inicializar(print::CurrentPrinter());
}

// Looks for MARCA.BMP, .JPG and then .GIF in the working folder, then in its DLLs folder. The
// first file found wins; when there is none, nothing is drawn and the position is left as it was.
void Comprovante::PintarMarcaDagua() {
  const std::string cwd = DiretorioAtual();
  std::string arquivo;
  for (const char* pasta : {"/MARCA.BMP", "/DLLs/MARCA.BMP"}) {
    const std::string bmp = cwd + pasta;
    for (const char* ext : {".BMP", ".JPG", ".GIF"}) {
      const std::string candidato = vb::Replace(bmp, ".BMP", ext);
      if (support::fExisteArquivo(candidato)) {
        arquivo = candidato;
        break;
      }
    }
    if (!arquivo.empty()) break;
  }
  if (arquivo.empty()) return;

  print::PictureBox& logo = Formulario().Logo;
  output::ClassPrinter& saida = P();
  Passo("Marca d'água", [&] { logo.SetPicture(print::LoadPicture(arquivo)); });
  // The paintable area less a 30-unit margin on each side.
  const int32_t W = vb::CLng(saida.ScaleWidth() - 60);
  const int32_t H = vb::CLng(saida.ScaleHeight() - 60);
  Passo("Marca d'água: tamanho", [&] {
    // Scales to fit while keeping proportions: a 12000 by 6000 logo with W 11000 becomes 11000 by
    // 5500, and with H 5000 it then becomes 10000 by 5000.
    const double aspecto = logo.Height() / logo.Width();
    if (logo.Width() > W) {
      logo.SetWidth(W);
      logo.SetHeight(logo.Width() * aspecto);
    }
    if (logo.Height() > H) {
      logo.SetHeight(H);
      logo.SetWidth(logo.Height() / aspecto);
    }
  });
  Passo("Marca d'água: pintura", [&] {
    const print::Picture& figura = logo.Picture();
    // A handle of 0 means no picture was loaded, so nothing is painted.
    if (figura.Handle() != 0) {
      // Centred in W by H inside the margin: W 11000 and a 10000-wide logo give x = 30 + 500 =
      // 530. The whole source picture is used.
      saida.PaintPicture(figura, static_cast<float>(vb::CLng(30 + (W - logo.Width()) / 2)),
                         static_cast<float>(vb::CLng(30 + (H - logo.Height()) / 2)),
                         static_cast<float>(logo.Width()), static_cast<float>(logo.Height()), 0.0f, 0.0f,
                         static_cast<float>(figura.Width()), static_cast<float>(figura.Height()));
    }
  });
  // The header then starts at the top left.
  saida.SetCurrentX(0);
  saida.SetCurrentY(0);
}

bool Comprovante::Finalizar() {
  FecharRecordsets();
  output::ClassPrinter& saida = P();
  switch (tipo_) {
    case TipoSaida::kImagem: {
      bool colocada = false;
      Passo("Área de transferência", [&] {
        ui::Current().ClipboardClear();
        // The image reaches the clipboard only when the pass stayed on one page and a clipboard
        // copy was asked for. Otherwise the clipboard is just cleared and false is returned.
        if (iContPagina_ == 1 && bClipBoard_) {
          ui::Current().ClipboardSetImagePng(imagem_->Image().PngBytes());
          colocada = true;
        }
      });
      return colocada;
    }
    case TipoSaida::kImpressora: {
      bool terminado = false;
      Passo("Fim do documento", [&] {
        std::string pasta, nome;
        // The printer document is ended without a folder or name.
        saida.EndDoc(pasta, nome, true);
        terminado = true;
      });
      return terminado;
    }
    case TipoSaida::kPDF: {
      bool salvo = false;
      Passo("Documento PDF", [&] {
        // A clipboard run never asks. Unless a name or folder was already set, it saves
        // relatorio.PDF in the PDF subfolder of the working folder, and the path goes to the
        // clipboard.
        if (bClipBoard_) {
          if (pdfNome_.empty()) pdfNome_ = "relatorio.PDF";
          if (pdfPasta_.empty()) pdfPasta_ = DiretorioAtual() + "/PDF/";
          pdfPerguntar_ = false;
        }
        saida.EndDoc(pdfPasta_, pdfNome_, pdfPerguntar_);
        // Saving reports its own failures; a file asked for by name must exist.
        salvo = pdfPerguntar_ || support::fExisteArquivo(pdfPasta_ + pdfNome_);
        ui::Current().ClipboardClear();
        if (bClipBoard_) ui::Current().ClipboardSetText(pdfPasta_ + pdfNome_);
        // The save dialog may have moved the working folder.
        if (!support::gCaminhoSistema.empty()) {
          const int r = chdir(support::gCaminhoSistema.c_str());
          (void)r;  // staying where the dialog left us harms nothing of this run
        }
      });
      return salvo;
    }
  }
  return false;
}

bool Comprovante::Executar() {
  // Bound before anything can fail, so that Cancelar can discard a started document.
  saida_ = &output::GlobalClassPrinter();
  try {
    if (!Preparar()) return false;

    Passo("Saída", [&] { AbrirSaida(); });
    Passo("Marca d'água", [&] { PintarMarcaDagua(); });

    // Two copies, unless this is the one-copy installation.
    vias_ = umaVia_ ? 1 : 2;
    for (iVia = 1; iVia <= vias_; ++iVia) {
      // Page numbers restart in each copy.
      vPagina_ = 1;
      Passo("Cabeçalho", [&] { pCabecalho(vPagina_); });
      Passo("Coluna", [&] {
        const double largura = P().ScaleWidth();
        // With a ScaleWidth of 11400, iColuna is 496 with tax columns, since (11400 - 495) / 22 =
        // 495.7, and 611 without, since (11400 - 405) / 18 = 610.8.
        iColuna = ComColunasImposto() ? vb::CLng((largura - 495) / 22) : vb::CLng((largura - 405) / 18);
      });
      Passo("Cliente", [&] { pBlocoCliente(); });
      // Per-copy totals start again so that the second copy does not add the first's.
      totalST_ = vb::Currency();
      totalIPI_ = 0;
      ultimoGrupo_.clear();
      Passo("Títulos dos produtos", [&] { pCabecalhoProdutos(); });
      pImprimeItens();
      pTotais();
      pBlocosFinais();
      pRodapeETrocaDeVia();
    }
    return Finalizar();
  } catch (const CancelamentoImpressao& c) {
    return Cancelar(c.erro);
  } catch (const vb::Error& e) {
    return Cancelar(e);
  } catch (const std::exception& e) {
    return Cancelar(data::ComoErroVB(e));
  }
}

// Shows the cancellation, then discards a started document while ignoring further errors. It
// closes the recordsets and always returns false.
bool Comprovante::Cancelar(const vb::Error& e) {
  Critico(fMensagemErro(e, "A impressão foi cancelada!"));
  try {
    if (saida_ != nullptr && saida_->Inicializado()) saida_->KillDoc();
  } catch (...) {
    // Further errors are ignored while the document is discarded.
  }
  FecharRecordsets();
  return false;
}

// The references are bound into the pass, which sets iContPagina and reads the others for the
// image and clipboard decisions.
bool pImpressaoComprovanteOrcamento(bool& bImagem, bool& bClipBoard, int& iContPagina, double& Top_CurrentY) {
  Comprovante c(bImagem, bClipBoard, iContPagina, Top_CurrentY);
  return c.Executar();
}

}  // namespace receipt
