// The GTK windows on a private X server: the status window as it is on the
// screen, message boxes answered by clicking their buttons or pressing Enter,
// and the save dialog.
#include "platform/ui/gtk_ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/test_support.h"
#include "platform/ui/xvfb_server.h"

namespace ui {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using testing::EnvGuard;
using testing::TempDir;
using testing::XvfbServer;

class GtkOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    XvfbServer& x = XvfbServer::Shared();
    if (!x.ok()) GTEST_SKIP() << "sem servidor X para o teste: " << x.error();
    env_.Set("DISPLAY", x.display());
    env_.Set("WAYLAND_DISPLAY", std::nullopt);
    // The toolkit keeps recent files and settings under the home folder: a
    // private one, and no desktop services to wait for.
    env_.Set("HOME", home_.path());
    env_.Set("XDG_DATA_HOME", home_.path() + "/data");
    env_.Set("XDG_CONFIG_HOME", home_.path() + "/config");
    env_.Set("XDG_CACHE_HOME", home_.path() + "/cache");
    env_.Set("NO_AT_BRIDGE", std::string("1"));
    env_.Set("GSETTINGS_BACKEND", std::string("memory"));
    gtk_ = std::make_unique<GtkUI>(QUELT_UI_GTK_MODULE_FILE);
    window_ = gtk_->Window();
    ASSERT_NE(nullptr, window_) << gtk_->LoadError();
  }

  EnvGuard env_;
  TempDir home_;
  std::unique_ptr<GtkUI> gtk_;
  WindowModule* window_ = nullptr;
};

bool Dark(uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 96; }
bool White(uint32_t rgb) { return rgb == 0xFFFFFF; }

// How many pixels of a rectangle satisfy a test.
template <typename Test>
int Count(const StatusSnapshot& s, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = y0; y < y1 && y < s.height; ++y)
    for (int x = x0; x < x1 && x < s.width; ++x) n += test(s.pixels[static_cast<size_t>(y) * s.width + x]);
  return n;
}

TEST_F(GtkOnX, StatusWindowAsLaidOutShownChangedAndHidden) {
  gtk_->ShowStatus(StatusWindow{});
  StatusSnapshot s = window_->CurrentStatus();
  ASSERT_TRUE(s.visible);
  // 8175 x 1410 twips at 15 twips per pixel, centred on the 1024 x 768 screen.
  EXPECT_EQ(545, s.width);
  EXPECT_EQ(94, s.height);
  EXPECT_NEAR((1024 - 545) / 2, s.x, 2);
  EXPECT_NEAR((768 - 94) / 2, s.y, 2);
  EXPECT_EQ("Imprimindo comprovante de orçamento ...", s.caption);
  EXPECT_THAT(s.fontFamily, AnyOf("Segoe UI", "Selawik", "Liberation Sans"));
  ASSERT_EQ(size_t(545 * 94), s.pixels.size());

  // White background; the label from (99, 36) px; the pictures at their places.
  EXPECT_TRUE(White(s.pixels[5 * 545 + 5]));
  EXPECT_TRUE(White(s.pixels[90 * 545 + 540]));
  EXPECT_EQ(0, Count(s, 82, 0, 99, 94, Dark));            // nothing between logo and label
  EXPECT_GT(Count(s, 99, 36, 400, 62, Dark), 150);        // the label's text
  EXPECT_EQ(0, Count(s, 99, 0, 400, 30, Dark));           // nothing above it
  EXPECT_GT(Count(s, 16, 16, 80, 80, [](uint32_t p) {     // the blue logo (Image2)
              return (p & 0xFF) > 0x80 && ((p >> 16) & 0xFF) < 0x60;
            }),
            1000);
  EXPECT_GT(Count(s, 408, 24, 519, 72, [](uint32_t p) { return !White(p); }), 800);  // Image1
  EXPECT_EQ(0, Count(s, 0, 0, 545, 14, [](uint32_t p) { return !White(p); }));      // above both

  // The caption changes in place ("Salvando" for a PDF), with the hourglass.
  gtk_->SetMousePointer(vbHourglass);
  StatusWindow saving;
  saving.caption = "Salvando comprovante de orçamento ...";
  gtk_->ShowStatus(saving);
  StatusSnapshot t = window_->CurrentStatus();
  EXPECT_EQ(saving.caption, t.caption);
  EXPECT_TRUE(t.busyCursor);
  EXPECT_NE(Count(s, 99, 36, 200, 62, Dark), Count(t, 99, 36, 200, 62, Dark));
  gtk_->DoEvents();
  gtk_->SetMousePointer(vbDefault);
  EXPECT_FALSE(window_->CurrentStatus().busyCursor);

  gtk_->HideStatus();
  EXPECT_FALSE(window_->CurrentStatus().visible);
}

TEST_F(GtkOnX, MessageBoxesAnsweredByTheirButtonsAndByEnter) {
  gtk_->ShowStatus(StatusWindow{});  // boxes come over the status window
  struct Case {
    std::string prompt;
    int style;
    int press;  // the answer's button, or 0 for Enter
    int answer;
    std::vector<std::string> buttons;
    std::string shown;
  } cases[] = {
      {"/tmp/X.PDF já existe.\nDeseja substituí-lo?", vbYesNo | vbQuestion, vbNo, vbNo, {"Sim", "Não"},
       "/tmp/X.PDF já existe.\nDeseja substituí-lo?"},
      {"O arquivo PDF foi gerado com sucesso.\r\nVocê deseja abri-lo?", vbYesNo | vbQuestion | vbDefaultButton2, 0,
       vbNo, {"Sim", "Não"}, "O arquivo PDF foi gerado com sucesso.\nVocê deseja abri-lo?"},
      {"Erro ao copiar o documento para o arquivo de destino.\r\n\r\nFeche o arquivo.",
       vbRetryCancel | vbExclamation, 0, vbRetry, {"Repetir", "Cancelar"},
       "Erro ao copiar o documento para o arquivo de destino.\n\nFeche o arquivo."},
      {"O orçamento não foi encontrado!", vbCritical, vbOK, vbOK, {"OK"}, "O orçamento não foi encontrado!"},
      {"Tentar?", vbAbortRetryIgnore | vbDefaultButton3, 0, vbIgnore, {"Anular", "Repetir", "Ignorar"}, "Tentar?"},
  };
  for (const Case& c : cases) {
    window_->AnswerNextDialog(c.press);
    EXPECT_EQ(c.answer, gtk_->MsgBox(c.prompt, c.style, "")) << c.prompt;
    DialogRecord d = window_->LastDialog();
    EXPECT_TRUE(d.mapped);
    EXPECT_EQ("ImprimeOrcamento", d.title);
    EXPECT_EQ(c.shown, d.text);
    EXPECT_EQ(c.buttons, d.buttons);
    EXPECT_EQ(c.style & 0x70, d.icon);
  }
  gtk_->HideStatus();
}

TEST_F(GtkOnX, SaveDialogReturnsTheChosenFileWithoutItsOwnReplaceQuestion) {
  TempDir folder;
  std::ofstream(folder.path() + "/existe.pdf") << "%PDF";
  SaveDialogRequest r{"", folder.path(), "Orçamento_000123.PDF", "Arquivo PDF (*.pdf)|*.pdf", "pdf"};

  window_->AnswerNextSave(folder.path() + "/escolhido");  // typed without extension
  EXPECT_EQ(std::optional<std::string>(folder.path() + "/escolhido.pdf"), gtk_->ShowSave(r));
  DialogRecord d = window_->LastDialog();
  EXPECT_TRUE(d.mapped);
  EXPECT_FALSE(d.overwriteConfirmation);
  EXPECT_EQ(folder.path(), d.folder);
  EXPECT_EQ("Orçamento_000123.PDF", d.name);
  EXPECT_THAT(d.filters, ElementsAre("Arquivo PDF (*.pdf)"));
  EXPECT_THAT(d.buttons, ElementsAre("Cancelar", "Salvar"));

  // An existing file comes straight back: the caller asks its own question.
  window_->AnswerNextSave(folder.path() + "/existe.pdf");
  EXPECT_EQ(std::optional<std::string>(folder.path() + "/existe.pdf"), gtk_->ShowSave(r));

  window_->AnswerNextSave(std::nullopt);
  EXPECT_EQ(std::nullopt, gtk_->ShowSave(r));
}

// The clipboard owner is forked from a process that runs the toolkit (and its
// threads): the content must still arrive and outlive nothing of ours.
TEST_F(GtkOnX, ClipboardWhileTheStatusWindowIsShown) {
  gtk_->ShowStatus(StatusWindow{});
  gtk_->ClipboardSetText("/tmp/PDF/Orçamento_000123.PDF");
  auto got = testing::RunCommand("timeout 10 xclip -o -selection clipboard -t UTF8_STRING");
  EXPECT_EQ(0, got.status);
  EXPECT_EQ("/tmp/PDF/Orçamento_000123.PDF", got.out);
  gtk_->ClipboardClear();
  gtk_->HideStatus();
}

}  // namespace
}  // namespace ui
