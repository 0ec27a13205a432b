// The platform's cursor and text rules, checked on the recording target (the
// printer and the picture box share them through DrawTarget).
#include "platform/print/recording_target.h"

#include <gtest/gtest.h>

#include "vb/error.h"

namespace print {
namespace {

// Runs f and returns the number of the vb::Error it raised, or 0 when it finished normally; an
// exception of any other type is not caught here and fails the test.
long ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    return e.Number();
  }
  return 0;
}

TEST(DrawTargetTest, PrintWithoutNewLineLeavesTheCursorJustAfterTheText) {
  RecordingTarget t;
  t.SetCurrentX(1000);
  t.SetCurrentY(500);
  double w = t.TextWidth("Total");
  ASSERT_GT(w, 0);
  t.Print("Total", false);
  // With CurrentX at 1000 and "Total" measuring w, the cursor lands at 1000 + w, so the next Print
  // joins on without a gap.
  EXPECT_DOUBLE_EQ(t.CurrentX(), 1000 + w);
  EXPECT_DOUBLE_EQ(t.CurrentY(), 500);
  t.Print(": 12,50", false);  // continues on the same line
  ASSERT_EQ(t.Texts().size(), 2u);
  // The second recorded text starts where the first ended, on the same y of 500.
  EXPECT_DOUBLE_EQ(t.Texts()[1].x, 1000 + w);
  EXPECT_DOUBLE_EQ(t.Texts()[1].y, 500);
}

TEST(DrawTargetTest, PrintWithNewLineGoesToTheStartOfTheNextLine) {
  RecordingTarget t;
  t.SetFontSize(12);
  double h = t.TextHeight("A");
  // Worked figure: 2288 / 2048 = 1.1171875 em, times 12 points times 20 twips per point gives
  // 268.125 twips per line.
  EXPECT_NEAR(h, 2288.0 / 2048 * 12 * 20, 0.01);  // Arial's cell: ascent + descent
  t.SetCurrentX(700);
  t.SetCurrentY(100);
  t.Print("Cliente", true);
  EXPECT_DOUBLE_EQ(t.CurrentX(), 0);
  EXPECT_DOUBLE_EQ(t.CurrentY(), 100 + h);
  // An empty print only moves down, and draws nothing.
  t.Print("", true);
  EXPECT_DOUBLE_EQ(t.CurrentY(), 100 + 2 * h);
  t.Print();
  EXPECT_DOUBLE_EQ(t.CurrentY(), 100 + 3 * h);
  // Only "Cliente" was recorded, because an empty Print moves the cursor down but renders nothing.
  EXPECT_EQ(t.Texts().size(), 1u);
  // The line height follows the font.
  t.SetFontSize(8);
  t.Print("x");
  // At 8 points the step is 1.1171875 × 8 × 20 = 178.75 twips, so the line height follows the font
  // size at the time of each Print.
  EXPECT_NEAR(t.CurrentY(), 100 + 3 * h + 2288.0 / 2048 * 8 * 20, 0.01);
}

TEST(DrawTargetTest, LineBreaksInsideTheTextStartNewLinesAtTheLeftEdge) {
  RecordingTarget t;
  double h = t.TextHeight("A");
  t.SetCurrentX(500);
  // CR LF and a bare LF both break the text. The first piece starts at CurrentX 500 and each later
  // piece starts at x 0, one line height lower. Without newLine the cursor ends just after "tres",
  // at y 2h.
  t.Print("um\r\ndois\ntres", false);
  auto texts = t.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "um");
  EXPECT_DOUBLE_EQ(texts[0].x, 500);
  EXPECT_EQ(texts[1].text, "dois");
  EXPECT_DOUBLE_EQ(texts[1].x, 0);
  EXPECT_DOUBLE_EQ(texts[1].y, h);
  EXPECT_DOUBLE_EQ(t.CurrentX(), t.TextWidth("tres"));
  EXPECT_DOUBLE_EQ(t.CurrentY(), 2 * h);
  // A text with line breaks measures as its widest line, which here is "dois".
  EXPECT_DOUBLE_EQ(t.TextWidth("um\r\ndois\ntres"), t.TextWidth("dois"));
  EXPECT_DOUBLE_EQ(t.TextHeight("um\r\ndois\ntres"), 3 * h);
}

TEST(DrawTargetTest, MeasuringFollowsEveryFontProperty) {
  RecordingTarget t;
  double plain = t.TextWidth("Orçamento");
  EXPECT_EQ(t.TextWidth(""), 0);
  EXPECT_GT(t.TextWidth(" "), 0);  // the platform measures a blank; the facade decides otherwise
  t.SetFontBold(true);
  double bold = t.TextWidth("Orçamento");
  EXPECT_GT(bold, plain);
  t.SetFontSize(20);
  // Going from 10 to 20 points doubles the width, because measuring is unhinted and so scales
  // linearly with size.
  EXPECT_NEAR(t.TextWidth("Orçamento"), bold * 2, 0.01);
  t.SetFontName("Courier New");
  // With a fixed-pitch face, four narrow and four wide characters give the same width.
  EXPECT_NEAR(t.TextWidth("iiii"), t.TextWidth("WWWW"), 0.001);  // monospaced
  // The aggregate follows the field order Name, Size, Bold, Italic, Underline, Strikethrough, so
  // this font is underlined and struck through.
  StdFont f{"Arial", 10, false, false, true, true};
  t.SetFont(f);
  EXPECT_EQ(t.Font(), f);
  EXPECT_DOUBLE_EQ(t.TextWidth("Orçamento"), plain);  // underline does not change widths
}

TEST(DrawTargetTest, InvalidValuesAndMissingMembersRaiseThePlatformsErrors) {
  RecordingTarget t;
  EXPECT_EQ(ErrorNumber([&] { t.SetDrawWidth(0); }), 380);
  EXPECT_EQ(ErrorNumber([&] { t.SetDrawStyle(7); }), 380);
  EXPECT_EQ(ErrorNumber([&] { t.SetFontSize(0); }), 380);
  EXPECT_EQ(ErrorNumber([&] { t.SetScaleMode(3); }), 380);
  EXPECT_EQ(ErrorNumber([&] { t.SetOrientation(0); }), 380);
  // A start angle of 7.0 is beyond 2π (about 6.283), which raises error 5 rather than 380.
  EXPECT_EQ(ErrorNumber([&] { t.Circle(0, 0, 10, {}, 7.0, 1.0); }), 5);
  EXPECT_EQ(ErrorNumber([&] { t.PaintPicture(Picture(), 0, 0); }), 481);
  // The refused value of 0 leaves the default DrawWidth of 1 in place.
  EXPECT_EQ(t.DrawWidth(), 1);  // unchanged by the refused value
  t.SetScaleMode(1);
  EXPECT_EQ(t.ScaleMode(), 1);

  // Built with paged set to false, the target behaves like a picture box, so its page and document
  // members raise 438.
  RecordingTarget box(12000, 16500, /*paged=*/false);
  EXPECT_EQ(ErrorNumber([&] { box.NewPage(); }), 438);
  EXPECT_EQ(ErrorNumber([&] { box.EndDoc(); }), 438);
  EXPECT_EQ(ErrorNumber([&] { box.KillDoc(); }), 438);
  EXPECT_EQ(ErrorNumber([&] { box.SetOrientation(2); }), 438);
}

TEST(DrawTargetTest, GraphicsMoveTheCursorAsThePlatformDoes) {
  RecordingTarget t;
  t.Line(100, 200, 3000, 200);
  EXPECT_DOUBLE_EQ(t.CurrentX(), 3000);
  EXPECT_DOUBLE_EQ(t.CurrentY(), 200);
  // The arc runs from about π/2 to π, and the cursor still returns to the centre.
  t.Circle(500, 600, 90, {}, 1.5708, 3.1416);
  EXPECT_DOUBLE_EQ(t.CurrentX(), 500);
  EXPECT_DOUBLE_EQ(t.CurrentY(), 600);
  t.NewPage();
  EXPECT_DOUBLE_EQ(t.CurrentX(), 0);
  EXPECT_DOUBLE_EQ(t.CurrentY(), 0);
  // Pages count from 1; NewPage moves to page 2 and sends the cursor back to (0, 0).
  EXPECT_EQ(t.Page(), 2);
}

TEST(DrawTargetTest, HandlesFindTheirTarget) {
  RecordingTarget a, b;
  EXPECT_NE(a.hDC(), 0);
  EXPECT_NE(a.hDC(), b.hDC());
  EXPECT_EQ(DrawTarget::FromHdc(a.hDC()), &a);
  long gone;
  {
    RecordingTarget c;
    gone = c.hDC();
  }
  // Once c is destroyed, its handle no longer maps to any target.
  EXPECT_EQ(DrawTarget::FromHdc(gone), nullptr);
}

TEST(DrawTargetTest, OrientationSwapsTheDrawableArea) {
  RecordingTarget t(11000, 16000);
  t.SetOrientation(2);
  EXPECT_EQ(t.Orientation(), 2);
  EXPECT_EQ(t.ScaleWidth(), 16000);
  EXPECT_EQ(t.ScaleHeight(), 11000);
  // Setting the orientation it already has does not swap the sizes back.
  t.SetOrientation(2);  // no change, no second swap
  EXPECT_EQ(t.ScaleWidth(), 16000);
}

// The log a layout test reads: every call with its position and font.
TEST(RecordingTargetTest, DumpListsEveryCallReadably) {
  RecordingTarget t(11906, 16838);
  t.SetFontName("Arial");
  t.SetFontSize(12);
  t.SetFontBold(true);
  t.SetCurrentX(1440);
  t.SetCurrentY(720);
  // The quotes inside the text are doubled in the dump, as in a platform string literal.
  t.Print("Orçamento \"A\"", false);
  t.SetFontBold(false);
  t.SetFontSize(8);
  t.SetForeColor(RGB(255, 0, 0));
  t.Print("x");
  t.SetForeColor(vbBlack);
  t.SetDrawWidth(2);
  t.Line(0, 1000, 11000, 1000);
  // RGB(192, 192, 192) is 0xC0C0C0, which the dump writes as &HC0C0C0&. The width of 2 is still in
  // effect for this box.
  t.Line(0, 1100, 500, 1400, RGB(192, 192, 192), LineKind::kBoxFilled);
  t.SetDrawWidth(1);
  t.Line(10, 20, 30, 40, {}, LineKind::kBox);
  t.Circle(150, 150, 90, {}, 4.7124, 0.0);
  t.NewPage();
  t.SetOrientation(2);
  t.EndDoc();
  t.KillDoc();

  // The expected widths come from the same cached faces (same family, size, bold and italic) that
  // the target uses for measuring.
  const FontFace* bold12 = FontFace::Get("Arial", 12, true, false);
  const FontFace* plain8 = FontFace::Get("Arial", 8, false, false);
  char w1[32], w2[32], x2[32];
  std::snprintf(w1, sizeof w1, "%.2f", bold12->TextWidth("Orçamento \"A\""));
  std::snprintf(x2, sizeof x2, "%.2f", 1440 + bold12->TextWidth("Orçamento \"A\""));
  std::snprintf(w2, sizeof w2, "%.2f", plain8->TextWidth("x"));
  // Strips trailing zeros and a bare point so that "%.2f" matches how the dump writes numbers, for
  // example "123.50" becomes "123.5" and "80.00" becomes "80".
  auto trim = [](std::string s) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  std::string expected = "Print (1440,720) Arial 12 bold w=" + trim(w1) +
                         " \"Orçamento \"\"A\"\"\"\n"
                         "Print (" + trim(x2) + ",720) Arial 8 color=&HFF& w=" + trim(w2) +
                         " \"x\"\n"
                         "Line (0,1000)-(11000,1000) color=&H0& width=2 style=0\n"
                         "BoxFilled (0,1100)-(500,1400) color=&HC0C0C0& width=2 style=0\n"
                         "Box (10,20)-(30,40) color=&H0& width=1 style=0\n"
                         "Circle (150,150) r=90x90 arc=4.7124..0.0000 color=&H0& width=1\n"
                         "NewPage 2\n"
                         "Orientation 2\n"
                         "EndDoc\n"
                         "KillDoc\n";
  EXPECT_EQ(t.Dump(), expected);
}

TEST(RecordingTargetTest, PicturesAreRecordedWithTheirSourceAndDestination) {
  // A 40 × 30 pixel picture at 15 twips per pixel is 600 × 450 twips, which is both the default
  // destination size and the default source size.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
  Picture p = Picture::FromSurface(s);
  cairo_surface_destroy(s);
  RecordingTarget t;
  t.PaintPicture(p, 30, 30);  // the picture's own size, the whole picture
  // The source (15, 15) 150 × 75 in twips is the pixel region (1, 1) 10 × 5. It is painted into a
  // 300 × 150 rectangle at (100, 200).
  t.PaintPicture(p, 100, 200, 300, 150, 15, 15, 150, 75);
  EXPECT_EQ(t.Dump(),
            "PaintPicture 40x30px (30,30) 600x450 from (0,0) 600x450\n"
            "PaintPicture 40x30px (100,200) 300x150 from (15,15) 150x75\n");
}

}  // namespace
}  // namespace print
