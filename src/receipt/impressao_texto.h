// mod_Impressao_KQ: the printing helpers the receipt builds on: choosing the
// printer by name, cutting a text to a width, printing centred, and printing a
// long text word by word with automatic line breaks ("memo" printing). Every
// drawing goes through the program-wide facade (output::GlobalClassPrinter());
// positions and widths are in its units, twips.
//
// The memo routines and the tokenizer never stop the receipt: the tokenizer
// reports its own failures (message and error log) and hands out an empty word,
// which ends the memo. fAjustaTexto and pImprimeCentralizado let failures reach
// the caller.
//
// The variants below the line have no caller in this program; they complete the
// family that the rest of the suite uses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/class_printer.h"
#include "platform/print/draw_target.h"

namespace receipt {

// What fBuscaPalavra has not handed out yet; each memo routine loads it at its
// start (one memo runs at a time).
extern std::string sTextoRestante;

// Makes the installed printer whose device name equals `name` exactly (letter
// case included) the current printer; no match leaves the current one. Raises
// 482 while the current printer has a document open.
void pSelecionaImpressora(const std::string& name);

// Prints an empty text with new line, n times.
void pPulaLinhas(int n);

// The first n characters of the text, n = Len(text) x width / printed width,
// rounded halves to even: characters are taken as of equal width, so the
// result can end slightly before or beyond the width. A text that measures 0
// (empty, one blank) comes back whole; a width that leaves no character gives "".
std::string fAjustaTexto(const std::string& text, float width);

// Cuts the text to `width` when width > 0 and the text is not blank (the
// caller's text changes), then prints it centred: on the page when x <= 0,
// otherwise in the span [x, x + width].
void pImprimeCentralizado(std::string& text, bool bNovaLinha, float width, float x);

// The next word of sTextoRestante with its delimiter (a trailing blank or line
// feed; nothing for the last word); "" when nothing is left.
std::string fBuscaPalavra();

// Prints `text` word by word. The first line starts at xFirst, every later one
// at xNext (the caller's xFirst becomes xNext); a line ends before the word
// that would reach xLimit, measured from where the cursor stands, and at every
// line break of the text. bUltimaNovaLinha: new line after the last line.
// bLinhaEmBranco: an empty line after every line but the last.
void pImprimeMemo(const std::string& text, float& xFirst, float xNext, float xLimit, bool bUltimaNovaLinha,
                  bool bLinhaEmBranco);

// ---------------------------------------------------------------------------------------
// Variants with no caller in this program.

// fAjustaTexto measured with the TextWidth of a given drawing object.
std::string fAjustaTextoObjeto(const print::DrawTarget& obj, const std::string& text, float width);
std::string fAjustaTextoObjeto(const output::ClassPrinter& obj, const std::string& text, float width);
// Cut as pImprimeCentralizado does, then printed with its right end at xRight.
void pImprimeDireita(std::string& text, bool bNovaLinha, float width, float xRight);
// Cut as pImprimeCentralizado does, then printed at x.
void pImprimeEm(std::string& text, bool bNovaLinha, float width, float x);
// pImprimeMemo whose every line is printed centred (pImprimeCentralizado) in the
// span from the line's x to xLimit; when the last line had to be cut, the rest
// follows on further centred lines.
void pImprimeMemoCentralizado(const std::string& text, float& xFirst, float xNext, float xLimit,
                              bool bUltimaNovaLinha, bool bLinhaEmBranco);
// pImprimeMemo that, when yLimit > 0, starts a new page before a line that would
// not fit above yLimit and goes on one line (the height of "M") below its top.
// Failures are reported ("mod_Impressao_KQ.pImprimirMemo_NewPage").
void pImprimirMemo_NewPage(const std::string& text, float& xFirst, float xNext, float xLimit,
                           bool bUltimaNovaLinha, bool bLinhaEmBranco, float yLimit);
// Wraps like pImprimeMemo, measuring with obj's TextWidth against `width`, and
// returns the lines instead of printing them. Failures are reported
// ("mod_Impressao_KQ.fImprimirMemoTela") and give no lines.
std::vector<std::string> fImprimirMemoTela(const print::DrawTarget& obj, const std::string& text, float width);
// Prints the words of the text one after the other from x, each trimmed, with
// `gap` added after every word that had a trailing blank; then a new line when
// asked.
void pImprimePalavras(const std::string& text, float x, float gap, bool bNovaLinha = false);
// Sets the font's name, size, bold and underline, each only when given.
void pDefineFonte(std::optional<std::string> name = {}, std::optional<float> size = {},
                  std::optional<bool> bold = {}, std::optional<bool> underline = {});
// Sets the line width and draws a box outline.
void pRetangulo(float X1, float Y1, float X2, float Y2, int16_t drawWidth);
// A captioned box: line width 6, a rounded box at (x, y, width, height), the
// caption in italic at (x + 90, y + 45) with new line. Failures are reported
// ("Rotinas_Danfe.sImprimeBox").
void sImprimeBox(float x, float y, float width, float height, const std::string& caption);
// The text before its last blank, trimmed ("" when it has none).
std::string fCortaUltimaPalavra(const std::string& text);
// Printed width of the text without its blanks, as a whole number.
int32_t fLarguraSemEspacos(const std::string& text);

}  // namespace receipt
