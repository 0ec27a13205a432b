// The picture box and pictures, checked on their pixels.
#include "platform/print/picture_box.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vb/error.h"

namespace print {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;  // as Cairo holds pixels: 0x00RRGGBB
constexpr std::uint32_t kBlue = 0x0000FF;

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

long ErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const vb::Error& e) {
    return e.Number();
  }
  return 0;
}

class PictureBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quelt-picture-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An 8 x 4 picture: left half red, right half blue.
  GdkPixbuf* TwoColours() {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 8, 4);
    guchar* px = gdk_pixbuf_get_pixels(pb);
    int stride = gdk_pixbuf_get_rowstride(pb);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        guchar* p = px + y * stride + x * 3;
        p[0] = x < 4 ? 255 : 0;
        p[1] = 0;
        p[2] = x < 4 ? 0 : 255;
      }
    return pb;
  }

  std::string Save(GdkPixbuf* pb, const char* type, const char* name) {
    std::string path = (dir_ / name).string();
    GError* err = nullptr;
    bool ok = std::string(type) == "jpeg"
                  ? gdk_pixbuf_save(pb, path.c_str(), type, &err, "quality", "100", nullptr)
                  : gdk_pixbuf_save(pb, path.c_str(), type, &err, nullptr);
    EXPECT_TRUE(ok) << (err ? err->message : "");
    if (err) g_error_free(err);
    return path;
  }

  // gdk-pixbuf reads GIF but cannot write it: the same 8 x 4 picture as a GIF,
  // its LZW data made of 3-bit literal codes with a clear code every two
  // pixels so that the code width never grows.
  std::string WriteGif(const char* name) {
    std::vector<unsigned char> g = {'G', 'I', 'F', '8', '9', 'a', 8, 0, 4, 0, 0x80, 0, 0};
    g.insert(g.end(), {255, 0, 0, 0, 0, 255});          // palette: red, blue
    g.insert(g.end(), {0x2C, 0, 0, 0, 0, 8, 0, 4, 0, 0});  // image descriptor
    g.push_back(2);                                        // LZW minimum code size
    std::vector<int> codes;
    int n = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        if (n++ % 2 == 0) codes.push_back(4);  // clear
        codes.push_back(x < 4 ? 0 : 1);
      }
    codes.push_back(5);  // end of information
    std::vector<unsigned char> data;
    unsigned acc = 0;
    int bits = 0;
    for (int c : codes) {
      acc |= static_cast<unsigned>(c) << bits;
      bits += 3;
      while (bits >= 8) {
        data.push_back(acc & 0xFF);
        acc >>= 8;
        bits -= 8;
      }
    }
    if (bits) data.push_back(acc & 0xFF);
    g.push_back(static_cast<unsigned char>(data.size()));
    g.insert(g.end(), data.begin(), data.end());
    g.insert(g.end(), {0, 0x3B});
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(g.data()), g.size());
    return path;
  }

  fs::path dir_;
};

TEST_F(PictureBoxTest, SizesAreWholePixelsOfFifteenTwips) {
  PictureBox box(12000, 16500);
  EXPECT_EQ(box.ScaleWidth(), 12000);
  EXPECT_EQ(box.ScaleHeight(), 16500);
  box.SetHeight(9000);
  EXPECT_EQ(box.ScaleHeight(), 9000);
  box.SetWidth(1007);  // 67.13 pixels: 67
  EXPECT_EQ(box.Width(), 1005);
  EXPECT_EQ(ErrorNumber([&] { box.SetWidth(0); }), 380);
  EXPECT_EQ(ErrorNumber([&] { box.NewPage(); }), 438);
  EXPECT_EQ(ErrorNumber([&] { box.Orientation(); }), 438);
}

TEST_F(PictureBoxTest, LinesAndBoxesLandOnTheirPixels) {
  PictureBox box(3000, 1500);  // 200 x 100 pixels
  box.Line(150, 150, 2850, 150, RGB(255, 0, 0));  // pixel row 10, columns 10..190
  EXPECT_EQ(box.PixelAt(100, 10), kRed);
  EXPECT_EQ(box.PixelAt(100, 12), kWhite);
  EXPECT_EQ(box.PixelAt(5, 10), kWhite);
  box.Line(300, 600, 600, 900, RGB(0, 0, 255), LineKind::kBoxFilled);  // pixels 20..40 x 40..60
  EXPECT_EQ(box.PixelAt(30, 50), kBlue);
  EXPECT_EQ(box.PixelAt(45, 50), kWhite);
  box.Line(900, 600, 1200, 900, {}, LineKind::kBox);  // outline only, in ForeColor
  EXPECT_EQ(box.PixelAt(60, 50), 0u);
  EXPECT_EQ(box.PixelAt(70, 50), kWhite);
  // A wider pen is wider on the bitmap.
  box.SetDrawWidth(5);
  box.Line(150, 1200, 2850, 1200);  // row 80, 5 pixels thick
  EXPECT_EQ(box.PixelAt(100, 78), 0u);
  EXPECT_EQ(box.PixelAt(100, 82), 0u);
  EXPECT_EQ(box.PixelAt(100, 84), kWhite);
}

TEST_F(PictureBoxTest, TextIsDrawnInsideItsMeasuredCell) {
  PictureBox box(6000, 1500);  // 400 x 100 pixels
  box.SetFontName("Arial");
  box.SetFontSize(12);
  box.SetCurrentX(300);
  box.SetCurrentY(300);
  double w = box.TextWidth("MMMM"), h = box.TextHeight("MMMM");
  box.Print("MMMM", false);
  int x0 = 20, y0 = 20, x1 = static_cast<int>((300 + w) / 15), y1 = static_cast<int>((300 + h) / 15);
  int inside = 0, outside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) {
      bool ink = box.PixelAt(x, y) != kWhite;
      bool in = x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
      (in ? inside : outside) += ink;
    }
  EXPECT_GT(inside, 100);  // four capital Ms at 12 points
  EXPECT_EQ(outside, 0);
  // Capitals sit on the baseline: nothing below it but the descent.
  const FontFace& f = box.Face();
  int baselineRow = static_cast<int>((300 + f.Ascent()) / 15);
  for (int x = x0; x <= x1; ++x) EXPECT_EQ(box.PixelAt(x, baselineRow + 2), kWhite) << x;
}

// Text that needs shaping goes through Pango and still moves the cursor by its
// measured width.
TEST_F(PictureBoxTest, ShapedTextIsDrawnToo) {
  PictureBox box(6000, 1500);
  box.SetFontName("Arial");
  box.SetFontSize(12);
  std::string text = "Cafe\xCC\x81 \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // e + acute, Arabic
  double w = box.TextWidth(text);
  box.Print(text, false);
  EXPECT_DOUBLE_EQ(box.CurrentX(), w);
  int ink = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < static_cast<int>(w / 15); ++x) ink += box.PixelAt(x, y) != kWhite;
  EXPECT_GT(ink, 50);
}

TEST_F(PictureBoxTest, OpaqueTextPaintsItsCellAndTransparentTextDoesNot) {
  PictureBox box(3000, 1500);
  box.Line(0, 0, 3000, 1500, RGB(0, 0, 255), LineKind::kBoxFilled);
  box.SetBackColor(RGB(0, 255, 0));  // clears to green
  EXPECT_EQ(box.PixelAt(100, 50), 0x00FF00u);
  box.Line(0, 0, 3000, 1500, RGB(0, 0, 255), LineKind::kBoxFilled);
  box.SetFontTransparent(false);
  box.SetCurrentX(150);
  box.SetCurrentY(150);
  box.Print(" ", false);  // a blank: only its cell shows
  EXPECT_EQ(box.PixelAt(11, 11), 0x00FF00u);
  box.SetFontTransparent(true);
  box.SetCurrentX(1500);
  box.SetCurrentY(150);
  box.Print(" ", false);
  EXPECT_EQ(box.PixelAt(101, 11), kBlue);
}

TEST_F(PictureBoxTest, ClsAndAutoRedraw) {
  PictureBox box(1500, 1500);
  box.Line(0, 750, 1500, 750);
  box.SetCurrentX(300);
  EXPECT_NE(box.Image().Handle(), 0);
  // Without persistent drawing the image has only the background.
  Picture notKept = box.Image();
  EXPECT_EQ(notKept.PixelWidth(), 100);
  box.SetAutoRedraw(true);
  box.Line(0, 750, 1500, 750);
  PictureBox probe(1500, 1500);
  probe.PaintPicture(box.Image(), 0, 0);
  EXPECT_EQ(probe.PixelAt(50, 50), 0u);
  probe.Cls();
  probe.PaintPicture(notKept, 0, 0);
  EXPECT_EQ(probe.PixelAt(50, 50), kWhite);
  box.Cls();
  EXPECT_EQ(box.PixelAt(50, 50), kWhite);
  EXPECT_EQ(box.CurrentX(), 0);
}

TEST_F(PictureBoxTest, EveryPictureFormatLoadsAndPaints) {
  GdkPixbuf* pb = TwoColours();
  std::vector<std::pair<std::string, int>> files = {
      {Save(pb, "png", "marca.png"), 0},
      {Save(pb, "bmp", "MARCA.BMP"), 0},
      {Save(pb, "jpeg", "MARCA.JPG"), 40},  // lossy
      {WriteGif("MARCA.GIF"), 0},
  };
  g_object_unref(pb);
  for (const auto& [path, tolerance] : files) {
    SCOPED_TRACE(path);
    Picture p = LoadPicture(path);
    ASSERT_NE(p.Handle(), 0);
    EXPECT_EQ(p.Type(), vbPicTypeBitmap);
    EXPECT_EQ(p.PixelWidth(), 8);
    EXPECT_EQ(p.Width(), 120);  // twips
    EXPECT_EQ(p.Height(), 60);
    PictureBox box(3000, 1500);
    // Scaled ten times at (150, 150): pixels 10..90 x 10..50.
    box.PaintPicture(p, 150, 150, 1200, 600);
    EXPECT_TRUE(Near(box.PixelAt(20, 30), kRed, tolerance)) << std::hex << box.PixelAt(20, 30);
    EXPECT_TRUE(Near(box.PixelAt(80, 30), kBlue, tolerance)) << std::hex << box.PixelAt(80, 30);
    EXPECT_EQ(box.PixelAt(5, 30), kWhite);
    EXPECT_EQ(box.PixelAt(95, 30), kWhite);
    // Only the source's right half, at its own size: blue at the left edge.
    box.Cls();
    box.PaintPicture(p, 0, 0, 60, 60, 60, 0, 60, 60);
    EXPECT_TRUE(Near(box.PixelAt(1, 1), kBlue, tolerance));
    EXPECT_EQ(box.PixelAt(5, 1), kWhite);
  }
}

TEST_F(PictureBoxTest, LoadPictureFailuresAreTheRuntimesErrors) {
  EXPECT_EQ(LoadPicture("").Handle(), 0);
  EXPECT_EQ(ErrorNumber([&] { LoadPicture((dir_ / "nada.bmp").string()); }), 53);
  std::ofstream((dir_ / "falso.jpg").string()) << "not a picture";
  EXPECT_EQ(ErrorNumber([&] { LoadPicture((dir_ / "falso.jpg").string()); }), 481);
  EXPECT_EQ(ErrorNumber([&] { Picture().PngBytes(); }), 481);
}

TEST_F(PictureBoxTest, AutoSizeAndTheImageTravelToOtherTargets) {
  GdkPixbuf* pb = TwoColours();
  std::string path = Save(pb, "png", "logo.png");
  g_object_unref(pb);
  PictureBox logo(3000, 3000);
  logo.SetAutoSize(true);
  logo.SetPicture(LoadPicture(path));
  EXPECT_EQ(logo.Width(), 120);
  EXPECT_EQ(logo.Height(), 60);
  EXPECT_EQ(logo.PixelAt(1, 1), kRed);

  // A drawn picture box, saved as PNG and BMP, and painted on another box.
  PictureBox tela(1500, 1500);
  tela.SetAutoRedraw(true);
  tela.Line(0, 0, 750, 1500, RGB(255, 0, 0), LineKind::kBoxFilled);
  Picture image = tela.Image();
  std::vector<std::uint8_t> png = image.PngBytes();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  image.SaveBmp((dir_ / "tela.bmp").string());
  Picture back = LoadPicture((dir_ / "tela.bmp").string());
  EXPECT_EQ(back.PixelWidth(), 100);
  PictureBox other(3000, 3000);
  other.PaintPicture(back, 1500, 1500);
  EXPECT_EQ(other.PixelAt(110, 150), kRed);
  EXPECT_EQ(other.PixelAt(190, 150), kWhite);
  EXPECT_EQ(other.PixelAt(90, 150), kWhite);
  EXPECT_FALSE(fs::exists(dir_ / "tela.bmp.tmp"));
}

TEST_F(PictureBoxTest, ArcsOfARoundedCornerGoCounterClockwise) {
  PictureBox box(1500, 1500);  // 100 x 100
  // Bottom-right corner of a rounded box: from 3/2 pi (down) to 0 (right),
  // centred at (50, 50) pixels with a radius of 30 pixels.
  box.Circle(750, 750, 450, {}, 4.7124, 0.0);
  EXPECT_EQ(box.PixelAt(71, 71), 0u);      // on the lower-right quarter
  EXPECT_EQ(box.PixelAt(29, 29), kWhite);  // the upper-left quarter stays empty
  EXPECT_EQ(box.PixelAt(71, 29), kWhite);
}

}  // namespace
}  // namespace print
