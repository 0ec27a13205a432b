// The facade on the recording target (layout in twips), on a real picture box
// (its pixels), and on a recording PDF proxy (the PDF target's conventions).
#include "output/class_printer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/print/picture_box.h"
#include "platform/print/recording_target.h"
#include "vb/error.h"

namespace output {
namespace {

using print::RecordingTarget;

// Runs f and returns the vb::Error number it raised (0 for none).
template <class F>
long ErrorOf(F&& f) {
  // Only vb::Error is caught; any other exception leaves ErrorOf and fails the test that called
  // it.
  try {
    f();
  } catch (const vb::Error& e) {
    return e.Number();
  }
  return 0;
}

class FacadeTest : public ::testing::Test {
 protected:
  // The two recording targets differ in size and in the paged flag; the tests that expect 438 from
  // NewPage, EndDoc, KillDoc and Orientation use picture_, which is built unpaged.
  RecordingTarget printer_{11906, 16838, /*paged=*/true};
  RecordingTarget picture_{12000, 16500, /*paged=*/false};
  // One facade per test, rebound with Inicializar as a test needs; nothing carries over between
  // tests because the fixture is rebuilt each time.
  ClassPrinter cp_;
};

TEST_F(FacadeTest, BindingStateAndScaleMode) {
  EXPECT_FALSE(cp_.Inicializado());
  // Before any binding the scale mode reads 0, and after binding it reads 1.
  EXPECT_EQ(cp_.ScaleMode(), 0);
  cp_.Inicializar(printer_, /*bComoImpressora=*/true);
  EXPECT_TRUE(cp_.Inicializado());
  EXPECT_TRUE(cp_.IsPrinter());
  EXPECT_FALSE(cp_.IsPdfPrinter());
  EXPECT_EQ(cp_.ScaleMode(), 1);
  EXPECT_EQ(cp_.Destino(), &printer_);

  // A target of any other kind is not the printer.
  cp_.Inicializar(picture_);
  EXPECT_TRUE(cp_.Inicializado());
  EXPECT_FALSE(cp_.IsPrinter());
  EXPECT_EQ(cp_.Destino(), &picture_);

  // The field keeps what was written even when the target refuses it.
  EXPECT_EQ(ErrorOf([&] { cp_.SetScaleMode(0); }), 380);
  EXPECT_EQ(cp_.ScaleMode(), 0);
  cp_.Inicializar(picture_);
  EXPECT_EQ(cp_.ScaleMode(), 1);
}

TEST_F(FacadeTest, TextPositionsFollowThePrintRules) {
  cp_.Inicializar(printer_, true);
  cp_.SetFontName("Arial");
  cp_.SetFontSize(10);
  const float wAbc = cp_.TextWidth("Abc");
  const float h = cp_.TextHeight("Abc");
  ASSERT_GT(wAbc, 0);
  ASSERT_GT(h, 0);

  cp_.SetCurrentX(1000);
  cp_.SetCurrentY(500);
  // Without a new line the cursor ends at 1000 + wAbc and keeps y 500.
  cp_.Imprimir("Abc", false);  // stays on the line, just after the text
  EXPECT_FLOAT_EQ(cp_.CurrentX(), 1000 + wAbc);
  EXPECT_FLOAT_EQ(cp_.CurrentY(), 500);
  // With a new line x returns to 0 and y grows by one text height: 500 + h.
  cp_.Imprimir("Abc", true);  // then to x 0 of the next line
  EXPECT_FLOAT_EQ(cp_.CurrentX(), 0);
  EXPECT_FLOAT_EQ(cp_.CurrentY(), 500 + h);
  cp_.Imprimir();  // no text, new line: only moves down
  EXPECT_FLOAT_EQ(cp_.CurrentY(), 500 + 2 * h);

  // Only the two calls with text are recorded; the bare Imprimir() adds no entry.
  auto texts = printer_.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "Abc");
  EXPECT_DOUBLE_EQ(texts[0].x, 1000);
  EXPECT_DOUBLE_EQ(texts[0].y, 500);
  // The second text starts where the first left the cursor: 1000 plus the width the target
  // recorded for "Abc".
  EXPECT_DOUBLE_EQ(texts[1].x, 1000 + texts[0].width);
  EXPECT_EQ(texts[1].font.Name, "Arial");
}

TEST_F(FacadeTest, OneBlankMeasuresNothingTwoBlanksMeasureNormally) {
  // The same rules are checked on both the printer and the plain target.
  for (RecordingTarget* t : {&printer_, &picture_}) {
    cp_.Inicializar(*t);
    // A single blank measures 0 through the facade, while two blanks give exactly what the target
    // itself measures.
    EXPECT_EQ(cp_.TextWidth(" "), 0.0f);
    EXPECT_GT(cp_.TextWidth("  "), 0.0f);
    EXPECT_FLOAT_EQ(cp_.TextWidth("  "), static_cast<float>(t->TextWidth("  ")));
    EXPECT_EQ(cp_.TextWidth(""), 0.0f);
    // The blank itself still moves the cursor when printed.
    cp_.SetCurrentX(0);
    cp_.Imprimir(" ", false);
    EXPECT_GT(cp_.CurrentX(), 0);
  }
}

// Errors are split by operation: Imprimir never raises, while drawing, paging and reading the
// cursor raise 91 (object not set) when no target is bound.
TEST_F(FacadeTest, ImprimirSkipsFailuresOtherOperationsRaise) {
  // Unbound: text output is skipped, drawing reports the missing target.
  EXPECT_NO_THROW(cp_.Imprimir("x", true));
  EXPECT_EQ(ErrorOf([&] { cp_.Linha(0, 0, 1, 1); }), 91);
  EXPECT_EQ(ErrorOf([&] { cp_.NewPage(); }), 91);
  EXPECT_EQ(ErrorOf([&] { (void)cp_.CurrentX(); }), 91);

  // The picture box has no page or document: 438 reaches the caller.
  cp_.Inicializar(picture_);
  EXPECT_EQ(ErrorOf([&] { cp_.NewPage(); }), 438);
  EXPECT_EQ(ErrorOf([&] { cp_.EndDoc(); }), 438);
  EXPECT_EQ(ErrorOf([&] { cp_.KillDoc(); }), 438);
  EXPECT_EQ(ErrorOf([&] { (void)cp_.Orientation(); }), 438);
  EXPECT_EQ(ErrorOf([&] { cp_.SetOrientation(2); }), 438);
  // Invalid values from the target reach the caller too.
  EXPECT_EQ(ErrorOf([&] { cp_.SetDrawWidth(0); }), 380);
  EXPECT_EQ(ErrorOf([&] { cp_.SetFontSize(0); }), 380);
  // Setting transparency to false is accepted on this target, and the value reads back as false.
  EXPECT_NO_THROW(cp_.SetFontTransparent(false));
  EXPECT_FALSE(cp_.FontTransparent());

  cp_.Inicializar(printer_, true);
  cp_.NewPage();
  std::string pasta = "x", nome = "y";
  // On the printer the folder and name are passed by reference but left unchanged; only the PDF
  // target fills them in.
  cp_.EndDoc(pasta, nome, true);
  cp_.KillDoc();
  // The recording target numbers pages, so the first NewPage shows as page 2.
  EXPECT_EQ(printer_.Dump(), "NewPage 2\nEndDoc\nKillDoc\n");
  EXPECT_EQ(pasta, "x");  // not used on a printer
  EXPECT_EQ(nome, "y");
}

TEST_F(FacadeTest, LinesBoxesAndFills) {
  cp_.Inicializar(printer_, true);
  cp_.SetDrawWidth(3);
  cp_.SetForeColor(print::vbBlue);
  // The line is recorded with the fore colour (vbBlue, shown in VB's &HBBGGRR& form as &HFF0000&)
  // and draw width 3, not with vbRed.
  cp_.Linha(10, 20, 300, 20, print::vbRed);  // the colour argument is not used
  cp_.Retangulo(0, 0, 1000, 500);
  // Fundo records a filled box in the colour it is given, still with the current draw width.
  cp_.Fundo(100, 100, 200, 150, 0xC0C0C0);
  EXPECT_EQ(printer_.Dump(),
            "Line (10,20)-(300,20) color=&HFF0000& width=3 style=0\n"
            "Box (0,0)-(1000,500) color=&HFF0000& width=3 style=0\n"
            "BoxFilled (100,100)-(200,150) color=&HC0C0C0& width=3 style=0\n");
  EXPECT_EQ(cp_.DrawWidth(), 3);
  EXPECT_EQ(cp_.ForeColor(), print::vbBlue);
}

// Arredondado takes x, y, width and height: (100,200) with 900x500 spans to (1000,700). Each side
// is shortened by the radius at both ends, and a quarter arc is centred radius units in from each
// corner. With radius 90 the top runs 190..910; with 60 it runs 160..940.
TEST_F(FacadeTest, RoundedBoxRadiusIs90OnThePrinterAnd60Elsewhere) {
  struct Case {
    bool printer;
    const char* dump;
  } cases[] = {
      {true,
       "Line (190,200)-(910,200) color=&H0& width=1 style=0\n"
       "Line (100,290)-(100,610) color=&H0& width=1 style=0\n"
       "Line (190,700)-(910,700) color=&H0& width=1 style=0\n"
       "Line (1000,290)-(1000,610) color=&H0& width=1 style=0\n"
       "Circle (190,290) r=90x90 arc=1.5708..3.1416 color=&H0& width=1\n"
       "Circle (910,290) r=90x90 arc=0.0000..1.5708 color=&H0& width=1\n"
       "Circle (190,610) r=90x90 arc=3.1416..4.7124 color=&H0& width=1\n"
       "Circle (910,610) r=90x90 arc=4.7124..0.0000 color=&H0& width=1\n"},
      {false,
       "Line (160,200)-(940,200) color=&H0& width=1 style=0\n"
       "Line (100,260)-(100,640) color=&H0& width=1 style=0\n"
       "Line (160,700)-(940,700) color=&H0& width=1 style=0\n"
       "Line (1000,260)-(1000,640) color=&H0& width=1 style=0\n"
       "Circle (160,260) r=60x60 arc=1.5708..3.1416 color=&H0& width=1\n"
       "Circle (940,260) r=60x60 arc=0.0000..1.5708 color=&H0& width=1\n"
       "Circle (160,640) r=60x60 arc=3.1416..4.7124 color=&H0& width=1\n"
       "Circle (940,640) r=60x60 arc=4.7124..0.0000 color=&H0& width=1\n"},
  };
  for (const auto& c : cases) {
    // A fresh target for each case, so the dump holds only that case's eight entries.
    RecordingTarget t;
    cp_.Inicializar(t, c.printer);
    cp_.Arredondado(100, 200, 900, 500);
    EXPECT_EQ(t.Dump(), c.dump) << (c.printer ? "printer" : "other");
  }
}

TEST_F(FacadeTest, PaintPictureUsesTheSourceRectangleOnlyWhenItHasASize) {
  // At 15 twips per pixel, 600x450 twips gives 40x30 pixels.
  print::PictureBox box(600, 450);  // 40 x 30 pixels
  print::Picture pic = box.Image();
  cp_.Inicializar(printer_, true);
  // The full source rectangle (15,30) 300x150 is passed through unchanged.
  cp_.PaintPicture(pic, 30, 40, 1200, 900, 15, 30, 300, 150, 0xCC0020);
  // A zero source width drops the source size: the source keeps its origin (15,30) and takes the
  // rest of the picture, 600-15 = 585 by 450-30 = 420.
  cp_.PaintPicture(pic, 30, 40, 1200, 900, 15, 30, 0, 150);  // a zero width: seven arguments
  // With no sizes given, destination and source both use the picture's own 600x450 twips, with the
  // source from (0,0).
  cp_.PaintPicture(pic, 30, 40);                             // the picture's own size
  EXPECT_EQ(printer_.Dump(),
            "PaintPicture 40x30px (30,40) 1200x900 from (15,30) 300x150\n"
            "PaintPicture 40x30px (30,40) 1200x900 from (15,30) 585x420\n"
            "PaintPicture 40x30px (30,40) 600x450 from (0,0) 600x450\n");
  // A picture with no image raises 481.
  EXPECT_EQ(ErrorOf([&] { cp_.PaintPicture(print::Picture(), 0, 0); }), 481);
}

TEST_F(FacadeTest, OrientationRules) {
  cp_.Inicializar(printer_, true);
  int16_t v = 0;
  // Values of 0 or less are replaced by 1, and the replacement is written back into the caller's
  // variable.
  cp_.SetOrientation(v);  // 0 or less writes 1, and the caller sees 1
  EXPECT_EQ(v, 1);
  int16_t neg = -3;
  cp_.SetOrientation(neg);
  EXPECT_EQ(neg, 1);
  EXPECT_EQ(printer_.Dump(), "") << "1 is already the printer's orientation: nothing written";
  // Only the first 2 reaches the target; the repeat matches the current orientation and is not
  // written, so the dump has one entry.
  cp_.SetOrientation(2);
  cp_.SetOrientation(2);
  EXPECT_EQ(printer_.Dump(), "Orientation 2\n");
  EXPECT_EQ(cp_.Orientation(), 2);

  // On the printer a failure is ignored: here a target without orientation.
  cp_.Inicializar(picture_, /*bComoImpressora=*/true);
  EXPECT_NO_THROW(cp_.SetOrientation(2));
}

TEST_F(FacadeTest, SizesHandleAndName) {
  // Width and Height round half to even: 1000.5 becomes 1000 and 2001.5 becomes 2002.
  RecordingTarget t(1000.5, 2001.5);
  cp_.Inicializar(t);
  EXPECT_EQ(cp_.Width(), 1000);   // halves to even
  EXPECT_EQ(cp_.Height(), 2002);
  cp_.SetWidth(5000);
  EXPECT_FLOAT_EQ(cp_.ScaleWidth(), 5000);
  // The facade returns the target's device handle cast to 32 bits.
  EXPECT_EQ(cp_.hdc(), static_cast<int32_t>(t.hDC()));
  EXPECT_NE(cp_.hdc(), 0);

  // A picture keeps the stored name; a stand-in with no device name too.
  EXPECT_EQ(cp_.Nome(), "");
  cp_.SetNome("Tela1");
  EXPECT_EQ(cp_.Nome(), "Tela1");
  cp_.Inicializar(printer_, true);
  // Rebinding does not clear the name that was set.
  EXPECT_EQ(cp_.Nome(), "Tela1");

  EXPECT_NE(cp_.Fonts(0), "");
  // Font indexes outside the list, negative or far too large, give an empty string instead of an
  // error.
  EXPECT_EQ(cp_.Fonts(-1), "");
  EXPECT_EQ(cp_.Fonts(1 << 30), "");
}

TEST_F(FacadeTest, SetFontAndGetFont) {
  cp_.Inicializar(picture_);
  print::StdFont f;
  f.Name = "Times New Roman";
  // 10.123456 rounded to four decimals is 10.1235.
  f.Size = 10.123456;  // the size goes through the currency type: four decimals
  f.Bold = true;
  f.Italic = true;
  f.Underline = true;
  f.Strikethrough = true;
  cp_.SetFont(f);
  EXPECT_EQ(cp_.FontName(), "Times New Roman");
  EXPECT_FLOAT_EQ(cp_.FontSize(), 10.1235f);
  EXPECT_TRUE(cp_.FontBold() && cp_.FontItalic() && cp_.FontUnderline() && cp_.FontStrikethru());

  print::StdFont g = cp_.GetFont();
  EXPECT_EQ(g.Name, "Times New Roman");
  EXPECT_FLOAT_EQ(static_cast<float>(g.Size), 10.1235f);
  EXPECT_TRUE(g.Bold && g.Italic && g.Underline && g.Strikethrough);

  f = print::StdFont();
  f.Size = 8.25;
  cp_.SetFont(f);
  // 8.25 fits in four decimals, so GetFont returns a font equal in every field to the one given.
  EXPECT_EQ(cp_.GetFont(), f);
  cp_.Imprimir("x");
  // Printed text carries the font in effect at the time of printing.
  EXPECT_EQ(picture_.Texts().back().font, f);
}

TEST(GlobalClassPrinterTest, OneInstanceReplacedByAFreshOne) {
  // Releasing first clears any instance left by another test, so the checks start from a known
  // state.
  LiberarClassPrinter();
  ClassPrinter& a = GlobalClassPrinter();
  // Repeated calls return the same instance until it is replaced.
  EXPECT_EQ(&a, &GlobalClassPrinter());
  RecordingTarget t;
  a.Inicializar(t);
  // NovaClassPrinter installs an unbound instance, and GlobalClassPrinter then returns that one.
  ClassPrinter& b = NovaClassPrinter();
  EXPECT_FALSE(b.Inicializado());
  EXPECT_EQ(&b, &GlobalClassPrinter());
  LiberarClassPrinter();
}

// --- The picture box: what is drawn shows in its pixels ---------------------------------

TEST(FacadePictureBoxTest, DrawingShowsInThePixels) {
  // 3000x1500 twips at 15 twips per pixel gives 200x100 pixels.
  print::PictureBox box(3000, 1500);  // 200 x 100 pixels
  box.SetAutoRedraw(true);
  ClassPrinter cp;
  cp.Inicializar(box);
  EXPECT_FALSE(cp.IsPrinter());
  constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

  cp.Linha(0, 150, 3000, 150);                 // pixel row 10
  // Fundo takes two corners: 1500/15 = 100 to 1800/15 = 120 across, 750/15 = 50 to 900/15 = 60
  // down.
  cp.Fundo(1500, 750, 1800, 900, print::vbRed);  // pixels 100..120 x 50..60
  // Arredondado takes a width and height: x 10 to 10+80 = 90, y 20 to 20+60 = 80 pixels. The
  // non-printer radius of 60 twips is 4 pixels.
  cp.Arredondado(150, 300, 1200, 900);         // pixels 10..90 x 20..80, radius 4 pixels
  // 2250/15 = 150 and 1050/15 = 70 are the pixel cell x0, y0 used below.
  cp.SetCurrentX(2250);
  cp.SetCurrentY(1050);
  cp.SetFontSize(12);
  cp.Imprimir("WWW", false);

  // The mask removes the top byte, leaving only the colour.
  auto rgb = [&](int x, int y) { return box.PixelAt(x, y) & 0xFFFFFF; };
  EXPECT_EQ(rgb(50, 10), kBlack);
  EXPECT_EQ(rgb(50, 12), kWhite);
  // vbRed is stored with red in the low byte, but the pixel holds red in the high byte, hence
  // 0xFF0000.
  EXPECT_EQ(rgb(110, 55), 0xFF0000u);  // 0x00RRGGBB as Cairo holds it
  EXPECT_EQ(rgb(50, 20), kBlack);      // top edge of the rounded box
  EXPECT_EQ(rgb(10, 50), kBlack);      // its left edge
  EXPECT_EQ(rgb(10, 20), kWhite);      // the corner is rounded off
  EXPECT_EQ(rgb(50, 50), kWhite);      // inside stays empty

  // The text: some dark pixels inside its cell, none left of it.
  const int x0 = 150, y0 = 70, w = static_cast<int>(cp.TextWidth("WWW") / 15),
            h = static_cast<int>(cp.TextHeight("WWW") / 15);
  int dark = 0;
  for (int y = y0; y < y0 + h && y < 100; ++y)
    for (int x = x0; x < x0 + w && x < 200; ++x) dark += (rgb(x, y) & 0xFF) < 0x80;
  EXPECT_GT(dark, 20);
  // Three pixels left of the text column stay white, so the text starts no earlier than CurrentX.
  for (int y = y0; y < y0 + h && y < 100; ++y) EXPECT_EQ(rgb(x0 - 3, y), kWhite) << y;

  // Cls clears every pixel to the background and sets the cursor back to x 0.
  cp.Cls();
  EXPECT_EQ(rgb(50, 10), kWhite);
  EXPECT_EQ(cp.CurrentX(), 0);
}

// --- The PDF target: a recording proxy ----------------------------------------------------

class FakePdf : public DestinoPDF {
 public:
  // Each override that the tests inspect appends one readable entry here, in call order.
  std::vector<std::string> log;
  float x = 0, y = 0;
  int16_t drawWidth = 1;
  print::Color fill = 0x123456;
  bool ok = true;
  std::string fontName = "?";
  float fontSize = 0;

  // %g prints whole values without decimals, so 985.0 is logged as "985".
  static std::string N(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  // ok drives what SuportaPDF sees from a proxy made by the factory.
  bool Inicializado() const override { return ok; }
  void DrawText(std::string_view t, bool nl) override {
    log.push_back("DrawText " + std::string(t) + (nl ? " nl" : ""));
  }
  void DrawLine(float x1, float y1, float x2, float y2) override {
    log.push_back("DrawLine " + N(x1) + "," + N(y1) + "," + N(x2) + "," + N(y2));
  }
  void FillRectangle(float a, float b, float w, float h, print::Color c) override {
    log.push_back("FillRectangle " + N(a) + "," + N(b) + "," + N(w) + "," + N(h) + " " + std::to_string(c));
  }
  void DrawRoundedRectangle(float a, float b, float w, float h) override {
    log.push_back("DrawRoundedRectangle " + N(a) + "," + N(b) + "," + N(w) + "," + N(h));
  }
  void DrawImage(const print::Picture&, float a, float b, std::optional<float> w, std::optional<float> h) override {
    log.push_back("DrawImage " + N(a) + "," + N(b) + (w ? "," + N(*w) + "," + N(*h) : ""));
  }
  // 100 per byte: "t" measures 100 and two blanks measure 200.
  float TextWidth(std::string_view t) override { return 100.0f * t.size(); }
  float TextHeight(std::string_view) override { return 230; }
  // Half-unit page sizes test the rounding of Width and Height: 11905.5 rounds to 11906 and
  // 16837.5 to 16838.
  float ScaleWidth() override { return 11905.5f; }
  float ScaleHeight() override { return 16837.5f; }
  void NewPage() override { log.push_back("NewPage"); }
  void Clear() override { log.push_back("Clear"); }
  void EndDoc() override { log.push_back("EndDoc"); }
  void KillDoc() override { log.push_back("KillDoc"); }
  void Salvar(const std::string& f) override { log.push_back("Salvar " + f); }
  float CurrentX() override { return x; }
  void SetCurrentX(float v) override { x = v; }
  float CurrentY() override { return y; }
  void SetCurrentY(float v) override { y = v; }
  int16_t DrawWidth() override { return drawWidth; }
  void SetDrawWidth(int16_t w) override { drawWidth = w; }
  int16_t DrawStyle() override { return 0; }
  void SetDrawStyle(int16_t) override {}
  print::Color FillColor() override { return fill; }
  void SetFillColor(print::Color c) override { fill = c; }
  print::Color ForeColor() override { return 0; }
  void SetForeColor(print::Color) override {}
  std::string FontName() override { return fontName; }
  void SetFontName(const std::string& n) override { fontName = n; }
  float FontSize() override { return fontSize; }
  void SetFontSize(float s) override { fontSize = s; }
  bool FontBold() override { return false; }
  void SetFontBold(bool) override {}
  bool FontItalic() override { return false; }
  void SetFontItalic(bool) override {}
  bool FontUnderline() override { return false; }
  void SetFontUnderline(bool) override {}
  bool FontStrikethru() override { return false; }
  void SetFontStrikethru(bool) override {}
  int16_t Orientation() override { return 1; }
  void SetOrientation(int16_t o) override { log.push_back("Orientation " + std::to_string(o)); }
};

class FacadePdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pdf_ = std::make_shared<FakePdf>();
    // Binding a shared proxy selects the PDF target, with no plain Destino behind it.
    cp_.Inicializar(pdf_);
  }
  // Clearing the services keeps a factory installed by one test from reaching the next.
  void TearDown() override { DefinirServicosPDF({}); }
  std::shared_ptr<FakePdf> pdf_;
  ClassPrinter cp_;
};

TEST_F(FacadePdfTest, ConventionsOfThePdfTarget) {
  EXPECT_TRUE(cp_.IsPdfPrinter());
  EXPECT_TRUE(cp_.IsPrinter());
  EXPECT_EQ(cp_.Destino(), nullptr);
  EXPECT_EQ(cp_.Nome(), "ClassDllPDF");

  // Writes add one and reads subtract one: 4 is stored as 5 and read back as 4.
  cp_.SetDrawWidth(4);
  EXPECT_EQ(pdf_->drawWidth, 5);
  EXPECT_EQ(cp_.DrawWidth(), 4);
  pdf_->drawWidth = 1;
  // Stored 1 gives 1-1 = 0, which is raised to 1.
  EXPECT_EQ(cp_.DrawWidth(), 1);  // 0 reads as 1

  // On the PDF target a single blank measures as "t" (100), not as 0.
  EXPECT_EQ(cp_.TextWidth(" "), cp_.TextWidth("t"));
  EXPECT_EQ(cp_.TextWidth("  "), 200);
  pdf_->x = 1000;
  // The blank is still sent as text, and the cursor advances 1000 to 1100.
  cp_.Imprimir(" ", false);
  EXPECT_EQ(pdf_->x, 1100);  // stepped over as a "t"

  // The box becomes four lines, with the right edge drawn 15 in from x2, at 985, while the bottom
  // stays at 500.
  cp_.Retangulo(0, 0, 1000, 500);
  // The corners turn into a width and a height of 110-10 = 100 and 70-20 = 50, and colour -1 keeps
  // the proxy's current fill colour, 0x123456.
  cp_.Fundo(10, 20, 110, 70, -1);
  // A zero width sends the image at its own size, with no width or height.
  cp_.PaintPicture(print::Picture(), 30, 40, 0, 900);
  cp_.PaintPicture(print::Picture(), 30, 40, 600, 900);
  EXPECT_THAT(pdf_->log, ::testing::ElementsAre(
                             "DrawText  ", "DrawLine 0,0,985,0", "DrawLine 0,0,0,500",
                             "DrawLine 0,500,985,500", "DrawLine 985,0,985,500",
                             "FillRectangle 10,20,100,50 " + std::to_string(0x123456), "DrawImage 30,40",
                             "DrawImage 30,40,600,900"));

  // The page size from ScaleWidth and ScaleHeight, rounded half to even.
  EXPECT_EQ(cp_.Width(), 11906);  // the page size, as whole numbers
  EXPECT_EQ(cp_.Height(), 16838);
  EXPECT_FALSE(cp_.FontTransparent());
  EXPECT_EQ(cp_.hdc(), 0);
  EXPECT_EQ(cp_.ScaleMode(), 1);
}

TEST_F(FacadePdfTest, KillDocBindsAFreshProxyAndSuportaPdfAsksOne) {
  // Without installed services SuportaPDF answers false without making a proxy.
  EXPECT_FALSE(cp_.SuportaPDF()) << "no PDF services installed";
  int made = 0;
  bool outdated = false;
  auto next = std::make_shared<FakePdf>();
  // The factory hands out the same proxy each time, so the tests can change its state between
  // calls and still see every call it receives.
  DefinirServicosPDF({[&] {
                        ++made;
                        return std::static_pointer_cast<DestinoPDF>(next);
                      },
                      [&] { return outdated; }, {}});
  EXPECT_TRUE(cp_.SuportaPDF());
  next->ok = false;
  EXPECT_FALSE(cp_.SuportaPDF());
  next->ok = true;
  outdated = true;
  // The outdated check runs before the factory, so this third call creates nothing and the count
  // stays at 2.
  EXPECT_FALSE(cp_.SuportaPDF());
  EXPECT_EQ(made, 2);

  // KillDoc goes to the old proxy and then binds a new one from the factory, which later output
  // reaches.
  cp_.KillDoc();
  EXPECT_THAT(pdf_->log, ::testing::ElementsAre("KillDoc"));
  EXPECT_EQ(cp_.DestinoPdf().get(), next.get());
  EXPECT_TRUE(cp_.IsPdfPrinter());
  cp_.Imprimir("novo", true);
  EXPECT_THAT(next->log, ::testing::ElementsAre("DrawText novo nl"));
}

}  // namespace
}  // namespace output
