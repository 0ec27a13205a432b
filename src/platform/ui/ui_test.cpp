// Message boxes, the scripted and console implementations, and how the
// implementation is chosen.
#include "platform/ui/ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/console_ui.h"
#include "platform/ui/gtk_ui.h"
#include "platform/ui/test_support.h"

namespace ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::EnvGuard;
using testing::RunCommand;

// ------------------------------------------------------------- DefaultAnswer

TEST(DefaultAnswer, EveryButtonSetAndDefaultButton) {
  // Each case pairs a style with the answer DefaultAnswer must give. The default-button bits
  // choose among the set's buttons and icon bits change nothing. A default beyond the last button
  // falls back to the first, so vbOKCancel with vbDefaultButton3 gives vbOK and vbYesNoCancel with
  // the fourth default, 768, gives vbYes.
  struct Case {
    int style;
    int answer;
  } cases[] = {
      {vbOKOnly, vbOK},
      {vbOKOnly | vbDefaultButton2, vbOK},  // past the last button: the first
      {vbOKCancel, vbOK},
      {vbOKCancel | vbDefaultButton2, vbCancel},
      {vbOKCancel | vbDefaultButton3, vbOK},
      {vbAbortRetryIgnore, vbAbort},
      {vbAbortRetryIgnore | vbDefaultButton2, vbRetry},
      {vbAbortRetryIgnore | vbDefaultButton3, vbIgnore},
      {vbYesNoCancel, vbYes},
      {vbYesNoCancel | vbDefaultButton2, vbNo},
      {vbYesNoCancel | vbDefaultButton3, vbCancel},
      {vbYesNoCancel | 768, vbYes},  // a fourth default button
      {vbYesNo, vbYes},
      {vbYesNo | vbQuestion | vbDefaultButton2, vbNo},
      {vbYesNo | vbDefaultButton3, vbYes},
      {vbRetryCancel | vbExclamation, vbRetry},
      {vbRetryCancel | vbExclamation | vbDefaultButton2, vbCancel},
      {vbCritical, vbOK},
      {vbInformation | vbDefaultButton2, vbOK},
  };
  // The style is streamed so that a failing case names itself; EXPECT_EQ lets the remaining cases
  // run after a failure.
  for (const Case& c : cases) EXPECT_EQ(c.answer, DefaultAnswer(c.style)) << "style " << c.style;
}

// ---------------------------------------------------------------- ScriptedUI

TEST(ScriptedUI, AnswersFromTheQueueThenTheDefaultAndRecordsEveryBox) {
  // The guard installs the scripted implementation for this scope. `answers` is a queue taken from
  // the front, one entry per box.
  ScopedScriptedUI scripted;
  scripted->answers = {vbNo, vbCancel};
  EXPECT_EQ(vbNo, MsgBox("X.PDF já existe.\nDeseja substituí-lo?", vbYesNo | vbQuestion));
  EXPECT_EQ(vbCancel, MsgBox("Feche o arquivo.", vbRetryCancel | vbExclamation, "Outro título"));
  // vbYesNo with vbDefaultButton2 and nothing queued gives vbNo, the answer DefaultAnswer computes
  // for that style.
  EXPECT_EQ(vbNo, MsgBox("Abrir?", vbYesNo | vbQuestion | vbDefaultButton2));  // queue empty
  EXPECT_EQ(vbOK, MsgBox("O orçamento não foi encontrado!", vbCritical));

  // Every box is recorded in call order, whether its answer came from the queue or from the
  // default.
  ASSERT_EQ(4u, scripted->boxes.size());
  EXPECT_EQ("X.PDF já existe.\nDeseja substituí-lo?", scripted->boxes[0].prompt);
  EXPECT_EQ(vbYesNo | vbQuestion, scripted->boxes[0].buttons);
  EXPECT_EQ("ImprimeOrcamento", scripted->boxes[0].title);  // no title: the program's
  EXPECT_EQ("Outro título", scripted->boxes[1].title);
  // The record keeps the answer actually given, here the default one.
  EXPECT_EQ(vbNo, scripted->boxes[2].answer);
  EXPECT_EQ(vbCritical, scripted->boxes[3].buttons);
}

TEST(ScriptedUI, AnAnswerTheBoxCannotGiveStopsTheTest) {
  ScopedScriptedUI scripted;
  scripted->answers = {vbYes};
  // vbYes is not a button of an OK-only box, so the queued answer is refused with std::logic_error
  // instead of being returned.
  EXPECT_THROW(MsgBox("O orçamento não foi encontrado!", vbCritical), std::logic_error);
}

TEST(ScriptedUI, RecordsStatusSaveClipboardAndPointer) {
  ScopedScriptedUI scripted;
  Backend& ui = Current();
  EXPECT_EQ("scripted", ui.Name());

  // A default StatusWindow carries the caption "Imprimindo comprovante de orçamento ...", the
  // first one recorded below.
  StatusWindow w;
  ui.ShowStatus(w);
  ui.ShowStatus(w);  // brought to front again: no new caption
  w.caption = "Salvando comprovante de orçamento ...";
  ui.ShowStatus(w);
  // Only a change of caption adds an entry: three ShowStatus calls give two captions.
  EXPECT_THAT(scripted->statusCaptions,
              ElementsAre("Imprimindo comprovante de orçamento ...", "Salvando comprovante de orçamento ..."));
  ui.HideStatus();
  EXPECT_FALSE(scripted->statusVisible);

  // The save queue holds one path; once it is used up, ShowSave answers as if cancelled.
  scripted->saveAnswers = {std::string("/tmp/a.pdf")};
  SaveDialogRequest r{"", "/tmp/PDF", "Orçamento_000123.PDF", "Arquivo PDF (*.pdf)|*.pdf", "pdf"};
  EXPECT_EQ(std::optional<std::string>("/tmp/a.pdf"), ui.ShowSave(r));
  EXPECT_EQ(std::nullopt, ui.ShowSave(r));  // queue empty: cancelled
  ASSERT_EQ(2u, scripted->saveRequests.size());
  // The cancelled request is recorded too, so the second call sits at index 1.
  EXPECT_EQ("Orçamento_000123.PDF", scripted->saveRequests[1].fileName);

  ui.ClipboardSetText("/tmp/PDF/Orçamento_000123.PDF");
  EXPECT_EQ("/tmp/PDF/Orçamento_000123.PDF", scripted->clipboardText);
  ui.ClipboardClear();
  // ClipboardClear empties the text and is counted once. Putting an image afterwards leaves the
  // text empty and keeps the four bytes as given.
  ui.ClipboardSetImagePng({0x89, 'P', 'N', 'G'});
  EXPECT_EQ("", scripted->clipboardText);
  EXPECT_EQ(4u, scripted->clipboardPng.size());
  EXPECT_EQ(1, scripted->clipboardClears);

  ui.SetMousePointer(vbHourglass);
  // The free DoEvents reaches the current implementation, which counts it.
  DoEvents();
  EXPECT_EQ(vbHourglass, scripted->mousePointer);
  EXPECT_EQ(1, scripted->doEventsCalls);
}

TEST(ScriptedUI, TheGuardRestoresThePreviousImplementation) {
  auto console = std::make_unique<ConsoleUI>();
  Backend* mine = console.get();
  // SetBackend installs the console and returns whatever was installed before, which is kept so it
  // can be put back at the end.
  auto before = SetBackend(std::move(console));
  {
    ScopedScriptedUI scripted;
    // Inside the scope Current() is the scripted object itself; &*scripted is its address.
    EXPECT_EQ(&*scripted, &Current());
  }
  // The guard puts back the implementation it replaced, the console installed above, not a fresh
  // default.
  EXPECT_EQ(mine, &Current());
  // The test leaves the process with the implementation it found.
  SetBackend(std::move(before));
}

// ----------------------------------------------------------------- ConsoleUI

TEST(ConsoleUI, BoxesGoToStandardErrorWithIconTitleTextAndTheAnswerTaken) {
  ConsoleUI console;
  // The cases show the console's layout. The icon gives the bracketed label: Pergunta, Erro,
  // Aviso, Informação, or Mensagem when there is none. An empty title becomes ImprimeOrcamento,
  // and each further prompt line is indented four spaces, with "\r\n" counting as one break. A box
  // with more than an OK button adds the caption of the default button it answers with.
  struct Case {
    std::string prompt;
    int style;
    std::string title;
    int answer;
    std::string written;
  } cases[] = {
      {"/tmp/X.PDF já existe.\nDeseja substituí-lo?", vbYesNo | vbQuestion, "", vbYes,
       "[Pergunta] ImprimeOrcamento: /tmp/X.PDF já existe.\n"
       "    Deseja substituí-lo?\n"
       "    Resposta automática: Sim\n"},
      {"O arquivo PDF foi gerado com sucesso.\r\n/tmp/X.PDF\r\n\r\nVocê deseja abri-lo?",
       vbYesNo | vbQuestion | vbDefaultButton2, "", vbNo,
       "[Pergunta] ImprimeOrcamento: O arquivo PDF foi gerado com sucesso.\n"
       "    /tmp/X.PDF\n"
       "    \n"
       "    Você deseja abri-lo?\n"
       "    Resposta automática: Não\n"},
      {"O orçamento não foi encontrado!", vbCritical, "", vbOK,
       "[Erro] ImprimeOrcamento: O orçamento não foi encontrado!\n"},
      {"Erro ao copiar.", vbRetryCancel | vbExclamation, "Cópia", vbRetry,
       "[Aviso] Cópia: Erro ao copiar.\n    Resposta automática: Repetir\n"},
      {"É necessário atualizar o componente Trelmax.", vbInformation, "", vbOK,
       "[Informação] ImprimeOrcamento: É necessário atualizar o componente Trelmax.\n"},
      {"Erro: x", vbOKOnly, "", vbOK, "[Mensagem] ImprimeOrcamento: Erro: x\n"},
      {"Tentar?", vbAbortRetryIgnore | vbCritical | vbDefaultButton3, "", vbIgnore,
       "[Erro] ImprimeOrcamento: Tentar?\n    Resposta automática: Ignorar\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    int answer = console.MsgBox(c.prompt, c.style, c.title);
    EXPECT_EQ(c.written, ::testing::internal::GetCapturedStderr());
    // For vbYesNo with vbDefaultButton2 the answer is vbNo and the caption written is Não.
    EXPECT_EQ(c.answer, answer) << c.prompt;
  }
}

TEST(ConsoleUI, StatusIsOneLineWhenShownOrChangedAndSaveIsCancelled) {
  ConsoleUI console;
  ::testing::internal::CaptureStderr();
  StatusWindow w;
  console.ShowStatus(w);
  // Showing an unchanged caption again writes nothing, nor do the pointer and DoEvents calls. The
  // three expected lines come from the first show, the new caption, and showing again after
  // HideStatus.
  console.ShowStatus(w);
  console.SetMousePointer(vbHourglass);
  console.DoEvents();
  w.caption = "Salvando comprovante de orçamento ...";
  console.ShowStatus(w);
  console.HideStatus();
  console.ShowStatus(w);
  EXPECT_EQ(
      "ImprimeOrcamento: Imprimindo comprovante de orçamento ...\n"
      "ImprimeOrcamento: Salvando comprovante de orçamento ...\n"
      "ImprimeOrcamento: Salvando comprovante de orçamento ...\n",
      ::testing::internal::GetCapturedStderr());

  ::testing::internal::CaptureStderr();
  // The console offers no file chooser: it names the proposed file, says the save was cancelled
  // and returns nullopt.
  auto chosen = console.ShowSave({"", "/tmp", "Orçamento_000123.PDF", "Arquivo PDF (*.pdf)|*.pdf", "pdf"});
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::nullopt, chosen);
  EXPECT_THAT(said, HasSubstr("Orçamento_000123.PDF"));
  EXPECT_THAT(said, HasSubstr("gravação cancelada"));
}

// ---------------------------------------------- choosing the implementation

class Choice : public ::testing::Test {
 protected:
  // Each test starts with no implementation installed and with the four variables unset, so the
  // host's environment cannot steer the choice.
  void SetUp() override {
    previous_ = SetBackend(nullptr);
    for (const char* v : {"QUELT_UI", "DISPLAY", "WAYLAND_DISPLAY", "QUELT_UI_GTK_MODULE"}) env_.Set(v, std::nullopt);
  }
  // The implementation found before the test is reinstalled.
  void TearDown() override { SetBackend(std::move(previous_)); }

  // The name of the implementation Current() picks now.
  std::string Chosen() {
    // Clearing first makes Current() choose again from the environment as it is now.
    SetBackend(nullptr);
    std::string name = Current().Name();
    // Only a GtkUI can have loaded its module; the flag remembers whether any chosen one had.
    if (auto* gtk = dynamic_cast<GtkUI*>(&Current())) loadedEarly_ = loadedEarly_ || gtk->Loaded();
    // Cleared again so that the chosen implementation does not outlast this case.
    SetBackend(nullptr);
    return name;
  }

  EnvGuard env_;
  std::unique_ptr<Backend> previous_;
  bool loadedEarly_ = false;
};

TEST_F(Choice, ByQueltUiThenByDisplayAndModule) {
  const std::string module = QUELT_UI_GTK_MODULE_FILE;
  // The cases give the order of the rules. A known QUELT_UI wins in any letter case, and an
  // unknown one falls back to the console with a warning. Without QUELT_UI, gtk needs DISPLAY or
  // WAYLAND_DISPLAY and a module file that exists.
  struct Case {
    std::optional<std::string> queltUi, display, wayland, modulePath;
    std::string chosen;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, module, "console"},  // no display
      {std::nullopt, ":57", std::nullopt, module, "gtk"},
      {std::nullopt, std::nullopt, "wayland-0", module, "gtk"},
      {std::nullopt, ":57", std::nullopt, "/nonexistent/quelt_ui_gtk.so", "console"},  // no module
      {"console", ":57", std::nullopt, module, "console"},
      {"CONSOLE", ":57", std::nullopt, module, "console"},
      {"scripted", std::nullopt, std::nullopt, module, "scripted"},
      {"gtk", std::nullopt, std::nullopt, module, "gtk"},  // forced; falls back when a window is shown
      {"qt", std::nullopt, std::nullopt, module, "console"},
  };
  for (const Case& c : cases) {
    env_.Set("QUELT_UI", c.queltUi);
    env_.Set("DISPLAY", c.display);
    env_.Set("WAYLAND_DISPLAY", c.wayland);
    env_.Set("QUELT_UI_GTK_MODULE", c.modulePath);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.chosen, Chosen()) << c.queltUi.value_or("-") << " " << c.display.value_or("-") << " "
                                  << c.wayland.value_or("-") << " " << c.modulePath.value_or("-");
    std::string said = ::testing::internal::GetCapturedStderr();
    if (c.queltUi == "qt") {
      EXPECT_THAT(said, HasSubstr("QUELT_UI=qt desconhecido"));
    }
  }
  // Choosing loads nothing: the module comes with the first window.
  EXPECT_FALSE(loadedEarly_);
}

TEST(GtkModule, IsFoundByEnvironmentThenBesideTheProgramThenInTheBuildTree) {
  EnvGuard env;
  env.Set("QUELT_UI_GTK_MODULE", std::string(QUELT_UI_GTK_MODULE_FILE));
  // A path named by the variable that exists is returned as it stands.
  EXPECT_EQ(std::optional<std::string>(QUELT_UI_GTK_MODULE_FILE), FindGtkModule());
  env.Set("QUELT_UI_GTK_MODULE", std::string("/nonexistent/quelt_ui_gtk.so"));
  EXPECT_EQ(std::nullopt, FindGtkModule());  // named explicitly: nowhere else
  env.Set("QUELT_UI_GTK_MODULE", std::nullopt);
  EXPECT_EQ(std::optional<std::string>(QUELT_UI_GTK_MODULE_FILE), FindGtkModule());  // the build tree's
}

// A fresh program, so that nothing another test mapped can hide a fault.
TEST(ConsoleRun, NeverMapsGtkEvenWithADisplaySet) {
  // The probe is a separate program, so each run starts with no library mapped.
  const std::string probe = QUELT_UI_PROBE;
  struct Case {
    std::string env;
    std::string expected;
  } cases[] = {
      {"QUELT_UI=console DISPLAY=:57", "backend=console answer=7 saved=- gtk=absent\n"},
      {"QUELT_UI= DISPLAY= WAYLAND_DISPLAY=", "backend=console answer=7 saved=- gtk=absent\n"},
  };
  for (const Case& c : cases) {
    // Standard error is dropped; only the probe's one-line report on standard output is compared.
    auto r = RunCommand("env " + c.env + " " + probe + " console-run 2>/dev/null");
    EXPECT_EQ(0, r.status) << c.env;
    EXPECT_EQ(c.expected, r.out) << c.env;
  }
}

TEST(GtkUI, FallsBackToTheConsoleWhenNoDisplayAnswers) {
  // No server listens on display :9876 and gtk is forced, so loading the module fails when the box
  // is shown.
  auto r = RunCommand("env QUELT_UI=gtk DISPLAY=:9876 QUELT_UI_GTK_MODULE=" + std::string(QUELT_UI_GTK_MODULE_FILE) +
               " " + QUELT_UI_PROBE + " msgbox 'Abrir o arquivo?' 292 2>&1");  // YesNo|Question|Default2
  EXPECT_EQ(0, r.status);
  EXPECT_THAT(r.out, HasSubstr("interface gráfica indisponível"));
  EXPECT_THAT(r.out, HasSubstr("[Pergunta] ImprimeOrcamento: Abrir o arquivo?\n    Resposta automática: Não\n"));
  // The probe then prints the answer as a number, 7 being vbNo, the default of style 292.
  EXPECT_THAT(r.out, HasSubstr("\n7\n"));
}

TEST(GtkUI, FallsBackToTheConsoleWhenTheModuleIsMissing) {
  // The path does not exist, so the module fails to load at the first box and every box falls
  // back.
  GtkUI gtk("/nonexistent/quelt_ui_gtk.so");
  ::testing::internal::CaptureStderr();
  // With vbRetryCancel and vbDefaultButton2 the fallback answers vbCancel.
  EXPECT_EQ(vbCancel, gtk.MsgBox("Feche o arquivo.", vbRetryCancel | vbDefaultButton2, ""));
  gtk.MsgBox("Segunda.", vbOKOnly, "");
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(gtk.Loaded());
  EXPECT_THAT(gtk.LoadError(), HasSubstr("/nonexistent/quelt_ui_gtk.so"));
  // The reason is said once, every box still reaches the console.
  EXPECT_EQ(said.find("indisponível"), said.rfind("indisponível"));
  EXPECT_THAT(said, HasSubstr("[Mensagem] ImprimeOrcamento: Segunda.\n"));
}

}  // namespace
}  // namespace ui
