// The receipt pass (pImpressaoComprovanteOrcamento): reads one PDO document
// (quote, order or pre-sale) with its items, customer, issuer and payment
// terms, decides the layout, opens the output, paints the watermark, prints
// the copies and finishes the output.
//
// Divisions, each in its own source file:
//   comprovante.cpp  the pass: queries, messages before printing, output
//                    target (printer, picture, PDF through the installed PDF
//                    services), watermark, copies, finishing, error policy
//   cabecalho.cpp    the page header and the customer block
//   itens.cpp        column headings, item rows, page overflow
//   totais.cpp       totals, closing blocks, footer, switch between copies
//
// Error policy of the pass: every step runs through Passo. A Null where a
// value was needed (94), an overflow (6) or a type mismatch (13) skips the
// step; the first such error of the pass shows one warning ("A impressão
// poderá conter falhas.") and printing goes on. Any other error cancels the
// document: one critical box ("A impressão foi cancelada!"), KillDoc on the
// output, the record sets closed, and the pass returns false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/camada_base_dados.h"
#include "output/class_printer.h"
#include "platform/print/picture_box.h"
#include "vb/currency.h"
#include "vb/error.h"

namespace receipt {

// The startup form's drawing surfaces: Tela1 and tela2 are the pictures of
// the first and second image pass (white, persistent drawing), Logo holds the
// watermark and sizes itself to the picture loaded into it.
struct FormImprimeOrcamento {
  FormImprimeOrcamento();
  print::PictureBox Tela1;
  print::PictureBox tela2;
  print::PictureBox Logo;
};
FormImprimeOrcamento& Formulario();
// Fresh surfaces (tests).
void LiberarFormulario();

// Stands in for the system printer: while set, the printer destination binds
// this target (as the system printer) instead of the spooler's printer, and
// the printer name the pass would have selected is kept in
// ImpressoraSelecionada(). Tests give it a print::RecordingTarget.
void DefinirImpressoraSubstituta(print::DrawTarget* alvo);
const std::string& ImpressoraSelecionada();

// The product name and version printed in the footer of each copy.
struct VersaoPrograma {
  std::string ProductName;
  int Major = 0, Minor = 0, Revision = 0;
};
const VersaoPrograma& Versao();
void DefinirVersao(VersaoPrograma v);  // tests
// "ImprimeOrcamento versão 11.02.001" for 11.2.1.
std::string fTextoVersao(const VersaoPrograma& v);

// The pass. Parameters as start-up passes them (all in-out):
//   bImagem       draw into a picture (the clipboard job) instead of a printer or PDF
//   bClipBoard    the result goes to the clipboard
//   iContPagina   out: pages this pass needed (1 + overflows; 0 when it stopped
//                 before printing)
//   Top_CurrentY  in: where the previous pass's content ended (0 on a first pass);
//                 out: where the content of the last copy ended
// Returns true when the receipt reached its destination (printer job ended,
// picture put on the clipboard). False after a message before printing, a
// cancelled print, or a destination that is not available. Never raises
// except vb::EndProgram from the data layer.
bool pImpressaoComprovanteOrcamento(bool& bImagem, bool& bClipBoard, int& iContPagina, double& Top_CurrentY);

// Carries a failure that cancels the print through every step up to the pass.
struct CancelamentoImpressao {
  vb::Error erro;
};

// The one mechanism every step of the pass goes through.
class PoliticaErros {
 public:
  // Runs one step. A tolerated error (94, 6, 13) skips the rest of the step;
  // any other error (or exception) becomes CancelamentoImpressao.
  template <class F>
  void Passo(const char* rotulo, F&& passo) {
    try {
      passo();
    } catch (const CancelamentoImpressao&) {
      throw;
    } catch (const vb::Error& e) {
      Tratar(e, rotulo);
    } catch (const vb::EndProgram&) {
      throw;
    } catch (const std::exception& e) {
      Tratar(data::ComoErroVB(e), rotulo);
    }
  }
  // True once a tolerated error has been warned about.
  bool Avisou() const { return avisou_; }
  // The step that failed first (tolerated or not), for the log of a test.
  const std::string& PrimeiroPassoComFalha() const { return primeiroPasso_; }

  static bool Tolerado(long numero) { return numero == 94 || numero == 6 || numero == 13; }

 private:
  void Tratar(const vb::Error& e, const char* rotulo);
  bool avisou_ = false;
  std::string primeiroPasso_;
};

// "Ocorreu o erro N - description!" + CR LF + rest.
std::string fMensagemErro(const vb::Error& e, const std::string& resto);

// Division as the language does it: x / 0 raises 11, 0 / 0 raises 6, a result
// beyond the double's range raises 6.
double fDividir(double a, double b);

// Number of pieces of a timber item: the NUMERO_SERIE text "E<thickness>?L<width>?C<length>"
// (commas as decimal signs) gives one piece's volume; the pieces are the
// quantity over it, rounded to one decimal. Returns nothing when the volume
// is not above 0. Raises 5 when the text has no L or no C after the thickness.
struct PecasMadeira {
  bool valido = false;
  double pecas = 0;
};
PecasMadeira fPecasMadeira(const std::string& numeroSerie, double quantidade);

// One pass: the form's state and what the pass keeps.
class Comprovante {
 public:
  Comprovante(bool& bImagem, bool& bClipBoard, int& iContPagina, double& Top_CurrentY);
  ~Comprovante();
  bool Executar();

  // ---- Form state shared by the header, items and totals --------------------
  bool bTemST = false;
  bool bTemAgrupamento = false;
  int32_t iColuna = 0;
  int32_t iPosX = 0;
  std::string sTituloImposto;
  int16_t iVia = 1;

 private:
  // comprovante.cpp
  bool Preparar();           // steps 1 to 11; false after a message
  void AbrirSaida();         // output target
  void PintarMarcaDagua();   // watermark
  bool Finalizar();          // finishing
  void FecharRecordsets();
  bool Cancelar(const vb::Error& e);  // the cancel message, KillDoc; false
  std::string ComandoCabecalho() const;
  std::string ComandoItens() const;

  // cabecalho.cpp
  void pCabecalho(int32_t vPagina);
  void pBlocoCliente();

  // itens.cpp
  void pCabecalhoProdutos();
  void pImprimeItens();
  void pImprimeItem();
  bool Func_Get_Paginas();

  // totais.cpp
  void pTotais();
  void pLinhaTotal(const std::string& rotulo, const std::string& valor);
  void pBlocosFinais();
  void pRodapeETrocaDeVia();

  // Layout decisions of the pass.
  bool ComColunasImposto() const;
  bool DoisOuMaisVendedores() const;
  int D() const { return DoisOuMaisVendedores() ? 5 : 6; }
  int FonteLinhas() const { return ComColunasImposto() ? 8 : 10; }

  template <class F>
  void Passo(const char* rotulo, F&& f) {
    politica_.Passo(rotulo, std::forward<F>(f));
  }

  output::ClassPrinter& P() const { return *saida_; }

  bool& bImagem_;
  bool& bClipBoard_;
  int& iContPagina_;
  double& Top_CurrentY_;

  enum class TipoSaida { kImagem, kImpressora, kPDF };
  TipoSaida tipo_ = TipoSaida::kImpressora;
  print::PictureBox* imagem_ = nullptr;  // the picture drawn into (picture target)
  std::unique_ptr<print::DrawTarget> contagem_;  // the picture pass after an overflow
  bool segundaPassagemImagem_ = false;
  std::string pdfPasta_, pdfNome_;  // PDF: folder and file name (in-out of EndDoc)
  bool pdfPerguntar_ = true;        // PDF: the user chooses the file
  output::ClassPrinter* saida_ = nullptr;

  PoliticaErros politica_;
  data::RecordsetPtr RSNota1;
  data::RecordsetPtr rsItens;
  struct CamposItem;
  std::unique_ptr<CamposItem> campos_;

  bool bFlag_ = false;       // the header's Flag: retained shares already out of the rows
  int16_t vias_ = 2;
  int32_t vPagina_ = 1;
  bool umaVia_ = false;      // the installation that prints one copy

  // Per copy.
  vb::Currency totalST_;
  double totalIPI_ = 0;
  std::string ultimoGrupo_;

  // The taxes of each row of the first copy, for the copies that follow.
  struct ImpostosLinha {
    double ipi;
    vb::Currency st;
  };
  std::vector<ImpostosLinha> impostosDaVia1_;
  size_t linha_ = 0;

  // Per item (kept between items: a skipped step leaves the last value).
  double ap_ = 0, desconto_ = 0, ipi_ = 0;
  vb::Currency st_;
  std::string textoT_, textoV_;
  float x0_ = 0;
};

}  // namespace receipt
