// ClassPrinter: the one drawing surface the receipt draws through. It is bound
// (Inicializar) to one target at a time:
//   - the system printer object (print::CurrentPrinter(), already switched to
//     the printer chosen by name);
//   - a picture box (the clipboard image), or any other print::DrawTarget such
//     as the recording target of the tests;
//   - the PDF proxy ClassDllPDF, seen here through the interface DestinoPDF.
// Every operation goes to the target's operation of the same meaning; the
// facade hides what differs between targets (operations a target lacks, the PDF
// target's conventions for line widths, blanks and pictures, how a document
// ends).
//
// Units are the target's scale units: twips throughout the receipt. Positions,
// sizes and font sizes are single precision, colours 0x00BBGGRR.
//
// Failures: Imprimir, Inicializar, writing FontTransparent, writing
// Orientation on the printer and Fonts skip a failing step and go on. Every
// other operation lets the target's vb::Error reach the caller unchanged (the
// receipt shows its own message and calls KillDoc); an operation the target
// lacks raises 438 (NewPage, EndDoc, KillDoc, Orientation on a picture box),
// and a drawing operation with no target bound raises 91.
//
// Text is the hot path (every right-aligned value is measured, then printed):
// TextWidth and Imprimir cost one virtual call into the target and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/print/draw_target.h"
#include "platform/print/picture.h"

namespace output {

// What the facade asks of its PDF target, with the proxy's own member names
// (ClassDllPDF implements it; its commands go to the PDF component). Positions
// and sizes are twips: the proxy converts to points itself.
class DestinoPDF {
 public:
  virtual ~DestinoPDF() = default;

  // Whether the proxy reached its component (SuportaPDF's answer).
  virtual bool Inicializado() const = 0;

  virtual void DrawText(std::string_view texto, bool novaLinha) = 0;
  virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
  virtual void FillRectangle(float x, float y, float largura, float altura, print::Color cor) = 0;
  virtual void DrawRoundedRectangle(float x, float y, float largura, float altura) = 0;
  // Without a size the picture keeps its own.
  virtual void DrawImage(const print::Picture& imagem, float x, float y, std::optional<float> largura,
                         std::optional<float> altura) = 0;
  virtual float TextWidth(std::string_view texto) = 0;
  virtual float TextHeight(std::string_view texto) = 0;
  // The page's width and height.
  virtual float ScaleWidth() = 0;
  virtual float ScaleHeight() = 0;
  virtual void NewPage() = 0;
  virtual void Clear() = 0;
  virtual void EndDoc() = 0;
  virtual void KillDoc() = 0;
  // Saves the document to a file (full path).
  virtual void Salvar(const std::string& arquivo) = 0;

  virtual float CurrentX() = 0;
  virtual void SetCurrentX(float x) = 0;
  virtual float CurrentY() = 0;
  virtual void SetCurrentY(float y) = 0;
  // The component's line width (the facade writes value + 1 and reads value - 1).
  virtual int16_t DrawWidth() = 0;
  virtual void SetDrawWidth(int16_t largura) = 0;
  virtual int16_t DrawStyle() = 0;
  virtual void SetDrawStyle(int16_t estilo) = 0;
  virtual print::Color FillColor() = 0;
  virtual void SetFillColor(print::Color cor) = 0;
  virtual print::Color ForeColor() = 0;
  virtual void SetForeColor(print::Color cor) = 0;
  virtual std::string FontName() = 0;
  virtual void SetFontName(const std::string& nome) = 0;
  virtual float FontSize() = 0;
  virtual void SetFontSize(float pontos) = 0;
  virtual bool FontBold() = 0;
  virtual void SetFontBold(bool v) = 0;
  virtual bool FontItalic() = 0;
  virtual void SetFontItalic(bool v) = 0;
  virtual bool FontUnderline() = 0;
  virtual void SetFontUnderline(bool v) = 0;
  virtual bool FontStrikethru() = 0;
  virtual void SetFontStrikethru(bool v) = 0;
  virtual int16_t Orientation() = 0;
  virtual void SetOrientation(int16_t orientacao) = 0;
};

class ClassPrinter;

// The parts of the PDF target that need the component host: a fresh proxy (for
// KillDoc and SuportaPDF), the components' version check and the saving of a
// document (EndDoc after the proxy's own EndDoc: folder, names, save dialog,
// replace question, file in use, opening the file; failures reported through
// the host's reporter as "ClassPrinter.EndDoc"). The PDF module installs them;
// until it does, SuportaPDF is false and no PDF target exists to bind.
struct ServicosPDF {
  // New ClassDllPDF: a proxy with its own copy of the component.
  std::function<std::shared_ptr<DestinoPDF>()> NovaClassDllPDF;
  // True when the host or the PDF component is older than required.
  std::function<bool()> ComponentesDesatualizados;
  // EndDoc's steps after the proxy's EndDoc. The two texts are in-out: the
  // caller sees the folder and name used.
  std::function<void(ClassPrinter& facade, std::string& sCaminho_Arquivo_PDF, std::string& sNomePDF,
                     bool bIntegarir_Usuario)>
      SalvarDocumento;
};
// Installs (or, with an empty struct, removes) the PDF services.
void DefinirServicosPDF(ServicosPDF servicos);
const ServicosPDF& Servicos_PDF();

class ClassPrinter {
 public:
  ClassPrinter();
  ~ClassPrinter();
  ClassPrinter(const ClassPrinter&) = delete;
  ClassPrinter& operator=(const ClassPrinter&) = delete;

  // --- Binding -------------------------------------------------------------
  // Binds a drawing target (the system printer, a picture box, ...). The target
  // must outlive the binding. IsPrinter is true when it is a print::Printer (the
  // system printer object). Failing steps are skipped; never raises.
  void Inicializar(print::DrawTarget& objPrinter);
  // The same, saying whether the target stands for the system printer: tests
  // bind a RecordingTarget this way to see the printer's layout (Arredondado's
  // radius, the Orientation rule, Nome).
  void Inicializar(print::DrawTarget& objPrinter, bool bComoImpressora);
  // Binds a PDF proxy (IsPdfPrinter and IsPrinter true); its font starts as the
  // system printer object's. Never raises.
  void Inicializar(std::shared_ptr<DestinoPDF> objPrinter);

  // True while a target is bound.
  bool Inicializado() const { return alvo_ != nullptr || pdf_ != nullptr; }
  bool IsPdfPrinter() const { return isPdfPrinter_; }
  bool IsPrinter() const { return isPrinter_; }
  // The bound drawing target, or null (none, or the PDF proxy).
  print::DrawTarget* Destino() const { return alvo_; }
  // The bound PDF proxy, or null.
  const std::shared_ptr<DestinoPDF>& DestinoPdf() const { return pdf_; }

  // Whether PDF output can be produced here: the PDF services are installed,
  // the components are not outdated, and a throw-away proxy reaches its
  // component. Any failure gives false.
  bool SuportaPDF() const;

  // --- Drawing and documents ------------------------------------------------
  // Prints at (CurrentX, CurrentY) in the current font. NovaLinha: the position
  // then moves to the start of the next line; otherwise just after the text.
  // A failure is skipped.
  void Imprimir(std::string_view vTexto = {}, bool NovaLinha = true);
  // Straight line in the current fore colour and width (Color is not used;
  // callers pass 0).
  void Linha(float X1, float Y1, float X2, float Y2, print::Color Color = 0);
  // Box outline with opposite corners (X1, Y1), (X2, Y2).
  void Retangulo(float X1, float Y1, float X2, float Y2);
  // Box filled and outlined in Color.
  void Fundo(float X1, float Y1, float X2, float Y2, print::Color Color);
  // Box with rounded corners: radius 90 on the system printer, 60 elsewhere.
  void Arredondado(float X, float Y, float width, float Height);
  // Paints a picture: with Width2 and Height2 both > 0 the part (X2, Y2,
  // Width2, Height2) of it, otherwise from (X2, Y2) on, into (X1, Y1, Width1,
  // Height1); a missing size takes the picture's own. Opcode is never used.
  void PaintPicture(const print::Picture& Picture, float X1, float Y1, std::optional<float> Width1 = {},
                    std::optional<float> Height1 = {}, std::optional<float> X2 = {},
                    std::optional<float> Y2 = {}, std::optional<float> Width2 = {},
                    std::optional<float> Height2 = {}, std::optional<int32_t> Opcode = {});
  // Width in the current font. A text of exactly one blank measures 0 (on the
  // PDF target, as "t"). With no target bound: the system printer's width.
  float TextWidth(std::string_view vTexto) const;
  // Height in the current font (the system printer's with no target bound).
  float TextHeight(std::string_view vTexto) const;
  float ScaleWidth() const;
  float ScaleHeight() const;
  void NewPage();
  void Cls();
  // Printer: ends the job, which goes to the spooler (the arguments are not
  // used). PDF: saves the document (see ServicosPDF). Picture box: raises 438.
  void EndDoc(std::string& sCaminho_Arquivo_PDF, std::string& sNomePDF, bool bIntegarir_Usuario);
  void EndDoc();
  // Printer: abandons the job, nothing reaches the spooler. PDF: the proxy
  // abandons its document and a fresh proxy is bound in its place.
  void KillDoc();

  // --- Properties -------------------------------------------------------------
  float CurrentX() const;
  void SetCurrentX(float x);
  float CurrentY() const;
  void SetCurrentY(float y);
  int16_t DrawWidth() const;
  // Below 1 raises 380 on the printer and the picture box.
  void SetDrawWidth(int16_t largura);
  int16_t DrawStyle() const;
  void SetDrawStyle(int16_t estilo);
  print::Color FillColor() const;
  void SetFillColor(print::Color cor);
  print::Color ForeColor() const;
  void SetForeColor(print::Color cor);
  std::string FontName() const;
  void SetFontName(const std::string& nome);
  float FontSize() const;
  void SetFontSize(float pontos);
  bool FontBold() const;
  void SetFontBold(bool v);
  bool FontItalic() const;
  void SetFontItalic(bool v);
  bool FontUnderline() const;
  void SetFontUnderline(bool v);
  bool FontStrikethru() const;
  void SetFontStrikethru(bool v);
  // False on the PDF target; writing there does nothing. A failure while
  // writing is ignored.
  bool FontTransparent() const;
  void SetFontTransparent(bool v);
  // 1 portrait, 2 landscape. A value of 0 or less writes 1, and the caller's
  // variable becomes 1 too. On the printer it is written only when it differs
  // from the current orientation, and a failure is ignored.
  int16_t Orientation() const;
  void SetOrientation(int16_t& vOrientation);
  void SetOrientation(int vOrientation);
  // The facade's scale mode (1 = twips); writing also writes the target's
  // (which accepts only twips: 380).
  int16_t ScaleMode() const { return scaleMode_; }
  void SetScaleMode(int16_t modo);
  // Outer width and height, as whole numbers; writing is forwarded (nothing
  // on the PDF target, which reads its page size).
  int32_t Width() const;
  void SetWidth(int32_t largura);
  int32_t Height() const;
  void SetHeight(int32_t altura);
  // The device-context handle (0 on the PDF target).
  int32_t hdc() const;
  // System printer: its device name, read afresh each time; PDF: "ClassDllPDF";
  // otherwise the stored text.
  const std::string& Nome() const;
  void SetNome(const std::string& nome) { nome_ = nome; }
  // Name of the font number Index of the system printer; "" when that fails.
  std::string Fonts(int Index) const;

  // Copies bold, italic, name, size (to four decimals), strikethrough and
  // underline, in this order, from a font object to the facade.
  void SetFont(const print::StdFont& vFont);
  // A new font object from the facade's font properties.
  print::StdFont GetFont() const;

 private:
  print::DrawTarget& Alvo(const char* membro) const;  // raises 91 when none is bound
  void Desvincular();

  print::DrawTarget* alvo_ = nullptr;
  std::shared_ptr<DestinoPDF> pdf_;
  bool isPdfPrinter_ = false;
  bool isPrinter_ = false;
  // The bound target stands for the system printer object.
  bool impressoraDoSistema_ = false;
  int16_t scaleMode_ = 0;
  mutable std::string nome_;
};

// The program-wide instance, created at its first use.
ClassPrinter& GlobalClassPrinter();
// Replaces the program-wide instance by a fresh, unbound one (the start-up does
// it before the second pass of a clipboard job) and returns it.
ClassPrinter& NovaClassPrinter();
// Drops the program-wide instance (tests); the next use creates another.
void LiberarClassPrinter();

}  // namespace output
