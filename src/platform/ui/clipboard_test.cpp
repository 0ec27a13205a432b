// The clipboard on a private X server: what a program puts there is read back
// by another program (xclip) after the first has exited.
#include "platform/ui/clipboard.h"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "platform/ui/console_ui.h"
#include "platform/ui/test_support.h"
#include "platform/ui/xvfb_server.h"
#include "vb/error.h"

namespace ui {
namespace {

using ::testing::HasSubstr;
using testing::EnvGuard;
using testing::RunCommand;
using testing::TempDir;
using testing::XvfbServer;

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                        data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A real PNG: a white picture with a black bar, or (noisy) random pixels that
// do not compress, so that the picture is larger than one X request.
std::vector<uint8_t> MakePng(int w, int h, bool noisy) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 10, 10, w / 2, 8);
  cairo_fill(cr);
  cairo_destroy(cr);
  if (noisy) {
    cairo_surface_flush(s);
    std::mt19937 rng(42);
    unsigned char* p = cairo_image_surface_get_data(s);
    for (int i = 0; i < cairo_image_surface_get_stride(s) * h; ++i) p[i] = static_cast<unsigned char>(rng());
    cairo_surface_mark_dirty(s);
  }
  std::vector<uint8_t> png;
  cairo_surface_write_to_png_stream(s, AppendPng, &png);
  cairo_surface_destroy(s);
  return png;
}

// A process that has exited, or is only waiting to be reaped by whoever adopted it.
bool Gone(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

bool GoneWithin(int pid, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Gone(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Gone(pid);
}

class ClipboardOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    XvfbServer& x = XvfbServer::Shared();
    if (!x.ok()) GTEST_SKIP() << "sem servidor X para o teste: " << x.error();
    env_.Set("DISPLAY", x.display());
    env_.Set("WAYLAND_DISPLAY", std::nullopt);
    env_.Set("QUELT_UI", std::string("console"));
  }

  // xclip asks for one target; a stuck owner must not stall the test run.
  testing::RunResult Read(const std::string& target) {
    return RunCommand("timeout 10 xclip -o -selection clipboard -t '" + target + "' 2>/dev/null");
  }

  // Puts something from a separate program that has exited when this returns.
  int PutFromProgram(const std::string& args) {
    return RunCommand(std::string(QUELT_UI_PROBE) + " " + args + " 2>&1").status;
  }

  EnvGuard env_;
  TempDir tmp_;
};

TEST_F(ClipboardOnX, TextOutlivesTheProgramThatPutIt) {
  const std::string path = "/tmp/PDF/Orçamento_000123.PDF";
  ASSERT_EQ(0, PutFromProgram("set-text '" + path + "'"));
  EXPECT_EQ(path, Read("UTF8_STRING").out);
  EXPECT_EQ(path, Read("text/plain;charset=utf-8").out);
  EXPECT_EQ(path, Read("TEXT").out);
  EXPECT_EQ("/tmp/PDF/Or\xE7" "amento_000123.PDF", Read("STRING").out);  // ISO-8859-1

  auto targets = Read("TARGETS");
  EXPECT_EQ(0, targets.status);
  for (const char* t : {"TARGETS", "UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8"})
    EXPECT_THAT(targets.out, HasSubstr(std::string(t) + "\n"));
  EXPECT_THAT(targets.out, ::testing::Not(HasSubstr("image/png")));
  EXPECT_NE(0, Read("image/png").status);  // a text offers no picture
}

TEST_F(ClipboardOnX, PicturesOutliveTheProgramSmallAndLarge) {
  struct Case {
    int w, h;
    bool noisy;  // a large picture travels in INCR chunks
  } cases[] = {{800, 1100, false}, {512, 512, true}};
  for (const Case& c : cases) {
    std::vector<uint8_t> png = MakePng(c.w, c.h, c.noisy);
    if (c.noisy) {
      ASSERT_GT(png.size(), 512u * 1024u);
    }
    std::string file = tmp_.path() + "/receipt.png";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    ASSERT_EQ(0, PutFromProgram("set-png " + file));

    auto got = Read("image/png");
    EXPECT_EQ(0, got.status);
    EXPECT_EQ(png.size(), got.out.size());
    EXPECT_TRUE(got.out == std::string(png.begin(), png.end())) << c.w << "x" << c.h;
    EXPECT_THAT(Read("TARGETS").out, HasSubstr("image/png\n"));
    EXPECT_NE(0, Read("UTF8_STRING").status);  // a picture offers no text
  }
}

TEST_F(ClipboardOnX, TheOwnerLeavesWhenAnotherProgramTakesTheClipboardOrItIsCleared) {
  clipboard::SetText("primeiro");
  int owner = clipboard::LastOwnerPid();
  ASSERT_GT(owner, 0);
  EXPECT_FALSE(Gone(owner));
  // Another program takes the clipboard (and serves one request, then leaves).
  ASSERT_EQ(0, RunCommand("printf outro | timeout 10 xclip -i -selection clipboard -loops 1 >/dev/null 2>&1").status);
  EXPECT_TRUE(GoneWithin(owner, std::chrono::seconds(5)));
  EXPECT_EQ("outro", Read("UTF8_STRING").out);

  // A new put replaces our previous content; clearing leaves nothing to read.
  ConsoleUI console;
  console.ClipboardSetText("segundo");
  int second = clipboard::LastOwnerPid();
  console.ClipboardSetText("terceiro");
  EXPECT_TRUE(GoneWithin(second, std::chrono::seconds(5)));
  EXPECT_EQ("terceiro", Read("UTF8_STRING").out);
  int third = clipboard::LastOwnerPid();
  console.ClipboardClear();
  EXPECT_TRUE(GoneWithin(third, std::chrono::seconds(5)));
  EXPECT_NE(0, Read("UTF8_STRING").status);
}

// ------------------------------------------------ without a usable display

TEST(Clipboard, WithoutADisplayPuttingFailsClearly) {
  EnvGuard env;
  TempDir emptyPath;
  struct Case {
    std::optional<std::string> display, wayland, path;
    std::string description;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt,
       "Área de transferência indisponível: nenhuma tela gráfica (DISPLAY) encontrada."},
      {std::string(""), std::nullopt, std::nullopt,
       "Área de transferência indisponível: nenhuma tela gráfica (DISPLAY) encontrada."},
      {std::string(":9877"), std::nullopt, std::nullopt,
       "Área de transferência indisponível: não foi possível abrir a tela gráfica \":9877\"."},
      {std::nullopt, std::string("wayland-9"), emptyPath.path(),
       "Área de transferência indisponível: sessão Wayland sem tela X (DISPLAY) e sem o programa wl-copy "
       "(pacote wl-clipboard)."},
  };
  for (const Case& c : cases) {
    env.Set("DISPLAY", c.display);
    env.Set("WAYLAND_DISPLAY", c.wayland);
    if (c.path) env.Set("PATH", c.path);
    for (int picture = 0; picture < 2; ++picture) {
      try {
        if (picture) {
          clipboard::SetPng(MakePng(4, 4, false));
        } else {
          clipboard::SetText("x");
        }
        ADD_FAILURE() << "no error for " << c.description;
      } catch (const vb::Error& e) {
        EXPECT_EQ(clipboard::kClipboardUnavailable, e.Number());
        EXPECT_EQ(c.description, e.Description());
      }
    }
    clipboard::Clear();  // nothing to empty: no error either
  }
}

// No compositor here: a stand-in wl-copy records how it was called, which is
// all this side of the exchange decides.
TEST(Clipboard, WaylandWithoutXGoesThroughWlCopy) {
  EnvGuard env;
  TempDir bin;
  const std::string log = bin.path() + "/calls";
  std::ofstream(bin.path() + "/wl-copy") << "#!/bin/sh\n"
                                            "echo \"$*\" >> " << log << "\n"
                                            "cat >> " << log << "\n"
                                            "echo >> " << log << "\n";
  std::filesystem::permissions(bin.path() + "/wl-copy", std::filesystem::perms::owner_all);
  env.Set("DISPLAY", std::nullopt);
  env.Set("WAYLAND_DISPLAY", std::string("wayland-0"));
  env.Set("PATH", bin.path() + ":/usr/bin:/bin");

  clipboard::SetText("/tmp/PDF/Orçamento_000123.PDF");
  clipboard::SetPng(MakePng(4, 4, false));
  clipboard::Clear();
  std::ifstream in(log);
  std::string calls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(0u, calls.find("--type text/plain;charset=utf-8\n/tmp/PDF/Orçamento_000123.PDF\n"));
  EXPECT_THAT(calls, HasSubstr("--type image/png\n\x89PNG"));
  EXPECT_THAT(calls, HasSubstr("\n--clear\n"));

  // A wl-copy that fails is reported, not taken for success.
  std::ofstream(bin.path() + "/wl-copy") << "#!/bin/sh\nexit 3\n";
  try {
    clipboard::SetText("x");
    ADD_FAILURE() << "a failed wl-copy passed";
  } catch (const vb::Error& e) {
    EXPECT_EQ(clipboard::kClipboardUnavailable, e.Number());
    EXPECT_THAT(e.Description(), HasSubstr("wl-copy falhou (código 3)"));
  }
}

TEST(Clipboard, APictureMustBeAPng) {
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0}}) {
    try {
      clipboard::SetPng(bytes);
      ADD_FAILURE() << "accepted a non-PNG";
    } catch (const vb::Error& e) {
      EXPECT_EQ(vb::kInvalidProcedureCall, e.Number());
    }
  }
}

TEST(Clipboard, TextAsLatin1) {
  EXPECT_EQ("Or\xE7" "amento", clipboard::Utf8ToLatin1("Orçamento"));
  EXPECT_EQ("\xC9 \xE3o", clipboard::Utf8ToLatin1("É ão"));
  EXPECT_EQ("? 10", clipboard::Utf8ToLatin1("€ 10"));     // outside ISO-8859-1
  EXPECT_EQ("a?b", clipboard::Utf8ToLatin1("a\xC3" "b"));  // broken sequence
  EXPECT_EQ("", clipboard::Utf8ToLatin1(""));
}

}  // namespace
}  // namespace ui
