/*
 * Puts one ClassPrinter face over two kinds of output: a bound print::DrawTarget (alvo_) or a PDF
 * proxy (pdf_), never both, because every Inicializar first clears the old binding through
 * Desvincular. Most operations test pdf_ first and otherwise reach the drawing target through
 * Alvo, which raises "object not set" when nothing is bound. The PDF branches adjust what the
 * proxy does differently: blanks, the right edge of boxes, line widths, and ending or abandoning a
 * document. The PDF services and the program-wide instance live in heap objects that are never
 * freed, so they stay usable until the process ends.
 */
#include "output/class_printer.h"

#include <cmath>
#include <utility>

#include "platform/print/printer.h"
#include "vb/currency.h"
#include "vb/error.h"

namespace output {
namespace {

// The arc angles of a rounded box, in radians, as the platform takes them.
constexpr double kPi2 = 1.5708;  // up the page
// The four values are the start and end angles that Arredondado passes to Circle, one pair per
// corner arc.
constexpr double kPi = 3.1416;
constexpr double kPi32 = 4.7124;
// Corner radius in scale units: the larger one when the target stands for the system printer, the
// smaller one for any other target.
constexpr float kRaioImpressora = 90;
constexpr float kRaioOutros = 60;

// Only a text of exactly one blank counts; "  " or " a" are measured and printed like any other
// text.
bool UmEspaco(std::string_view s) { return s.size() == 1 && s[0] == ' '; }

// Single to Long as the runtime converts: nearest, halves to even.
int32_t ParaLong(double v) {
  // nearbyint follows the current rounding mode, which by default goes to the nearest value with
  // halves to even: 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(v);
  // The negated range test also rejects NaN, since every comparison with NaN is false, so NaN
  // raises overflow as well.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw vb::Error(vb::kOverflow);
  return static_cast<int32_t>(r);
}

ServicosPDF& ServicosInstalados() {
  // The object is allocated once and never deleted, so it has no destructor at exit and stays
  // valid for code that runs during static destruction.
  static ServicosPDF* s = new ServicosPDF();
  return *s;
}

std::unique_ptr<ClassPrinter>& Instancia() {
  // The holder is never destroyed either, so an instance still held at exit is not torn down by
  // static destruction.
  static std::unique_ptr<ClassPrinter>* p = new std::unique_ptr<ClassPrinter>();
  return *p;
}

}  // namespace

void DefinirServicosPDF(ServicosPDF servicos) { ServicosInstalados() = std::move(servicos); }
const ServicosPDF& Servicos_PDF() { return ServicosInstalados(); }

ClassPrinter::ClassPrinter() = default;
ClassPrinter::~ClassPrinter() = default;

print::DrawTarget& ClassPrinter::Alvo(const char* membro) const {
  // The member name becomes the error's source text, for example "ClassPrinter.Linha".
  if (!alvo_) throw vb::Error(vb::kObjectNotSet, {}, std::string("ClassPrinter.") + membro);
  return *alvo_;
}

// Clears every binding flag but keeps scaleMode_ and nome_; each Inicializar calls it first, so a
// stale pdf_ cannot override a newly bound drawing target in the methods that test pdf_ first.
void ClassPrinter::Desvincular() {
  // The temporary barcode picture belongs to the barcode pass-through and is
  // released there; nothing of it is held here yet.
  alvo_ = nullptr;
  pdf_.reset();
  isPdfPrinter_ = false;
  isPrinter_ = false;
  impressoraDoSistema_ = false;
}

// --- Binding -------------------------------------------------------------------

void ClassPrinter::Inicializar(print::DrawTarget& objPrinter) {
  // A target counts as the system printer only when its dynamic type is print::Printer.
  Inicializar(objPrinter, dynamic_cast<print::Printer*>(&objPrinter) != nullptr);
}

void ClassPrinter::Inicializar(print::DrawTarget& objPrinter, bool bComoImpressora) {
  Desvincular();
  alvo_ = &objPrinter;
  impressoraDoSistema_ = bComoImpressora;
  // Twips is the fallback: if the target's ScaleMode read throws, the facade keeps twips.
  scaleMode_ = print::vbTwips;
  try {
    scaleMode_ = static_cast<int16_t>(objPrinter.ScaleMode());
  } catch (const std::exception&) {
  }
  isPrinter_ = bComoImpressora;
}

void ClassPrinter::Inicializar(std::shared_ptr<DestinoPDF> objPrinter) {
  Desvincular();
  pdf_ = std::move(objPrinter);
  // A null proxy leaves the facade unbound, with both flags false and no font steps tried.
  isPdfPrinter_ = pdf_ != nullptr;
  scaleMode_ = print::vbTwips;
  if (pdf_) {
    // The document starts in the font the system printer has (asked without
    // contacting the scheduler: a PDF never needs it).
    const print::StdFont fonte = print::CurrentPrinterFont();
    // The name and the size are each tried on their own, so a rejected name does not keep the size
    // from being set.
    try {
      pdf_->SetFontName(fonte.Name);
    } catch (const std::exception&) {
    }
    try {
      pdf_->SetFontSize(static_cast<float>(fonte.Size));
    } catch (const std::exception&) {
    }
  }
  isPrinter_ = isPdfPrinter_;
}

bool ClassPrinter::SuportaPDF() const {
  try {
    const ServicosPDF& s = Servicos_PDF();
    if (!s.NovaClassDllPDF) return false;
    if (s.ComponentesDesatualizados && s.ComponentesDesatualizados()) return false;
    // A new proxy is built on every call, so each query costs one component start-up.
    std::shared_ptr<DestinoPDF> teste = s.NovaClassDllPDF();
    return teste && teste->Inicializado();
  } catch (...) {
    return false;
  }
}

// --- Drawing and documents --------------------------------------------------------

void ClassPrinter::Imprimir(std::string_view vTexto, bool NovaLinha) {
  // Nothing escapes: even the "object not set" raised when nothing is bound is caught, so with no
  // target the call does nothing.
  try {
    if (alvo_) {
      alvo_->Print(vTexto, NovaLinha);
    } else if (pdf_) {
      pdf_->DrawText(vTexto, NovaLinha);
      // The component moves nothing for a lone blank: step over it as a "t".
      if (UmEspaco(vTexto)) pdf_->SetCurrentX(pdf_->CurrentX() + pdf_->TextWidth("t"));
    } else {
      throw vb::Error(vb::kObjectNotSet);
    }
  } catch (const std::exception&) {
    // A text that cannot be printed must not stop the receipt.
  }
}

// The colour argument is ignored on both paths; lines take the target's current fore colour.
void ClassPrinter::Linha(float X1, float Y1, float X2, float Y2, print::Color) {
  if (pdf_) return pdf_->DrawLine(X1, Y1, X2, Y2);
  Alvo("Linha").Line(X1, Y1, X2, Y2);
}

void ClassPrinter::Retangulo(float X1, float Y1, float X2, float Y2) {
  if (pdf_) {
    // The component draws a box's right edge outside it: pull it in.
    const float xd = X2 - 15;
    pdf_->DrawLine(X1, Y1, xd, Y1);
    pdf_->DrawLine(X1, Y1, X1, Y2);
    pdf_->DrawLine(X1, Y2, xd, Y2);
    pdf_->DrawLine(xd, Y1, xd, Y2);
    return;
  }
  Alvo("Retangulo").Line(X1, Y1, X2, Y2, std::nullopt, print::LineKind::kBox);
}

void ClassPrinter::Fundo(float X1, float Y1, float X2, float Y2, print::Color Color) {
  if (pdf_) {
    // -1 takes the proxy's current fill colour; the drawing target gets -1 as it is.
    if (Color == -1) Color = pdf_->FillColor();
    // The proxy takes origin and size, so the corners become a width and height: (100, 200)–(500,
    // 400) gives 400 by 200.
    return pdf_->FillRectangle(X1, Y1, X2 - X1, Y2 - Y1, Color);
  }
  Alvo("Fundo").Line(X1, Y1, X2, Y2, Color, print::LineKind::kBoxFilled);
}

void ClassPrinter::Arredondado(float X, float Y, float width, float Height) {
  if (pdf_) return pdf_->DrawRoundedRectangle(X, Y, width, Height);
  print::DrawTarget& t = Alvo("Arredondado");
  // Example on the system printer, with r = 90: for X = 720 and width = 6000 the top side runs
  // from 810 to 6630, and each corner arc is centred 90 inside its corner.
  const float r = impressoraDoSistema_ ? kRaioImpressora : kRaioOutros;
  t.Line(X + r, Y, X + width - r, Y);
  t.Line(X, Y + r, X, Y + Height - r);
  t.Line(X + r, Y + Height, X + width - r, Y + Height);
  t.Line(X + width, Y + r, X + width, Y + Height - r);
  // Arcs go counter-clockwise from start to end angle: top-left, top-right, bottom-left, then
  // bottom-right, which wraps from the last angle back to 0.
  t.Circle(X + r, Y + r, r, std::nullopt, kPi2, kPi);
  t.Circle(X + width - r, Y + r, r, std::nullopt, 0.0, kPi2);
  t.Circle(X + r, Y + Height - r, r, std::nullopt, kPi, kPi32);
  t.Circle(X + width - r, Y + Height - r, r, std::nullopt, kPi32, 0.0);
}

void ClassPrinter::PaintPicture(const print::Picture& Picture, float X1, float Y1,
                                std::optional<float> Width1, std::optional<float> Height1,
                                std::optional<float> X2, std::optional<float> Y2,
                                std::optional<float> Width2, std::optional<float> Height2,
                                std::optional<int32_t>) {
  // Widens each optional float to the optional double the drawing target takes, keeping an empty
  // value empty.
  auto d = [](std::optional<float> v) { return v ? std::optional<double>(*v) : std::nullopt; };
  if (pdf_) {
    // Every picture here is a bitmap already: the component takes it as it is.
    if (Width1.value_or(0) > 0 && Height1.value_or(0) > 0) return pdf_->DrawImage(Picture, X1, Y1, Width1, Height1);
    return pdf_->DrawImage(Picture, X1, Y1, std::nullopt, std::nullopt);
  }
  print::DrawTarget& t = Alvo("PaintPicture");
  // The form with a source size is chosen only when both Width2 and Height2 are positive;
  // otherwise the part from (X2, Y2) to the picture's end is painted.
  if (Width2.value_or(0) > 0 && Height2.value_or(0) > 0)
    t.PaintPicture(Picture, X1, Y1, d(Width1), d(Height1), d(X2), d(Y2), d(Width2), d(Height2));
  else
    t.PaintPicture(Picture, X1, Y1, d(Width1), d(Height1), d(X2), d(Y2));
}

float ClassPrinter::TextWidth(std::string_view vTexto) const {
  if (alvo_) return UmEspaco(vTexto) ? 0.0f : static_cast<float>(alvo_->TextWidth(vTexto));
  if (pdf_) return pdf_->TextWidth(UmEspaco(vTexto) ? std::string_view("t") : vTexto);
  // With nothing bound, measuring falls back to the system printer in whatever font it has, and
  // never raises "object not set".
  return static_cast<float>(print::CurrentPrinter().TextWidth(vTexto));
}

float ClassPrinter::TextHeight(std::string_view vTexto) const {
  if (alvo_) return static_cast<float>(alvo_->TextHeight(vTexto));
  if (pdf_) return pdf_->TextHeight(vTexto);
  return static_cast<float>(print::CurrentPrinter().TextHeight(vTexto));
}

float ClassPrinter::ScaleWidth() const {
  if (pdf_) return pdf_->ScaleWidth();
  return static_cast<float>(Alvo("ScaleWidth").ScaleWidth());
}

float ClassPrinter::ScaleHeight() const {
  if (pdf_) return pdf_->ScaleHeight();
  return static_cast<float>(Alvo("ScaleHeight").ScaleHeight());
}

void ClassPrinter::NewPage() {
  if (pdf_) return pdf_->NewPage();
  Alvo("NewPage").NewPage();
}

void ClassPrinter::Cls() {
  if (pdf_) return pdf_->Clear();
  Alvo("Cls").Cls();
}

void ClassPrinter::EndDoc(std::string& sCaminho_Arquivo_PDF, std::string& sNomePDF, bool bIntegarir_Usuario) {
  // On the drawing target the three arguments are ignored.
  if (!pdf_) return Alvo("EndDoc").EndDoc();
  pdf_->EndDoc();
  const ServicosPDF& s = Servicos_PDF();
  // The proxy has already ended its document at this point, so a missing save service raises 429
  // after the document is closed.
  if (!s.SalvarDocumento)
    throw vb::Error(429, "O componente PDF não está disponível", "ClassPrinter.EndDoc");
  s.SalvarDocumento(*this, sCaminho_Arquivo_PDF, sNomePDF, bIntegarir_Usuario);
}

void ClassPrinter::EndDoc() {
  std::string caminho, nome;
  // Empty folder and name, with the user asked, let the save service choose both.
  EndDoc(caminho, nome, true);
}

void ClassPrinter::KillDoc() {
  if (!pdf_) return Alvo("KillDoc").KillDoc();
  pdf_->KillDoc();
  // One proxy is one document: a fresh one takes its place, so that drawing
  // goes on into an empty document.
  const ServicosPDF& s = Servicos_PDF();
  if (!s.NovaClassDllPDF)
    throw vb::Error(429, "O componente PDF não está disponível", "ClassPrinter.KillDoc");
  // If the service is missing, 429 is raised with the old proxy still bound; its document has
  // already been abandoned.
  std::shared_ptr<DestinoPDF> novo = s.NovaClassDllPDF();
  pdf_ = std::move(novo);
  isPdfPrinter_ = isPrinter_ = true;
}

// --- Properties ----------------------------------------------------------------------

float ClassPrinter::CurrentX() const {
  if (pdf_) return pdf_->CurrentX();
  return static_cast<float>(Alvo("CurrentX").CurrentX());
}

void ClassPrinter::SetCurrentX(float x) {
  if (pdf_) return pdf_->SetCurrentX(x);
  Alvo("CurrentX").SetCurrentX(x);
}

float ClassPrinter::CurrentY() const {
  if (pdf_) return pdf_->CurrentY();
  return static_cast<float>(Alvo("CurrentY").CurrentY());
}

void ClassPrinter::SetCurrentY(float y) {
  if (pdf_) return pdf_->SetCurrentY(y);
  Alvo("CurrentY").SetCurrentY(y);
}

int16_t ClassPrinter::DrawWidth() const {
  if (pdf_) {
    // The component's width 1 is the platform's hairline 0: keep the two scales apart.
    int v = pdf_->DrawWidth() - 1;
    return static_cast<int16_t>(v == 0 ? 1 : v);
  }
  return static_cast<int16_t>(Alvo("DrawWidth").DrawWidth());
}

void ClassPrinter::SetDrawWidth(int16_t largura) {
  if (pdf_) return pdf_->SetDrawWidth(static_cast<int16_t>(largura + 1));
  Alvo("DrawWidth").SetDrawWidth(largura);
}

int16_t ClassPrinter::DrawStyle() const {
  if (pdf_) return pdf_->DrawStyle();
  return static_cast<int16_t>(Alvo("DrawStyle").DrawStyle());
}

void ClassPrinter::SetDrawStyle(int16_t estilo) {
  if (pdf_) return pdf_->SetDrawStyle(estilo);
  Alvo("DrawStyle").SetDrawStyle(estilo);
}

print::Color ClassPrinter::FillColor() const {
  if (pdf_) return pdf_->FillColor();
  return Alvo("FillColor").FillColor();
}

void ClassPrinter::SetFillColor(print::Color cor) {
  if (pdf_) return pdf_->SetFillColor(cor);
  Alvo("FillColor").SetFillColor(cor);
}

print::Color ClassPrinter::ForeColor() const {
  if (pdf_) return pdf_->ForeColor();
  return Alvo("ForeColor").ForeColor();
}

void ClassPrinter::SetForeColor(print::Color cor) {
  if (pdf_) return pdf_->SetForeColor(cor);
  Alvo("ForeColor").SetForeColor(cor);
}

std::string ClassPrinter::FontName() const {
  if (pdf_) return pdf_->FontName();
  return Alvo("FontName").FontName();
}

void ClassPrinter::SetFontName(const std::string& nome) {
  if (pdf_) return pdf_->SetFontName(nome);
  Alvo("FontName").SetFontName(nome);
}

float ClassPrinter::FontSize() const {
  if (pdf_) return pdf_->FontSize();
  return static_cast<float>(Alvo("FontSize").FontSize());
}

void ClassPrinter::SetFontSize(float pontos) {
  if (pdf_) return pdf_->SetFontSize(pontos);
  Alvo("FontSize").SetFontSize(pontos);
}

bool ClassPrinter::FontBold() const {
  if (pdf_) return pdf_->FontBold();
  return Alvo("FontBold").FontBold();
}

void ClassPrinter::SetFontBold(bool v) {
  if (pdf_) return pdf_->SetFontBold(v);
  Alvo("FontBold").SetFontBold(v);
}

bool ClassPrinter::FontItalic() const {
  if (pdf_) return pdf_->FontItalic();
  return Alvo("FontItalic").FontItalic();
}

void ClassPrinter::SetFontItalic(bool v) {
  if (pdf_) return pdf_->SetFontItalic(v);
  Alvo("FontItalic").SetFontItalic(v);
}

bool ClassPrinter::FontUnderline() const {
  if (pdf_) return pdf_->FontUnderline();
  return Alvo("FontUnderline").FontUnderline();
}

void ClassPrinter::SetFontUnderline(bool v) {
  if (pdf_) return pdf_->SetFontUnderline(v);
  Alvo("FontUnderline").SetFontUnderline(v);
}

bool ClassPrinter::FontStrikethru() const {
  if (pdf_) return pdf_->FontStrikethru();
  return Alvo("FontStrikethru").FontStrikethru();
}

void ClassPrinter::SetFontStrikethru(bool v) {
  if (pdf_) return pdf_->SetFontStrikethru(v);
  Alvo("FontStrikethru").SetFontStrikethru(v);
}

bool ClassPrinter::FontTransparent() const {
  if (pdf_) return false;
  return Alvo("FontTransparent").FontTransparent();
}

void ClassPrinter::SetFontTransparent(bool v) {
  if (pdf_) return;
  try {
    Alvo("FontTransparent").SetFontTransparent(v);
  } catch (const std::exception&) {
  }
}

int16_t ClassPrinter::Orientation() const {
  if (pdf_) return pdf_->Orientation();
  return static_cast<int16_t>(Alvo("Orientation").Orientation());
}

void ClassPrinter::SetOrientation(int16_t& vOrientation) {
  // The caller's variable is overwritten with portrait, so it sees the value actually written.
  if (vOrientation <= 0) vOrientation = print::vbPRORPortrait;
  if (pdf_) return pdf_->SetOrientation(vOrientation);
  print::DrawTarget& t = Alvo("Orientation");
  // Targets that are not the system printer are written directly, and their errors reach the
  // caller.
  if (!impressoraDoSistema_) return t.SetOrientation(vOrientation);
  // A printer that cannot turn its page prints as it is.
  try {
    if (t.Orientation() != vOrientation) t.SetOrientation(vOrientation);
  } catch (const std::exception&) {
  }
}

void ClassPrinter::SetOrientation(int vOrientation) {
  // Narrows to 16 bits and works on a local copy, so the portrait written back for 0 or less is
  // not seen by the caller.
  int16_t v = static_cast<int16_t>(vOrientation);
  SetOrientation(v);
}

void ClassPrinter::SetScaleMode(int16_t modo) {
  // Stored before the target's write, so the facade's value changes even when that write raises;
  // the PDF target keeps only this stored value.
  scaleMode_ = modo;
  if (pdf_) return;
  Alvo("ScaleMode").SetScaleMode(modo);
}

int32_t ClassPrinter::Width() const {
  // The page size is rounded to a whole number by ParaLong, which raises overflow when the value
  // is out of range.
  if (pdf_) return ParaLong(pdf_->ScaleWidth());
  return ParaLong(Alvo("Width").Width());
}

void ClassPrinter::SetWidth(int32_t largura) {
  if (pdf_) return;
  Alvo("Width").SetWidth(largura);
}

int32_t ClassPrinter::Height() const {
  if (pdf_) return ParaLong(pdf_->ScaleHeight());
  return ParaLong(Alvo("Height").Height());
}

void ClassPrinter::SetHeight(int32_t altura) {
  if (pdf_) return;
  Alvo("Height").SetHeight(altura);
}

int32_t ClassPrinter::hdc() const {
  if (pdf_) return 0;
  return static_cast<int32_t>(Alvo("hdc").hDC());
}

const std::string& ClassPrinter::Nome() const {
  if (pdf_) {
    // This overwrites any text set with SetNome, so a later binding to another target reports
    // "ClassDllPDF" until the name is set again.
    nome_ = "ClassDllPDF";
  } else if (impressoraDoSistema_) {
    // When the bound target is not a print::Printer, the stored text is kept as it is.
    if (auto* p = dynamic_cast<print::Printer*>(alvo_)) nome_ = p->DeviceName();
  }
  return nome_;
}

std::string ClassPrinter::Fonts(int Index) const {
  try {
    // Any failure, including an index out of range, yields an empty name.
    return print::FontName(Index);
  } catch (...) {
    return {};
  }
}

// Each value goes through the facade's setters, so it reaches whichever target is bound, and a
// failure raises midway, leaving the properties already written.
void ClassPrinter::SetFont(const print::StdFont& vFont) {
  SetFontBold(vFont.Bold);
  SetFontItalic(vFont.Italic);
  SetFontName(vFont.Name);
  SetFontSize(static_cast<float>(vb::Currency::FromDouble(vFont.Size).ToDouble()));
  SetFontStrikethru(vFont.Strikethrough);
  SetFontUnderline(vFont.Underline);
}

print::StdFont ClassPrinter::GetFont() const {
  print::StdFont f;
  f.Bold = FontBold();
  f.Italic = FontItalic();
  f.Name = FontName();
  f.Size = FontSize();
  f.Strikethrough = FontStrikethru();
  f.Underline = FontUnderline();
  return f;
}

// --- The program-wide instance ------------------------------------------------------

ClassPrinter& GlobalClassPrinter() {
  auto& p = Instancia();
  // Created on first use; later calls return the same object until NovaClassPrinter or
  // LiberarClassPrinter replaces or drops it.
  if (!p) p = std::make_unique<ClassPrinter>();
  return *p;
}

ClassPrinter& NovaClassPrinter() {
  auto& p = Instancia();
  // Assigning destroys the previous instance, so references obtained earlier from
  // GlobalClassPrinter no longer refer to a live object.
  p = std::make_unique<ClassPrinter>();
  return *p;
}

// Destroys the instance now; the next GlobalClassPrinter call creates a fresh, unbound one.
void LiberarClassPrinter() { Instancia().reset(); }

}  // namespace output
