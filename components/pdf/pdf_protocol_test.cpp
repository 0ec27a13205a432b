// The PDF component as the program uses it: the real library loaded through
// the real host, commands sent on its channel and replies read back, and the
// saved documents read with poppler and qpdf.
#include <dlfcn.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/host/trelmax.h"
#include "platform/ui/ui.h"
#include "vb/error.h"
#include "vb/variant.h"

namespace fs = std::filesystem;
using host::ComponentObject;
using host::Trelmax;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = ::pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A word of pdftotext -bbox: its text and box in points.
struct Word {
  std::string text;
  double xMin, yMin, xMax, yMax;
  int page;
};

std::vector<Word> Words(const std::string& pdf) {
  std::string html = Shell("pdftotext -bbox " + Quote(pdf) + " - 2>/dev/null");
  std::vector<Word> words;
  int page = 0;
  std::istringstream in(html);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("<page ") != std::string::npos) ++page;
    size_t w = line.find("<word ");
    if (w == std::string::npos) continue;
    Word word{};
    word.page = page;
    auto attr = [&](const char* name) {
      size_t p = line.find(std::string(name) + "=\"");
      return p == std::string::npos ? 0.0 : std::atof(line.c_str() + p + std::strlen(name) + 2);
    };
    word.xMin = attr("xMin");
    word.yMin = attr("yMin");
    word.xMax = attr("xMax");
    word.yMax = attr("yMax");
    size_t gt = line.find('>', w), lt = line.find("</word>");
    if (gt != std::string::npos && lt != std::string::npos) word.text = line.substr(gt + 1, lt - gt - 1);
    words.push_back(word);
  }
  return words;
}

std::optional<Word> FindWord(const std::vector<Word>& words, const std::string& text) {
  for (const auto& w : words)
    if (w.text == text) return w;
  return std::nullopt;
}

class PdfComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "quelt-pdf-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/root/Windows");
    fs::create_directories(dir_ + "/home");
    Set("QUELT_ROOT", dir_ + "/root/");
    Set("QUELT_WINDIR", dir_ + "/root/Windows/");
    Set("USERPROFILE", dir_ + "/home");
    Set("HOME", dir_ + "/home");
    fs::copy_file(QUELT_HOST_FILE, dir_ + "/root/Windows/Trelmax.dll");
    Trelmax::Unload();
    obj_ = &Load("1exContainer");
  }

  void TearDown() override {
    Trelmax::Unload();
    std::error_code ec;
    fs::remove_all(dir_, ec);
    for (auto& [name, value] : savedEnv_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    if (!savedEnv_.count(name)) savedEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  // A host control carrying a fresh PdfPrinter, loaded as the proxy loads it.
  ComponentObject& Load(const std::string& controlName) {
    auto& ctl = Trelmax::Form().AddControl("Trelmax.HostContainer", controlName);
    ComponentObject& obj = ctl.object();
    obj.Let("Dlls", std::string(QUELT_PDF_FILE));
    EXPECT_TRUE(vb::CBool(obj.Call("LoadControl", {"PdfPrinter", std::string(QUELT_PDF_FILE)})));
    return obj;
  }

  vb::Variant X(const std::string& command) { return obj_->Executar(command); }
  double D(const std::string& command) { return vb::CDbl(X(command)); }

  // The error number a command fails with (0 when it does not fail).
  long ErrorOf(const std::string& command) {
    try {
      X(command);
    } catch (const vb::Error& e) {
      return e.Number();
    }
    return 0;
  }

  std::string Save(const std::string& name = "doc.pdf") {
    std::string path = dir_ + "/" + name;
    X("Salvar:" + path);
    return path;
  }

  std::string dir_;
  ComponentObject* obj_ = nullptr;
  std::map<std::string, std::optional<std::string>> savedEnv_;
};

// ---------------------------------------------------------------------------
// The channel: every property and format, including the Brazilian notation.

struct ChannelCase {
  const char* name;
  std::vector<std::string> before;  // commands sent first
  std::string query;                // a command whose reply is checked
  vb::Variant expected;             // its reply, with its type
  long error = 0;                   // or the error the query fails with
};

TEST_F(PdfComponent, ChannelTable) {
  const ChannelCase cases[] = {
      // Property writes in regional notation, reads answer a number.
      {"CurrentX Brazilian", {"CurrentX:=56,25"}, "CurrentX.Get", 56.25},
      {"CurrentX point", {"CurrentX:=56.25"}, "CurrentX.Get", 56.25},
      {"CurrentY exponent", {"CurrentY:=1,5E+02"}, "CurrentY.Get", 150.0},
      {"CurrentY negative", {"CurrentY:=-3,5"}, "CurrentY.Get", -3.5},
      {"DrawWidth 2 pixels", {"DrawWidth:=0,24"}, "DrawWidth.Get", 0.24},
      {"DrawWidth default", {}, "DrawWidth.Get", 0.12},
      {"DrawStyle", {"DrawStyle:=2"}, "DrawStyle.Get", int32_t(2)},
      {"Orientation default", {}, "Orientation.Get", int32_t(1)},
      {"Orientation landscape", {"Orientation:=2"}, "Orientation.Get", int32_t(2)},
      {"FillColor white", {"FillColor:=16777215"}, "FillColor.Get", int32_t(16777215)},
      {"FillColor default", {}, "FillColor.Get", int32_t(0)},
      {"ForeColor default", {}, "ForeColor.Get", int32_t(0)},
      {"FontName", {"FontName:=Courier New"}, "FontName.Get", "Courier New"},
      {"FontName default", {}, "FontName.Get", "Arial"},
      {"FontSize Brazilian", {"FontSize:=8,25"}, "FontSize.Get", 8.25},
      {"FontBold Verdadeiro", {"FontBold:=Verdadeiro"}, "FontBold.Get", true},
      {"FontBold Falso", {"FontBold:=Verdadeiro", "FontBold:=Falso"}, "FontBold.Get", false},
      {"FontItalic True", {"FontItalic:=True"}, "FontItalic.Get", true},
      {"FontUnderline -1", {"FontUnderline:=-1"}, "FontUnderline.Get", true},
      {"FontStrikethru 0", {"FontStrikethru:=0"}, "FontStrikethru.Get", false},
      {"Property names ignore case", {"fontbold:=verdadeiro"}, "FONTBOLD.GET", true},
      {"ScaleWidth A4", {}, "ScaleWidth.Get", 595.2755905511812},
      {"ScaleHeight A4", {}, "ScaleHeight.Get", 841.8897637795276},
      {"ScaleWidth landscape", {"Orientation:=2"}, "ScaleWidth.Get", 841.8897637795276},
      {"TextWidth empty", {}, "TextWidth:", 0.0},
      {"TextWidth of blanks", {}, "TextWidth:  ", 0.0},
      {"A blank does not move", {"CurrentX:=10", "DrawText:Falso, "}, "CurrentX.Get", 10.0},
      // Drawing commands answer nothing; their numbers use ".".
      {"DrawLine", {}, "DrawLine:0,0,72,36", vb::Variant()},
      {"DrawLine fraction", {}, "DrawLine:0.5,0,72.25,36", vb::Variant()},
      {"DrawRectangle", {}, "DrawRectangle:10,10,100,50,255", vb::Variant()},
      {"FillRectangle", {}, "FillRectangle:10,10,100,50,16777215", vb::Variant()},
      {"DrawRoundedRectangle", {}, "DrawRoundedRectangle:10,10,100,50", vb::Variant()},
      {"NewPage", {}, "NewPage:", vb::Variant()},
      {"Clear has no colon", {}, "Clear", vb::Variant()},
      {"DrawText with commas", {}, "DrawText:Falso,a,b,c", vb::Variant()},
      // Malformed commands and values.
      {"Unknown command", {}, "Desenhar:1,2", {}, 438},
      {"Unknown property", {}, "Cor.Get", {}, 438},
      {"DrawLine too few", {}, "DrawLine:1,2,3", {}, 5},
      {"DrawLine regional comma", {}, "DrawLine:0,0,72,5,36", {}, 5},
      {"DrawLine not a number", {}, "DrawLine:1,2,3,x", {}, 13},
      {"DrawLine infinite", {}, "DrawLine:1,2,3,inf", {}, 13},
      {"CurrentX not a number", {}, "CurrentX:=abc", {}, 13},
      {"Flag not a flag", {}, "FontBold:=Talvez", {}, 13},
      {"DrawText flag not a flag", {}, "DrawText:Talvez,x", {}, 13},
      {"DrawStyle out of range", {}, "DrawStyle:=9", {}, 380},
      {"Orientation 0", {}, "Orientation:=0", {}, 380},
      {"FontSize 0", {}, "FontSize:=0", {}, 380},
      {"FillColor fraction", {}, "FillColor:=1,5", {}, 380},
      {"ScaleWidth read only", {}, "ScaleWidth:=5", {}, 383},
      {"Picture missing", {}, "DrawImage:/nao/existe.bmp,0,0,0,0", {}, 53},
      {"DrawImage too few", {}, "DrawImage:a.bmp,0,0", {}, 5},
      {"Salvar without a name", {}, "Salvar:", {}, 52},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    obj_ = &Load("c" + std::to_string(++n));
    for (const auto& b : c.before) ASSERT_NO_THROW(X(b)) << b;
    if (c.error) {
      EXPECT_EQ(ErrorOf(c.query), c.error) << c.query;
      continue;
    }
    vb::Variant r = X(c.query);
    ASSERT_EQ(r.Type(), c.expected.Type()) << c.query;
    if (r.Type() == vb::vbDouble)
      EXPECT_NEAR(vb::CDbl(r), vb::CDbl(c.expected), 1e-9) << c.query;
    else
      EXPECT_TRUE(r == c.expected) << c.query << " -> " << vb::CStr(r);
  }
}

TEST_F(PdfComponent, MalformedCommandsFailCleanly) {
  // Whatever arrives, the answer is a value or an error, and the document is
  // still usable afterwards.
  const std::string huge(100000, '9');
  const std::string odd[] = {"", ":", ":=", ".Get", "Get", "DrawText:", "DrawText",
                             "DrawImage:,,,,", "DrawImage:", "Salvar", "NewPage:lixo",
                             "CurrentX:=", "CurrentX:=1,2,3", "CurrentX:=1.2.3", "FontName:=",
                             "FillColor:=99999999999", "DrawLine:,,,", "DrawLine:1e400,0,0,0",
                             "DrawLine:nan,0,0,0", "TextWidth:\xff\xfe\xfd", "DrawText:Verdadeiro,\xc3",
                             "FontSize:=1e-300", "DrawRectangle:1,2,3,4,", std::string(1, '\0'),
                             "CurrentX:=" + huge, "DrawLine:" + huge + ",0,0,0"};
  for (const auto& c : odd) {
    try {
      X(c);
    } catch (const vb::Error& e) {
      EXPECT_NE(e.Number(), 0) << c;
      EXPECT_FALSE(e.Description().empty()) << c;
    }
  }
  EXPECT_NE(ErrorOf("CurrentX:=" + huge), 0);
  X("DrawText:Falso," + std::string(5000, 'x'));
  std::string pdf = Save();
  int status = -1;
  Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(PdfComponent, ErrorsCarryTheComponentsText) {
  try {
    X("DrawLine:1,2,3");
    FAIL();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 5);
    EXPECT_THAT(e.Description(), HasSubstr("DrawLine"));
  }
}

TEST_F(PdfComponent, DrawTextMovesThePosition) {
  X("FontName:=Arial");
  X("FontSize:=10");
  double w = D("TextWidth:Total: 1.234,56");
  double h = D("TextHeight:Total: 1.234,56");
  EXPECT_GT(w, 50);
  EXPECT_LT(w, 90);
  EXPECT_NEAR(h, 11.5, 0.5);  // Liberation Sans 10 pt: ascent + descent

  // Flag false: to the end of the text, on the same line; the commas are text.
  X("CurrentX:=10");
  X("CurrentY:=20");
  X("DrawText:Falso,Total: 1.234,56");
  EXPECT_NEAR(D("CurrentX.Get"), 10 + w, 1e-9);
  EXPECT_NEAR(D("CurrentY.Get"), 20, 1e-9);
  // Flag true: the left edge of the next line.
  X("DrawText:Verdadeiro,x");
  EXPECT_NEAR(D("CurrentX.Get"), 0, 1e-9);
  EXPECT_NEAR(D("CurrentY.Get"), 20 + h, 1e-9);
  // An empty text with the flag only moves to the next line.
  X("DrawText:Verdadeiro,");
  EXPECT_NEAR(D("CurrentY.Get"), 20 + 2 * h, 1e-9);
  // Each line break of the text starts a line.
  X("DrawText:Falso,um\r\ndois");
  EXPECT_NEAR(D("CurrentY.Get"), 20 + 3 * h, 1e-9);
  EXPECT_NEAR(D("CurrentX.Get"), D("TextWidth:dois"), 1e-9);
  EXPECT_NEAR(D("TextHeight:um\r\ndois"), 2 * h, 1e-9);
  EXPECT_NEAR(D("TextWidth:um\r\ndois"), D("TextWidth:dois"), 1e-9);

  // Widths follow the font: bold is wider, a bigger size is wider.
  X("FontBold:=Verdadeiro");
  EXPECT_GT(D("TextWidth:Total: 1.234,56"), w);
  X("FontBold:=Falso");
  X("FontSize:=20");
  EXPECT_NEAR(D("TextWidth:Total: 1.234,56"), 2 * w, 0.01);
}

TEST_F(PdfComponent, TextThatNeedsShapingIsMeasuredAndDrawn) {
  // A combining accent goes through Pango; it measures like the composed letter.
  double composed = D("TextWidth:Café");
  double combining = D("TextWidth:Cafe\xCC\x81");
  EXPECT_NEAR(composed, combining, 0.5);
  X("CurrentX:=72");
  X("CurrentY:=72");
  X("DrawText:Falso,Cafe\xCC\x81 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");  // with Hebrew
  EXPECT_GT(D("CurrentX.Get"), 72 + composed);
  std::string pdf = Save();
  int status = -1;
  Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
}

// ---------------------------------------------------------------------------
// The saved document, read back.

TEST_F(PdfComponent, SavedDocumentHasTextsWhereTheyWereDrawnWithEmbeddedFonts) {
  X("FontName:=Arial");
  X("FontSize:=10");
  struct Placed {
    const char* text;
    double x, y;
  } placed[] = {{"Orçamento", 72, 100}, {"Nº000123", 300.5, 100}, {"Quantidade", 72, 400.25}};
  for (const auto& p : placed) {
    X("CurrentX:=" + std::to_string(p.x).replace(std::to_string(p.x).find('.'), 1, ","));
    X("CurrentY:=" + std::to_string(p.y));
    X(std::string("DrawText:Falso,") + p.text);
  }
  X("FontBold:=Verdadeiro");
  X("CurrentX:=72");
  X("CurrentY:=500");
  X("DrawText:Verdadeiro,TOTAL");
  X("DrawLine:72,520,500,520");
  X("NewPage:");
  X("Orientation:=2");
  X("FontBold:=Falso");
  X("CurrentX:=600");
  X("CurrentY:=50");
  X("DrawText:Falso,Página2");
  std::string pdf = Save();

  int status = -1;
  std::string check = Shell("qpdf --check " + Quote(pdf) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << check;

  auto words = Words(pdf);
  for (const auto& p : placed) {
    auto w = FindWord(words, p.text);
    ASSERT_TRUE(w) << p.text;
    EXPECT_EQ(w->page, 1);
    EXPECT_NEAR(w->xMin, p.x, 0.5) << p.text;
    EXPECT_NEAR(w->yMin, p.y, 1.5) << p.text;  // the top of the text's cell
  }
  auto total = FindWord(words, "TOTAL");
  ASSERT_TRUE(total);
  EXPECT_NEAR(total->xMin, 72, 0.5);
  auto p2 = FindWord(words, "Página2");
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->page, 2);
  EXPECT_NEAR(p2->xMin, 600, 0.5);  // beyond a portrait page's width: the page turned

  std::string info = Shell("pdfinfo -f 1 -l 2 " + Quote(pdf) + " 2>/dev/null");
  EXPECT_THAT(info, ContainsRegex("Pages: +2\n"));
  EXPECT_THAT(info, ContainsRegex("Page +1 size: +595.276 x 841.89 pts"));
  EXPECT_THAT(info, ContainsRegex("Page +2 size: +841.89 x 595.276 pts"));

  std::string fonts = Shell("pdffonts " + Quote(pdf) + " 2>/dev/null");
  EXPECT_THAT(fonts, HasSubstr("LiberationSans"));
  EXPECT_THAT(fonts, HasSubstr("LiberationSans-Bold"));
  std::istringstream lines(fonts);
  std::string line;
  int fontLines = 0;
  while (std::getline(lines, line)) {
    if (line.find("Liberation") == std::string::npos) continue;
    ++fontLines;
    std::istringstream cols(line);
    std::vector<std::string> c;
    for (std::string s; cols >> s;) c.push_back(s);
    // name type [encoding words] emb sub uni object ID: emb is the 5th from the end
    ASSERT_GE(c.size(), 7u);
    EXPECT_EQ(c[c.size() - 5], "yes") << line;
  }
  EXPECT_GE(fontLines, 2);
}

TEST_F(PdfComponent, SalvarReplacesTheFileWholeAndReportsFolders) {
  std::string path = dir_ + "/saida.pdf";
  {
    std::ofstream(path) << "documento antigo";
  }
  X("DrawText:Falso,Novo");
  X("Salvar:" + path);
  EXPECT_EQ(ReadFile(path).substr(0, 5), "%PDF-");
  // Nothing but the document is left in the folder (no temporary file).
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().filename() != "root" && e.path().filename() != "home";
  EXPECT_EQ(entries, 1);

  // Saving again without drawing writes the same document again.
  std::string again = dir_ + "/de-novo.pdf";
  X("Salvar:" + again);
  EXPECT_EQ(ReadFile(again), ReadFile(path));

  // A missing folder: 76, and the old file stays as it was.
  EXPECT_EQ(ErrorOf("Salvar:" + dir_ + "/nao-existe/x.pdf"), 76);
  // A folder we may not write to: 70 (root may write anywhere).
  if (::geteuid() != 0) {
    fs::create_directories(dir_ + "/fechada");
    fs::permissions(dir_ + "/fechada", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ErrorOf("Salvar:" + dir_ + "/fechada/x.pdf"), 70);
    fs::permissions(dir_ + "/fechada", fs::perms::owner_all);
  }

  // Drawing after a save starts a new document.
  X("DrawText:Falso,Outro");
  std::string third = Save("terceiro.pdf");
  auto words = Words(third);
  EXPECT_TRUE(FindWord(words, "Outro"));
  EXPECT_FALSE(FindWord(words, "Novo"));
}

TEST_F(PdfComponent, NewPageStartsAtTheTopLeftCorner) {
  X("CurrentX:=300");
  X("CurrentY:=700");
  X("DrawText:Verdadeiro,Fim");
  X("NewPage:");
  EXPECT_EQ(D("CurrentX.Get"), 0);
  EXPECT_EQ(D("CurrentY.Get"), 0);
  X("DrawText:Falso,Topo");
  std::string pdf = Save();
  auto w = FindWord(Words(pdf), "Topo");
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->xMin, 0, 0.5);
  EXPECT_LT(w->yMin, 5);
}

TEST_F(PdfComponent, ClearDiscardsWhatWasDrawn) {
  X("CurrentX:=100");
  X("DrawText:Falso,Antes");
  X("NewPage:");
  X("Clear");
  EXPECT_EQ(D("CurrentX.Get"), 0);
  X("DrawText:Falso,Depois");
  std::string pdf = Save();
  auto words = Words(pdf);
  EXPECT_TRUE(FindWord(words, "Depois"));
  EXPECT_FALSE(FindWord(words, "Antes"));
  EXPECT_THAT(Shell("pdfinfo " + Quote(pdf)), ContainsRegex("Pages: +1\n"));
}

TEST_F(PdfComponent, EmptyDocumentSavesOneBlankPage) {
  std::string pdf = Save();
  int status = -1;
  Shell("qpdf --check " + Quote(pdf) + " >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(Shell("pdfinfo " + Quote(pdf)), ContainsRegex("Pages: +1\n"));
}

TEST_F(PdfComponent, PicturesAtTheirSizeOrScaledAndStoredOnce) {
  // A 40 x 20 bitmap; its file name holds a comma.
  GdkPixbuf* pix = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 20);
  gdk_pixbuf_fill(pix, 0x3366ccff);
  std::string bmp = dir_ + "/Imagem,1.bmp";
  std::string copy = dir_ + "/Imagem2.bmp";
  ASSERT_TRUE(gdk_pixbuf_save(pix, bmp.c_str(), "bmp", nullptr, nullptr));
  g_object_unref(pix);
  fs::copy_file(bmp, copy);

  X("DrawImage:" + bmp + ",100,100,0,0");     // own size: 30 x 15 points
  X("DrawImage:" + copy + ",100,200,60,0");   // width given: 60 x 30
  X("NewPage:");
  X("DrawImage:" + copy + ",100,300,150.5385,75");
  std::string pdf = Save();
  int status = -1;
  std::string check = Shell("qpdf --check " + Quote(pdf) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << check;

  // pdfimages lists each drawing of a picture with its object number: the
  // picture is stored once for the document, and a second time only for its
  // second drawing on the same page.
  std::string list = Shell("pdfimages -list " + Quote(pdf) + " 2>/dev/null");
  std::istringstream in(list);
  std::string line;
  std::vector<std::string> objects;
  while (std::getline(in, line)) {
    std::istringstream cols(line);
    std::vector<std::string> c;
    for (std::string s; cols >> s;) c.push_back(s);
    if (c.size() > 12 && (c[0] == "1" || c[0] == "2")) {
      EXPECT_EQ(c[3], "40");  // width in pixels
      EXPECT_EQ(c[4], "20");
      objects.push_back(c[10]);
    }
  }
  ASSERT_EQ(objects.size(), 3u) << list;
  EXPECT_NE(objects[0], objects[1]);
  EXPECT_EQ(objects[0], objects[2]);

  // Drawn sizes: the pages rendered at 72 dpi show the blue box where and as
  // big as it was asked for.
  auto render = [&](int pageNo) {
    std::string png = dir_ + "/pagina" + std::to_string(pageNo);
    Shell("pdftoppm -r 72 -png -singlefile -f " + std::to_string(pageNo) + " -l " +
          std::to_string(pageNo) + " " + Quote(pdf) + " " + Quote(png));
    return gdk_pixbuf_new_from_file((png + ".png").c_str(), nullptr);
  };
  GdkPixbuf* page = nullptr;
  auto blue = [&](int x, int y) {
    const guchar* p = gdk_pixbuf_get_pixels(page) + y * gdk_pixbuf_get_rowstride(page) +
                      x * gdk_pixbuf_get_n_channels(page);
    return p[2] > 150 && p[0] < 100;
  };
  page = render(1);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(blue(115, 107));   // inside 100..130 x 100..115
  EXPECT_FALSE(blue(135, 107));  // right of it
  EXPECT_FALSE(blue(115, 118));  // below it
  EXPECT_TRUE(blue(155, 225));   // inside 100..160 x 200..230
  EXPECT_FALSE(blue(155, 235));  // below it
  g_object_unref(page);
  page = render(2);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(blue(245, 370));   // inside 100..250.5 x 300..375
  EXPECT_FALSE(blue(255, 370));
  EXPECT_FALSE(blue(245, 378));
  g_object_unref(page);
}

// ---------------------------------------------------------------------------
// Members beside the channel.

TEST_F(PdfComponent, ParametersAndRegistryAndThePasswordIsNeverWritten) {
  const std::string senha = "segredo-Xq7-991";
  obj_->Let("LicNome", "Casa das Tintas Horizonte");
  obj_->Let("LicFilial", int32_t(3));
  obj_->Let("LicCNPJ", "12.345.678/0001-95");
  obj_->Let("DbTipo", int32_t(0));
  obj_->Let("DbArquivo", dir_ + "/Quelt.mdb");
  obj_->Let("DbSenha", senha);
  obj_->Call("Inicializar");
  EXPECT_EQ(vb::CStr(obj_->Get("LicNome")), "Casa das Tintas Horizonte");
  EXPECT_EQ(vb::CStr(obj_->Get("LicFilial")), "3");
  // The password cannot be read back.
  try {
    obj_->Get("DbSenha");
    FAIL() << "DbSenha was readable";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 394);
  }
  EXPECT_NO_THROW(obj_->Call("Registrar", {"Chave", 12.5}));
  EXPECT_NO_THROW(obj_->Call("Deletar", {"Chave"}));
  EXPECT_NO_THROW(obj_->Call("Deletar", {"NuncaRegistrada"}));
  try {
    obj_->Call("Imprimir");
    FAIL();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 438);
  }

  X("DrawText:Falso,Documento");
  std::string pdf = Save();
  // The company is the document's author; the password is nowhere in it,
  // not even in its decompressed streams.
  EXPECT_THAT(Shell("pdfinfo " + Quote(pdf)), HasSubstr("Casa das Tintas Horizonte"));
  EXPECT_THAT(ReadFile(pdf), Not(HasSubstr(senha)));
  std::string plain = dir_ + "/plain.pdf";
  Shell("qpdf --qdf --object-streams=disable " + Quote(pdf) + " " + Quote(plain));
  ASSERT_TRUE(fs::exists(plain));
  EXPECT_THAT(ReadFile(plain), Not(HasSubstr(senha)));
  EXPECT_THAT(ReadFile(plain), HasSubstr("Documento"));  // the check can see text
}

TEST_F(PdfComponent, UnloadControlEndsTheObjectAndANewDocumentIsFresh) {
  X("CurrentX:=50");
  obj_->Call("UnloadControl");
  try {
    X("CurrentX.Get");
    FAIL();
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 438);  // nothing loaded any more
  }
  // A second control side by side with its own document (KillDoc's case).
  ComponentObject& a = Load("a");
  ComponentObject& b = Load("b");
  a.Executar("CurrentX:=11");
  b.Executar("CurrentX:=22");
  EXPECT_EQ(vb::CDbl(a.Executar("CurrentX.Get")), 11);
  EXPECT_EQ(vb::CDbl(b.Executar("CurrentX.Get")), 22);
  Trelmax::Form().RemoveControl("a");
  EXPECT_EQ(vb::CDbl(b.Executar("CurrentX.Get")), 22);
}

TEST_F(PdfComponent, LoadControlAnswersFalseForWhatIsNotAComponent) {
  auto& ctl = Trelmax::Form().AddControl("Trelmax.HostContainer", "x");
  std::string text = dir_ + "/texto.dll";
  std::ofstream(text) << "não sou uma biblioteca";
  EXPECT_FALSE(vb::CBool(ctl.object().Call("LoadControl", {"PdfPrinter", text})));
  EXPECT_FALSE(vb::CBool(ctl.object().Call("LoadControl", {"OutraClasse", std::string(QUELT_PDF_FILE)})));
  EXPECT_FALSE(vb::CBool(ctl.object().Call("LoadControl", {"PdfPrinter", dir_ + "/nada.dll"})));
  // The host file itself is a library, but has no PdfPrinter.
  EXPECT_FALSE(vb::CBool(ctl.object().Call("LoadControl", {"PdfPrinter", std::string(QUELT_HOST_FILE)})));
}

TEST_F(PdfComponent, VersionIsReadFromTheFileWithoutLoadingIt) {
  // A copy at a path never loaded: reading its version must not load it.
  std::string copy = dir_ + "/QueltPdf.dll";
  fs::copy_file(QUELT_PDF_FILE, copy);
  EXPECT_EQ(Trelmax::Form().GetFileVersion(copy), "10.01.001");
  EXPECT_EQ(::dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(Trelmax::Form().FileVersionFormated(copy), "10.01.001.000");
}

}  // namespace
