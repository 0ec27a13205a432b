// ClassDllPDF: the proxy through which the output facade drives the PDF
// component "QueltPdf.dll" (class "PdfPrinter"), loaded into a host control of
// the Trelmax form. One proxy serves one PDF document.
//
// Every drawing or property request becomes one text command on the
// component's channel (Executar). The facade speaks twips, the component
// points:
//   positions and sizes   x 0.05    (1125 twips -> 56.25)
//   line width            x 0.12    (DrawWidth 2 -> 0,24)
//   picture sizes         x 0.0531, then x 0.945
// each product rounded to single precision. Numbers of drawing commands always
// use "." as the decimal sign; property writes use the regional notation
// ("CurrentX:=56,25" on a Brazilian system); flags are the regional words
// ("Verdadeiro"/"Falso"); colours are decimal whole numbers. Replies come back
// typed (numbers as numbers), so nothing is parsed on the way back, and each
// command is built once in a buffer the proxy keeps.
//
// Set-up (the constructor) finds the host, refreshes the private copy of the
// component by version, creates its own host control, loads the class, hands
// it the company and database parameters and sets the line width to 1. It
// never raises: a missing host, component file or class leaves the proxy
// without a component (Inicializado false) and says nothing; a host control
// that cannot be added and any other failure show their message.
//
// Without a component every command raises 91 (there is no object to call);
// Registrar and Deletar never raise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/class_printer.h"
#include "platform/print/picture.h"

namespace host {
class ComponentObject;
class HostContainer;
}  // namespace host

namespace vb {
class Variant;
}

namespace output {

// The component: file name and class, split at the comma.
inline constexpr char kComponentePDF[] = "QueltPdf.dll, PdfPrinter";

// Unit conversions of the channel, exposed for their tests.
namespace conversao_pdf {
inline constexpr double kPontosPorTwip = 0.05;
inline constexpr double kLarguraLinha = 0.12;
inline constexpr double kImagem1 = 0.0531;
inline constexpr double kImagem2 = 0.945;
// A number of a drawing command: twips x 0.05 rounded to single precision,
// written with up to seven significant digits and "." as the decimal sign.
void AcrescentarNumeroDesenho(std::string& comando, float twips);
// A whole number of twips below 200,000 as points (twentieths: at most two
// decimals) with the given decimal sign; false, appending nothing, for any
// other value. The text is the one the general conversion gives.
bool AcrescentarTwipsInteiros(std::string& comando, float twips, char decimal);
// A picture size: x 0.0531 and then x 0.945, each rounded to single precision.
float TamanhoImagem(float twips);
// A single-precision number in "." notation (up to seven significant digits).
void AcrescentarSingle(std::string& comando, float valor);
}  // namespace conversao_pdf

class ClassDllPDF final : public DestinoPDF {
 public:
  // Set-up; see the top of this file. Never raises.
  ClassDllPDF();
  // Tear-down: UnloadControl when the component is loaded, then the host
  // control is removed from the form; failures are ignored. Temporary picture
  // files still present are removed.
  ~ClassDllPDF() override;
  ClassDllPDF(const ClassDllPDF&) = delete;
  ClassDllPDF& operator=(const ClassDllPDF&) = delete;

  // --- Fields the rest of the program (and the tests) read -----------------
  bool Inicializado() const override { return !bFalhaInicializacao && ctlContainer != nullptr; }
  const std::string& sNomeContainer() const { return nomeContainer_; }
  const std::string& sNomeDll() const { return nomeDll_; }
  const std::string& sNomeClasse() const { return nomeClasse_; }
  const std::string& sVersaoComponente() const { return versaoComponente_; }
  bool bFalhaInicializacao = false;
  bool bCarregando = false;
  bool bSuportaRegistro = true;

  // --- Drawing -----------------------------------------------------------------
  void DrawText(std::string_view texto, bool novaLinha) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  // Cor -1: the component's current fill colour (read first) and the caller's
  // variable receives it.
  void DrawRectangle(float x, float y, float largura, float altura, print::Color& cor);
  void FillRectangle(float x, float y, float largura, float altura, print::Color cor) override;
  void DrawRoundedRectangle(float x, float y, float largura, float altura) override;
  // The picture goes through a temporary bitmap file ("Imagem*.bmp" in the
  // temporary folder), removed once the document is saved or discarded. A
  // missing size is sent as 0 (the picture's own size). Nothing is sent once
  // the component has shown it lacks the registry (see Registrar).
  void DrawImage(const print::Picture& imagem, float x, float y, std::optional<float> largura,
                 std::optional<float> altura) override;
  // Widths and heights in twips; every "=" is measured as "-".
  float TextWidth(std::string_view texto) override;
  float TextHeight(std::string_view texto) override;
  float ScaleWidth() override;
  float ScaleHeight() override;
  void NewPage() override;
  void Clear() override;
  // Send nothing: the document is finished by Salvar. KillDoc removes the
  // temporary picture files.
  void EndDoc() override {}
  void KillDoc() override;
  // "Salvar:" + the file. Temporary picture files are removed afterwards.
  void Salvar(const std::string& arquivo) override;

  // --- Properties ----------------------------------------------------------------
  float CurrentX() override;
  void SetCurrentX(float x) override;
  float CurrentY() override;
  void SetCurrentY(float y) override;
  int16_t DrawWidth() override;
  void SetDrawWidth(int16_t largura) override;
  int16_t DrawStyle() override;
  void SetDrawStyle(int16_t estilo) override;
  print::Color FillColor() override;
  void SetFillColor(print::Color cor) override;
  print::Color ForeColor() override;
  void SetForeColor(print::Color) override {}  // the component keeps its own
  std::string FontName() override;
  void SetFontName(const std::string& nome) override;
  float FontSize() override;
  void SetFontSize(float pontos) override;
  bool FontBold() override;
  void SetFontBold(bool v) override;
  bool FontItalic() override;
  void SetFontItalic(bool v) override;
  bool FontUnderline() override;
  void SetFontUnderline(bool v) override;
  bool FontStrikethru() override;
  void SetFontStrikethru(bool v) override;
  int16_t Orientation() override;
  void SetOrientation(int16_t orientacao) override;

  // --- Registry of values -----------------------------------------------------------
  // Call the component's members of the same name (not the channel), only
  // while bSuportaRegistro. An answer of 438 (no such member) clears it; any
  // other failure is ignored. Never raise.
  void Registrar(const std::string& vID, const vb::Variant& vValue);
  void Deletar(const std::string& vID);

  // Temporary picture files made for this document and not yet removed.
  const std::vector<std::string>& ArquivosTemporarios() const { return temporarios_; }

 private:
  void Configurar();
  void PassarParametros();
  host::ComponentObject& Componente(const char* membro);
  // Sends the command being built in comando_ and returns the reply.
  vb::Variant Enviar();
  vb::Variant Ler(const char* propriedade);
  void EscreverNumero(const char* propriedade, double valor);
  void EscreverPosicao(const char* propriedade, float twips);
  void EscreverTexto(const char* propriedade, std::string_view valor);
  void EscreverFlag(const char* propriedade, bool valor);
  // Starts comando_ as verbo followed by four drawing numbers "a,b,c,d".
  void ComandoQuatroNumeros(const char* verbo, float a, float b, float c, float d);
  void Retangulo(const char* verbo, float x, float y, float largura, float altura, print::Color& cor);
  float Medir(const char* verbo, std::string_view texto);
  std::string NovoArquivoImagem();
  void RemoverTemporarios();

  host::HostContainer* ctlContainer = nullptr;
  std::string nomeContainer_;
  std::string nomeDll_;
  std::string nomeClasse_;
  std::string versaoComponente_;
  std::string comando_;  // the command being built, reused
  std::vector<std::string> temporarios_;
};

// The system's temporary folder with a trailing "/", looked up once per run.
const std::string& PastaTemporariaSistema();

}  // namespace output
