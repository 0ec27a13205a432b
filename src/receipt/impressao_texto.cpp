/*
 * Prints receipt text through the global class printer: it fits text to a width, places it at a
 * left x, centred or right-aligned, and wraps longer memo text into lines. Wrapping works through
 * the module text sTextoRestante: a caller stores the text there, fBuscaPalavra takes off one word
 * at a time, and Memo builds each line until its width test says the line is full. The memo
 * variants differ only in how a line is measured and printed: at x, centred with any overflow
 * carried onto further lines, with a page break at yLimit, or collected into a vector for a
 * drawing target. xFirst is passed by reference and becomes xNext once the first line is out.
 * Errors in the routines that catch them go to support::Sub_MsgErr_GravaLog together with the
 * routine's name.
 */
#include "receipt/impressao_texto.h"

#include <cmath>
#include <new>

#include "platform/print/printer.h"
#include "support/tratamento_erro.h"
#include "vb/error.h"
#include "vb/strings.h"

namespace receipt {

// This is the text still to be split. pImprimePalavras and each memo routine set it, fBuscaPalavra
// consumes it, and an empty word ends the walk.
std::string sTextoRestante;

namespace {

output::ClassPrinter& CP() { return output::GlobalClassPrinter(); }

// "Ocorreu o erro N - description" for the reporter.
std::string TextoErro(const std::exception& e) {
  // A vb::Error keeps its own number and description. bad_alloc maps to out of memory, and any
  // other exception to invalid procedure call, each with its default description.
  if (auto* v = dynamic_cast<const vb::Error*>(&e))
    return "Ocorreu o erro " + std::to_string(v->Number()) + " - " + v->Description();
  long n = dynamic_cast<const std::bad_alloc*>(&e) ? vb::kOutOfMemory : vb::kInvalidProcedureCall;
  return "Ocorreu o erro " + std::to_string(n) + " - " + vb::Error::DefaultDescription(n);
}

void Relatar(const std::exception& e, const char* rotina) { support::Sub_MsgErr_GravaLog(TextoErro(e), rotina); }

bool TerminaEmLF(const std::string& s) { return !s.empty() && s.back() == '\n'; }

// The line break that ended a line is not printed (CR LF, or a lone LF).
void TirarQuebra(std::string& linha) {
  if (!TerminaEmLF(linha)) return;
  linha.pop_back();
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
}

// The cut of fAjustaTexto, with the width of the whole text already measured.
std::string Ajustar(const std::string& text, float width, double medida) {
  if (text.empty()) return {};
  // Nothing to scale by (one blank, or marks only): it takes no room at all.
  if (!(medida > 0)) return text;
  const int64_t len = vb::Len(text);
  // The count is scaled by the ratio of widths, assuming evenly wide characters. For example, 20
  // characters measuring 400 at width 300 gives 20*300/400 = 15, so the first 15 characters are
  // kept.
  const double n = std::nearbyint(static_cast<double>(len) * width / medida);
  if (n >= static_cast<double>(len)) return text;
  if (n <= 0) return {};
  return vb::Left(text, static_cast<int64_t>(n));
}

void CortarSeLargo(std::string& text, float width) {
  // A width of 0 or less means no limit, and blank text is never cut.
  if (width > 0 && !vb::Trim(text).empty()) text = fAjustaTexto(text, width);
}

// The word-wrapping walk shared by the memo routines. `largura(candidata)`
// measures a candidate line and says whether it reaches the limit; `imprimir(linha,
// x, novaLinha)` prints one line at x. After each line but the last, `branco`
// asks for an empty line.
template <class Cheia, class Imprimir>
void Memo(const std::string& text, float& xFirst, float xNext, bool bUltimaNovaLinha, bool bLinhaEmBranco,
          Cheia&& cheia, Imprimir&& imprimir) {
  sTextoRestante = text;
  std::string linha;
  std::string candidata;
  for (;;) {
    std::string palavra = fBuscaPalavra();
    if (palavra.empty()) break;
    candidata.assign(linha).append(palavra);
    // A line that ends in a line feed is closed even if the next word would fit. Otherwise the
    // word is added while the candidate stays under the limit.
    if (!TerminaEmLF(linha) && !cheia(candidata)) {
      linha.swap(candidata);
      continue;
    }
    // The full line is printed without its break, and the word that did not fit starts the next
    // line.
    TirarQuebra(linha);
    const float x = xFirst;
    // Only the first line uses the caller's xFirst; every later line, and the value the caller
    // sees afterwards, is xNext.
    xFirst = xNext;
    imprimir(linha, x, true);
    linha = std::move(palavra);
    // When blank lines are asked for, one follows each printed line except the last, and the
    // cursor is put back at xNext.
    if (bLinhaEmBranco) {
      pPulaLinhas(1);
      CP().SetCurrentX(xFirst);
      xFirst = xNext;
    }
  }
  // The last line, empty when the text was empty, is printed with bUltimaNovaLinha, so the caller
  // can go on printing on the same line.
  const float x = xFirst;
  xFirst = xNext;
  imprimir(linha, x, bUltimaNovaLinha);
}

// The memo's width test: from where the cursor stands when the word is tried.
auto AteOLimite(float xLimit) {
  return [xLimit](const std::string& candidata) {
    output::ClassPrinter& cp = CP();
    // The width test adds the printer's current x at the moment of the test, not the x the line
    // will later be printed at.
    return cp.CurrentX() + cp.TextWidth(candidata) >= xLimit;
  };
}

void ImprimirEm(const std::string& linha, float x, bool novaLinha) {
  output::ClassPrinter& cp = CP();
  cp.SetCurrentX(x);
  cp.Imprimir(linha, novaLinha);
}

}  // namespace

void pSelecionaImpressora(const std::string& name) { print::SelectPrinter(name); }

void pPulaLinhas(int n) {
  output::ClassPrinter& cp = CP();
  for (int i = 0; i < n; ++i) cp.Imprimir("", true);
}

std::string fAjustaTexto(const std::string& text, float width) {
  if (text.empty()) return {};
  return Ajustar(text, width, CP().TextWidth(text));
}

void pImprimeCentralizado(std::string& text, bool bNovaLinha, float width, float x) {
  output::ClassPrinter& cp = CP();
  CortarSeLargo(text, width);
  // x of 0 or less centres on the whole page width; otherwise the text is centred in x..x+width.
  // For example, with x 100, width 400 and text 100 wide, the text starts at 100 + 200 - 50 = 250.
  if (x <= 0)
    cp.SetCurrentX(cp.ScaleWidth() / 2 - cp.TextWidth(text) / 2);
  else
    cp.SetCurrentX(x + width / 2 - cp.TextWidth(text) / 2);
  cp.Imprimir(text, bNovaLinha);
}

std::string fBuscaPalavra() {
  try {
    // A word runs up to and including the first space or line feed, and the rest of the text with
    // no such mark is the last word. For example, "AB CD\nE" gives "AB ", "CD\n", "E" and then "".
    const size_t b = sTextoRestante.find(' ');
    const size_t f = sTextoRestante.find('\n');
    // npos is the largest size_t, so min picks whichever mark was found, or npos when neither was.
    const size_t fim = std::min(b, f);
    std::string palavra;
    if (fim == std::string::npos) {
      palavra.swap(sTextoRestante);
    } else {
      palavra = sTextoRestante.substr(0, fim + 1);
      sTextoRestante.erase(0, fim + 1);
    }
    return palavra;
  } catch (const std::exception& e) {
    Relatar(e, "mod_Impressao_KQ.fBuscaPalavra");
    // An error gives "", which ends the caller's loop.
    return {};
  }
}

void pImprimeMemo(const std::string& text, float& xFirst, float xNext, float xLimit, bool bUltimaNovaLinha,
                  bool bLinhaEmBranco) {
  Memo(text, xFirst, xNext, bUltimaNovaLinha, bLinhaEmBranco, AteOLimite(xLimit), ImprimirEm);
}

// --- Variants --------------------------------------------------------------------------------

std::string fAjustaTextoObjeto(const print::DrawTarget& obj, const std::string& text, float width) {
  if (text.empty()) return {};
  return Ajustar(text, width, obj.TextWidth(text));
}

std::string fAjustaTextoObjeto(const output::ClassPrinter& obj, const std::string& text, float width) {
  if (text.empty()) return {};
  return Ajustar(text, width, obj.TextWidth(text));
}

void pImprimeDireita(std::string& text, bool bNovaLinha, float width, float xRight) {
  output::ClassPrinter& cp = CP();
  CortarSeLargo(text, width);
  // The text is placed so that it ends at xRight.
  cp.SetCurrentX(xRight - cp.TextWidth(text));
  cp.Imprimir(text, bNovaLinha);
}

void pImprimeEm(std::string& text, bool bNovaLinha, float width, float x) {
  output::ClassPrinter& cp = CP();
  CortarSeLargo(text, width);
  cp.SetCurrentX(x);
  cp.Imprimir(text, bNovaLinha);
}

void pImprimeMemoCentralizado(const std::string& text, float& xFirst, float xNext, float xLimit,
                              bool bUltimaNovaLinha, bool bLinhaEmBranco) {
  Memo(text, xFirst, xNext, bUltimaNovaLinha, bLinhaEmBranco, AteOLimite(xLimit),
       [xLimit](const std::string& linha, float x, bool novaLinha) {
         output::ClassPrinter& cp = CP();
         // The span runs from the line's x to the limit; when x is 0 or less, centring uses the
         // page centre instead.
         const float span = xLimit - x;
         // A line wider than its span is cut, and what was cut off follows on
         // further centred lines: nothing of the text is lost.
         std::string resto = linha;
         do {
           std::string parte = resto;
           CortarSeLargo(parte, span);
           // When not even one character fits, one character is taken anyway, so the text keeps
           // getting shorter and the loop ends.
           if (parte.empty() && !resto.empty()) parte = vb::Left(resto, 1);
           resto.erase(0, parte.size());
           const float centro = x <= 0 ? cp.ScaleWidth() / 2 : x + span / 2;
           cp.SetCurrentX(centro - cp.TextWidth(parte) / 2);
           // Every piece but the last breaks the line; only the last uses the caller's novaLinha.
           cp.Imprimir(parte, resto.empty() ? novaLinha : true);
         } while (!resto.empty());
       });
}

void pImprimirMemo_NewPage(const std::string& text, float& xFirst, float xNext, float xLimit,
                           bool bUltimaNovaLinha, bool bLinhaEmBranco, float yLimit) {
  try {
    Memo(text, xFirst, xNext, bUltimaNovaLinha, bLinhaEmBranco, AteOLimite(xLimit),
         [yLimit](const std::string& linha, float x, bool novaLinha) {
           output::ClassPrinter& cp = CP();
           // A yLimit of 0 or less turns off paging. Otherwise a new page starts before a line
           // whose "M" height would pass yLimit, and printing resumes one line height down.
           if (yLimit > 0) {
             const float h = cp.TextHeight("M");
             if (cp.CurrentY() + h > yLimit) {
               cp.NewPage();
               cp.SetCurrentY(h);
             }
           }
           ImprimirEm(linha, x, novaLinha);
         });
  } catch (const std::exception& e) {
    Relatar(e, "mod_Impressao_KQ.pImprimirMemo_NewPage");
  }
}

std::vector<std::string> fImprimirMemoTela(const print::DrawTarget& obj, const std::string& text, float width) {
  std::vector<std::string> linhas;
  try {
    float x = 0;
    Memo(text, x, 0, false, false,
         [&obj, width](const std::string& candidata) { return obj.TextWidth(candidata) >= width; },
         [&linhas](const std::string& linha, float, bool) { linhas.push_back(linha); });
  } catch (const std::exception& e) {
    Relatar(e, "mod_Impressao_KQ.fImprimirMemoTela");
    linhas.clear();
  }
  return linhas;
}

void pImprimePalavras(const std::string& text, float x, float gap, bool bNovaLinha) {
  output::ClassPrinter& cp = CP();
  sTextoRestante = text;
  cp.SetCurrentX(x);
  for (;;) {
    std::string palavra = fBuscaPalavra();
    if (palavra.empty()) break;
    cp.Imprimir(vb::Trim(palavra), false);
    // A word that ended in a space moves the cursor by gap instead of printing the space, so the
    // spacing between words is set by the caller.
    if (palavra.back() == ' ') cp.SetCurrentX(cp.CurrentX() + gap);
  }
  if (bNovaLinha) cp.Imprimir("", true);
}

// Each absent option leaves that font property as it is.
void pDefineFonte(std::optional<std::string> name, std::optional<float> size, std::optional<bool> bold,
                  std::optional<bool> underline) {
  output::ClassPrinter& cp = CP();
  if (name) cp.SetFontName(*name);
  if (size) cp.SetFontSize(*size);
  if (bold) cp.SetFontBold(*bold);
  if (underline) cp.SetFontUnderline(*underline);
}

void pRetangulo(float X1, float Y1, float X2, float Y2, int16_t drawWidth) {
  output::ClassPrinter& cp = CP();
  cp.SetDrawWidth(drawWidth);
  cp.Retangulo(X1, Y1, X2, Y2);
}

void sImprimeBox(float x, float y, float width, float height, const std::string& caption) {
  try {
    output::ClassPrinter& cp = CP();
    cp.SetDrawWidth(6);
    cp.Arredondado(x, y, width, height);
    cp.SetCurrentX(x + 90);
    cp.SetCurrentY(y + 45);
    // The caption is printed in italic at 90, 45 inside the rounded frame, and the italic setting
    // it had before is then restored.
    const bool italico = cp.FontItalic();
    cp.SetFontItalic(true);
    cp.Imprimir(caption, true);
    cp.SetFontItalic(italico);
  } catch (const std::exception& e) {
    Relatar(e, "Rotinas_Danfe.sImprimeBox");
  }
}

std::string fCortaUltimaPalavra(const std::string& text) {
  // The result is the trimmed text before the last space, for example "RUA DAS FLORES" -> "RUA
  // DAS". Text without a space gives "".
  const size_t b = text.rfind(' ');
  if (b == std::string::npos) return {};
  return vb::Trim(std::string_view(text).substr(0, b));
}

int32_t fLarguraSemEspacos(const std::string& text) {
  std::string semEspacos;
  semEspacos.reserve(text.size());
  for (char c : text)
    if (c != ' ') semEspacos += c;
  // The width of the text with its spaces removed, rounded to a whole number.
  return static_cast<int32_t>(std::nearbyint(CP().TextWidth(semEspacos)));
}

}  // namespace receipt
