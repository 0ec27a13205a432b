// The text and memo helpers on the recording target: texts and positions in twips.
#include "receipt/impressao_texto.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/print/recording_target.h"
#include "platform/ui/ui.h"
#include "support/sistema.h"

namespace receipt {
namespace {

namespace fs = std::filesystem;
using print::RecordedCall;
using print::RecordingTarget;

// Each test gets its own temporary directory, named by the process id. Every path variable and
// gCaminhoSistema point to it, so the error log lands in dir_/LOGs and Log() can read it back. The
// program-wide printer is bound to a recording target 11906 x 16838 twips wide and high.
class TextoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quelt-texto-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    for (const char* v : {"QUELT_ROOT", "QUELT_WINDIR", "USERPROFILE", "HOME"}) setenv(v, dir_.c_str(), 1);
    support::gCaminhoSistema = dir_.string() + "/";
    // The printer is released before binding so that no font, cursor or target left by an earlier
    // test carries over.
    output::LiberarClassPrinter();
    Bind(t_);
  }
  void TearDown() override {
    output::LiberarClassPrinter();
    support::gCaminhoSistema.clear();
    fs::remove_all(dir_);
  }
  static void Bind(RecordingTarget& t, bool printer = true) { output::GlobalClassPrinter().Inicializar(t, printer); }
  output::ClassPrinter& cp() { return output::GlobalClassPrinter(); }
  float W(const std::string& s) { return cp().TextWidth(s); }
  float H() { return cp().TextHeight("M"); }
  std::vector<RecordedCall> Texts() { return t_.Texts(); }
  // When no error has been logged the file does not open, and the result is "".
  std::string Log() {
    std::ifstream f(dir_ / "LOGs" / "Log_Err.txt");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  fs::path dir_;
  RecordingTarget t_{11906, 16838};
};

// --- Cutting and centring -------------------------------------------------------------------

TEST_F(TextoTest, AjustaTextoEstimatesTheCharactersThatFit) {
  const std::string dez = "ABCDEFGHIJ";
  // Each case expects the first Len(text) x width / W(text) characters, rounded halves to even.
  // For example, 10 x (W / 2) / W = 5 characters.
  struct Case {
    std::string text;
    float width;
    std::string expected;
  } cases[] = {
      {dez, W(dez) * 2, dez},                 // narrower than the width: unchanged
      {dez, W(dez), dez},                     // exactly fitting
      {dez, W(dez) / 2, "ABCDE"},             // 10 x 1/2 = 5
      {"ABCDE", W("ABCDE") / 2, "AB"},        // 2.5: halves to even
      {"ABCDEFG", W("ABCDEFG") / 2, "ABCD"},  // 3.5: halves to even
      {"çãçãçã", W("çãçãçã") / 2, "çãç"},    // characters, not bytes
      {"", 1000, ""},
      {" ", 10, " "},   // a lone blank measures 0: nothing to scale, it stays
      {dez, 0, ""},
      {dez, -500, ""},  // a width that leaves no character
  };
  for (const auto& c : cases) EXPECT_EQ(fAjustaTexto(c.text, c.width), c.expected) << c.text << " " << c.width;

  // The estimate takes characters as equally wide: "iiiiWWWW" cut to half its
  // width keeps four characters though "iiiiW" would fit.
  EXPECT_EQ(fAjustaTexto("iiiiWWWW", W("iiiiWWWW") / 2), "iiii");
  RecordingTarget other;
  other.SetFontSize(20);
  // The measure comes from the target that is passed in, here at size 20, and not from the
  // program-wide printer.
  EXPECT_EQ(fAjustaTextoObjeto(other, dez, static_cast<float>(other.TextWidth(dez)) / 2), "ABCDE");
  // 10 x (W / 5) / W = 2, so "AB".
  EXPECT_EQ(fAjustaTextoObjeto(cp(), dez, W(dez) / 5), "AB");
}

TEST_F(TextoTest, ImprimeCentralizadoOnThePageOrInASpan) {
  std::string s = "Centro";
  // Width 0 and x 0: nothing is cut and the text is centred on the page, at x = 11906 / 2 - W / 2.
  pImprimeCentralizado(s, true, 0, 0);
  std::string corte = "ABCDEFGHIJ";
  const float w10 = W(corte);
  cp().SetCurrentY(1000);
  // The span is [2000, 2000 + w10 / 2], so its centre is 2000 + w10 / 4.
  pImprimeCentralizado(corte, false, w10 / 2, 2000);  // cut to the span, the caller sees the cut
  EXPECT_EQ(corte, "ABCDE");
  std::string branco = "   ";
  // Width 1 puts the centre at 500 + 0.5. The text is all blanks, so it is not cut.
  pImprimeCentralizado(branco, true, 1, 500);  // blank: not cut
  EXPECT_EQ(branco, "   ");

  auto t = Texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "Centro");
  EXPECT_FLOAT_EQ(t[0].x, 11906.0f / 2 - W("Centro") / 2);
  EXPECT_EQ(t[0].y, 0);
  EXPECT_EQ(t[1].text, "ABCDE");
  EXPECT_FLOAT_EQ(t[1].x, 2000 + w10 / 4 - W("ABCDE") / 2);
  EXPECT_EQ(t[1].y, 1000);
  EXPECT_EQ(t[2].y, 1000) << "no new line after the cut text";
  EXPECT_FLOAT_EQ(t[2].x, 500 + 0.5f - W("   ") / 2);
  // Only the first and the last calls ask for a new line. The cursor therefore ends one line below
  // 1000.
  EXPECT_FLOAT_EQ(cp().CurrentY(), 1000 + H());
}

TEST_F(TextoTest, ImprimeDireitaEmAndPulaLinhas) {
  std::string v = "1.234,56";
  // Width 0 means no cut, and the right end of the text is at 9000.
  pImprimeDireita(v, false, 0, 9000);
  std::string longo = "ABCDEFGHIJ";
  pImprimeEm(longo, true, W(longo) / 2, 300);
  EXPECT_EQ(longo, "ABCDE");
  const float y = cp().CurrentY();
  // Three empty lines, each with a new line, move the cursor down by 3 x H and bring X back to 0.
  pPulaLinhas(3);
  EXPECT_FLOAT_EQ(cp().CurrentY(), y + 3 * H());
  EXPECT_EQ(cp().CurrentX(), 0);

  auto t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_FLOAT_EQ(t[0].x + t[0].width, 9000);
  EXPECT_EQ(t[1].text, "ABCDE");
  EXPECT_EQ(t[1].x, 300);
}

// --- The tokenizer ---------------------------------------------------------------------------

TEST_F(TextoTest, BuscaPalavraKeepsEachWordsDelimiter) {
  // Each word keeps the single blank, CR LF or LF that ends it. A run of blanks gives one word per
  // blank, and the last word has no delimiter.
  struct Case {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"a b\r\nc", {"a ", "b\r\n", "c"}},
      {"  x", {" ", " ", "x"}},
      {"fim ", {"fim "}},
      {"a\nb c", {"a\n", "b ", "c"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    sTextoRestante = c.text;
    std::vector<std::string> got;
    // The first empty word stops the loop, just as it ends a memo.
    for (std::string w = fBuscaPalavra(); !w.empty(); w = fBuscaPalavra()) got.push_back(w);
    EXPECT_EQ(got, c.words) << c.text;
    EXPECT_EQ(sTextoRestante, "");
  }
}

// --- Memo printing ----------------------------------------------------------------------------

TEST_F(TextoTest, MemoWrapsBeforeTheWordThatReachesTheLimit) {
  const std::string texto = "Forma de Pagamento: Dinheiro";
  struct Case {
    const char* what;
    std::string text;
    float limit;
    std::vector<std::string> lines;
  } cases[] = {
      {"wide enough: one line", texto, 45 + W(texto) + 1, {texto}},
      {"three words fit", texto, 45 + W(texto) - 1, {"Forma de Pagamento: ", "Dinheiro"}},
      {"reaching the limit exactly is full", "aa bb", 45 + W("aa bb"), {"aa ", "bb"}},
      {"just below it is not", "aa bb", 45 + W("aa bb") + 0.01f, {"aa bb"}},
  };
  for (const auto& c : cases) {
    // The recorded calls and the cursor are reset for each case.
    t_.Clear();
    cp().SetCurrentX(45);
    cp().SetCurrentY(100);
    float xFirst = 45;
    pImprimeMemo(c.text, xFirst, 0, c.limit, true, false);
    // xFirst is passed by reference and is replaced by xNext.
    EXPECT_EQ(xFirst, 0) << "the caller's first x becomes the next lines' x";
    auto t = Texts();
    ASSERT_EQ(t.size(), c.lines.size()) << c.what;
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i].text, c.lines[i]) << c.what;
      EXPECT_EQ(t[i].x, i == 0 ? 45 : 0) << c.what;
      EXPECT_FLOAT_EQ(t[i].y, 100 + i * H()) << c.what;
    }
    EXPECT_FLOAT_EQ(cp().CurrentY(), 100 + t.size() * H()) << "last line with new line";
  }
}

TEST_F(TextoTest, MemoLineBreaksWideWordsAndTheLastLine) {
  // A CR LF with no blank around it ends the line; a blank line stays.
  float x = 45;
  // The CR LF pairs are not printed. "ghi" is at 3 x H because the empty line between the two
  // breaks takes the line at 2 x H.
  pImprimeMemo("abc\r\ndef\r\n\r\nghi", x, 45, 11000, true, false);
  auto t = Texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].text, "abc");
  EXPECT_EQ(t[1].text, "def");
  EXPECT_EQ(t[2].text, "ghi");
  EXPECT_FLOAT_EQ(t[2].y, 3 * H());
  // A lone line feed ends the line too, and no character is lost with it.
  t_.Clear();
  x = 0;
  // Here bUltimaNovaLinha is false.
  pImprimeMemo("um\ndois", x, 0, 11000, false, false);
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts()[0].text, "um");

  // A first word wider than the whole span: an empty line first, then the
  // word alone on its line, beyond the limit.
  t_.Clear();
  cp().SetCurrentX(0);
  cp().SetCurrentY(0);
  x = 100;
  // From x 100 the first word already passes 500. The first line stays empty, and the word goes
  // alone onto the next line at xNext 200 and y H, even though it passes 500.
  pImprimeMemo("Paralelepipedo curto", x, 200, 500, false, false);
  t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "Paralelepipedo ");
  EXPECT_EQ(t[0].x, 200);
  EXPECT_FLOAT_EQ(t[0].y, H());
  EXPECT_GT(t[0].x + t[0].width, 500);
  EXPECT_EQ(t[1].text, "curto");
  EXPECT_FLOAT_EQ(t[1].y, 2 * H());

  // Last line without new line: the next text continues on it.
  const float fim = t[1].x + t[1].width;
  // Printing without a new line continues right after "curto", on its line.
  cp().Imprimir("!", false);
  EXPECT_FLOAT_EQ(Texts().back().x, fim);
  EXPECT_FLOAT_EQ(Texts().back().y, 2 * H());
}

TEST_F(TextoTest, MemoTestsTheWidthWhereTheCursorStands) {
  // The first line is tried from the caller's cursor (3000), not from xFirst (0).
  const std::string texto = "aaa bbb";
  cp().SetCurrentX(3000);
  float x = 0;
  // From the cursor at 3000, the whole text would end at 3000 + W, one twip past the limit, so
  // "bbb" wraps. From xFirst 0 it would have fit.
  pImprimeMemo(texto, x, 0, 2999 + W(texto), true, false);
  auto t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "aaa ");
  EXPECT_EQ(t[0].x, 0);
}

TEST_F(TextoTest, MemoWithEmptyLines) {
  float x = 45;
  pImprimeMemo("um dois tres", x, 90, 45 + W("um dois ") + 1, true, true);
  auto t = Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "um dois ");
  EXPECT_EQ(t[1].text, "tres");
  EXPECT_EQ(t[1].x, 90);
  EXPECT_FLOAT_EQ(t[1].y, 2 * H());
}

// --- Variants ------------------------------------------------------------------------------------

TEST_F(TextoTest, MemoCentralizadoCentresEveryLineAndLosesNothing) {
  float x = 1000;
  // The limit leaves room for "aa bb " plus one twip. "cc" goes to the next line, and the long
  // word must be cut.
  const float limit = 1000 + W("aa bb ") + 1;
  pImprimeMemoCentralizado("aa bb cc Paralelepipedo", x, 1000, limit, true, false);
  auto t = Texts();
  std::string all;
  for (const auto& c : t) {
    all += c.text;
    // Every line is centred in the span [1000, limit].
    EXPECT_FLOAT_EQ(c.x, 1000 + (limit - 1000) / 2 - W(c.text) / 2) << c.text;
  }
  // Joining the printed lines gives back the whole text, so the cut long word loses no character.
  EXPECT_EQ(all, "aa bb cc Paralelepipedo");
  EXPECT_EQ(t[0].text, "aa bb ");
  EXPECT_GE(t.size(), 3u) << "the long word is cut and goes on on further lines";
  for (size_t i = 1; i < t.size(); ++i) EXPECT_FLOAT_EQ(t[i].y, t[i - 1].y + H());
}

TEST_F(TextoTest, MemoNewPageStartsAPageBeforeALineThatDoesNotFit) {
  cp().SetCurrentY(1000);
  float x = 0;
  const float h = H();
  // yLimit is 1000 + 2.5h. "um" and "dois" fit at 1000 and 1000 + h. "tres" would end at 1000 +
  // 3h, past the limit, so a page starts before it.
  pImprimirMemo_NewPage("um\r\ndois\r\ntres", x, 0, 11000, true, false, 1000 + 2.5f * h);
  // Exactly one page break appears, and it is page 2.
  EXPECT_EQ(t_.Dump().find("NewPage 2"), t_.Dump().rfind("NewPage"));
  auto calls = t_.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].text, "um");
  EXPECT_EQ(calls[1].text, "dois");
  EXPECT_EQ(calls[2].op, RecordedCall::Op::kNewPage);
  EXPECT_EQ(calls[3].text, "tres");
  // On the new page the line goes one "M" height below the top.
  EXPECT_FLOAT_EQ(calls[3].y, h);

  // A target without pages: the failure is reported, the receipt goes on.
  ui::ScopedScriptedUI ui;
  RecordingTarget tela(12000, 16500, /*paged=*/false);
  // A target without pages cannot start a new page. With yLimit 1 the break is tried, and the
  // error has to come back as a message box and a log entry.
  Bind(tela, false);
  x = 0;
  pImprimirMemo_NewPage("um\r\ndois", x, 0, 11000, true, false, 1);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_THAT(ui->boxes[0].prompt, ::testing::StartsWith("Ocorreu o erro 438 - "));
  EXPECT_THAT(ui->boxes[0].prompt, ::testing::EndsWith("!\r\n(mod_Impressao_KQ.pImprimirMemo_NewPage)"));
  EXPECT_THAT(Log(), ::testing::HasSubstr(":mod_Impressao_KQ.pImprimirMemo_NewPage)"));
}

TEST_F(TextoTest, MemoTelaReturnsTheLines) {
  RecordingTarget tela;
  const std::string texto = "Art. 5º §2 texto\r\nlinha";
  // The width is that of "Art. 5º §2 " plus 1, so "texto" wraps, and the CR LF ends its line
  // before "linha".
  auto linhas = fImprimirMemoTela(tela, texto, static_cast<float>(tela.TextWidth("Art. 5º §2 ")) + 1);
  EXPECT_THAT(linhas, ::testing::ElementsAre("Art. 5º §2 ", "texto", "linha"));
  EXPECT_TRUE(tela.Calls().empty()) << "nothing is drawn";
  EXPECT_TRUE(Texts().empty());
}

TEST_F(TextoTest, PalavrasFonteRetanguloAndBox) {
  // 50 is added after each word that had a trailing blank. The two blanks between "dois" and
  // "tres" give an extra empty word, so "tres" gets two gaps, 100.
  pImprimePalavras("um dois  tres", 100, 50, true);
  auto t = Texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].x, 100);
  EXPECT_FLOAT_EQ(t[1].x, 100 + W("um") + 50);
  EXPECT_EQ(t[2].text, "tres");
  EXPECT_FLOAT_EQ(t[2].x, t[1].x + W("dois") + 100);  // the empty word between the blanks adds a gap
  EXPECT_FLOAT_EQ(cp().CurrentY(), H());

  // The size is not given, so it keeps 10; underline is not given, so it stays false.
  pDefineFonte("Courier New", std::nullopt, true);
  EXPECT_EQ(cp().FontName(), "Courier New");
  EXPECT_EQ(cp().FontSize(), 10);
  EXPECT_TRUE(cp().FontBold());
  EXPECT_FALSE(cp().FontUnderline());
  pDefineFonte(std::nullopt, 8, false, true);
  EXPECT_EQ(cp().FontName(), "Courier New");
  EXPECT_EQ(cp().FontSize(), 8);
  EXPECT_FALSE(cp().FontBold());
  EXPECT_TRUE(cp().FontUnderline());

  t_.Clear();
  pRetangulo(0, 0, 500, 300, 2);
  EXPECT_EQ(t_.Dump(), "Box (0,0)-(500,300) color=&H0& width=2 style=0\n");

  t_.Clear();
  // Nine calls are expected. The first is the top edge, drawn from x + 90 to x + width - 90 (1090
  // to 3910). The caption comes last, at (x + 90, y + 45).
  sImprimeBox(1000, 2000, 3000, 600, "Destinatário");
  auto calls = t_.Calls();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(RecordingTarget::Format(calls[0]), "Line (1090,2000)-(3910,2000) color=&H0& width=6 style=0");
  EXPECT_EQ(calls[8].text, "Destinatário");
  EXPECT_EQ(calls[8].x, 1090);
  EXPECT_EQ(calls[8].y, 2045);
  EXPECT_TRUE(calls[8].font.Italic);
  EXPECT_FALSE(cp().FontItalic()) << "the caller's font comes back";

  ui::ScopedScriptedUI ui;
  // A fresh, unbound printer makes drawing fail. The failure is reported as error 91 with the
  // routine's name.
  output::NovaClassPrinter();  // unbound: the box cannot be drawn
  sImprimeBox(0, 0, 100, 100, "x");
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_THAT(ui->boxes[0].prompt, ::testing::StartsWith("Ocorreu o erro 91 - "));
  EXPECT_THAT(ui->boxes[0].prompt, ::testing::EndsWith("(Rotinas_Danfe.sImprimeBox)"));
}

TEST_F(TextoTest, CortaUltimaPalavraAndLarguraSemEspacos) {
  EXPECT_EQ(fCortaUltimaPalavra("Rua das Flores"), "Rua das");
  // The text is trimmed first, then cut at its last blank and trimmed again.
  EXPECT_EQ(fCortaUltimaPalavra("  Rua das  Flores"), "Rua das");
  EXPECT_EQ(fCortaUltimaPalavra("Rua "), "Rua");
  EXPECT_EQ(fCortaUltimaPalavra("Rua"), "");
  EXPECT_EQ(fCortaUltimaPalavra(""), "");

  // The width of the text without its blanks is rounded to the nearest whole number.
  EXPECT_EQ(fLarguraSemEspacos("a b c"), static_cast<int32_t>(std::nearbyint(W("abc"))));
  EXPECT_EQ(fLarguraSemEspacos("   "), 0);
}

}  // namespace
}  // namespace receipt
