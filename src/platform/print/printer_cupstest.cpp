// The printer against a real, private CUPS scheduler on loopback (started by
// scripts/cupsd-start for this test program and stopped at its end): jobs are
// read back from the queue's output folder with poppler's pdftotext.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/print/printer.h"
#include "vb/error.h"

namespace print {
namespace {

namespace fs = std::filesystem;

// status is pclose's raw wait status, so 0 means the command ran and exited with 0; -1 means popen
// failed.
struct RunResult {
  int status;
  std::string out;
};

// Runs cmd through the shell with its error output discarded and returns everything it wrote to
// standard output. The call blocks until the command exits.
RunResult Sh(const std::string& cmd) {
  RunResult r{-1, {}};
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  r.status = pclose(p);
  return r;
}

// One word from pdftotext's bounding-box output. The coordinates are in points; the tests compare
// them with twip positions divided by 20.
struct Word {
  int page;
  std::string text;
  double xMin, yMin, xMax, yMax;
};

// The words of a PDF with their boxes in points, as pdftotext -bbox gives them.
std::vector<Word> ReadWords(const std::string& pdf) {
  // The path is single-quoted for the shell, and "-" sends the result to standard output.
  RunResult r = Sh("pdftotext -bbox '" + pdf + "' -");
  std::vector<Word> words;
  int page = 0;
  std::regex wordRe(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    // page goes up at each page element, so words on the first page get 1.
    if (line.find("<page ") != std::string::npos) ++page;
    std::smatch m;
    // Only the first word element on a line is taken, and the parse expects one per line. A value
    // with a sign or an exponent does not match the pattern, so that word is dropped.
    if (std::regex_search(line, m, wordRe))
      words.push_back({page, m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return words;
}

// A PrinterInfo that carries only a queue name, enough to build a Printer for a queue that
// Printers() does not list.
PrinterInfo Named(const std::string& name) {
  PrinterInfo info;
  info.DeviceName = name;
  return info;
}

// Returns the first word whose text is exactly equal, or nullptr. The pointer stays valid while
// words is alive and unchanged.
const Word* Find(const std::vector<Word>& words, const std::string& text) {
  for (const auto& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

class PrinterCupsTest : public ::testing::Test {
 protected:
  // Runs once before all tests. It gives the process its own HOME and TMPDIR under a per-PID
  // folder and starts the scheduler with the queues QueltTeste and Outra. It then reads back the
  // KEY=VALUE lines that the script writes and points CUPS_SERVER at the scheduler before
  // RefreshPrinters loads the queue list.
  static void SetUpTestSuite() {
    home_ = fs::temp_directory_path() / ("quelt-print-home-" + std::to_string(getpid()));
    fs::create_directories(home_ / "tmp");
    // The user's own lpoptions and temporary folder stay out of it.
    setenv("HOME", home_.c_str(), 1);
    // With TMPDIR redirected, FilesIn(home_ / "tmp") counts only the files the printer spools.
    setenv("TMPDIR", (home_ / "tmp").c_str(), 1);
    std::string envFile = (home_ / "cupsd.env").string();
    RunResult r = Sh(std::string(QUELT_SOURCE_DIR) + "/scripts/cupsd-start -p QueltTeste -p Outra -o '" +
                      envFile + "'");
    // On failure the ASSERT returns from here with env_ empty, and SetUp then skips every test.
    ASSERT_EQ(r.status, 0) << "the private scheduler did not start";
    std::ifstream f(envFile);
    std::string line;
    while (std::getline(f, line)) {
      auto eq = line.find('=');
      // Each line is split at its first '=', so a value may contain '='; lines without '=' are
      // ignored.
      if (eq != std::string::npos) env_[line.substr(0, eq)] = line.substr(eq + 1);
    }
    setenv("CUPS_SERVER", env_["CUPS_SERVER"].c_str(), 1);
    RefreshPrinters();
  }

  // Stops the scheduler only when the script reported its folder, then deletes the whole private
  // home.
  static void TearDownTestSuite() {
    if (!env_["QUELT_CUPSD_DIR"].empty())
      Sh(std::string(QUELT_SOURCE_DIR) + "/scripts/cupsd-stop '" + env_["QUELT_CUPSD_DIR"] + "'");
    fs::remove_all(home_);
  }

  void SetUp() override {
    if (env_["CUPS_SERVER"].empty()) GTEST_SKIP() << "no scheduler";
  }

  static std::string Output(const std::string& queue) { return env_["QUELT_CUPSD_OUTPUT"] + "/" + queue; }
  static std::string Server() { return env_["CUPS_SERVER"]; }

  // Waits for the backend to deliver a job into the queue's folder.
  static std::string WaitForJob(const std::string& queue, int job) {
    // The queue's backend writes each job as job-<id> in the queue's output folder.
    std::string path = Output(queue) + "/job-" + std::to_string(job);
    // Polls every 100 ms for at most 150 tries, about 15 seconds; on timeout the result is an
    // empty path.
    for (int i = 0; i < 150 && !fs::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return fs::exists(path) ? path : std::string();
  }

  static size_t CompletedJobs() {
    RunResult r = Sh("lpstat -h " + Server() + " -W completed -o");
    // Counts output lines, one per completed job in lpstat's listing.
    return std::count(r.out.begin(), r.out.end(), '\n');
  }

  static size_t FilesIn(const fs::path& dir) {
    size_t n = 0;
    // Only regular files count; subfolders do not.
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
  }

  static fs::path home_;
  static std::map<std::string, std::string> env_;
};

fs::path PrinterCupsTest::home_;
std::map<std::string, std::string> PrinterCupsTest::env_;

TEST_F(PrinterCupsTest, PrintersAreTheSchedulersQueuesAndTheDefaultIsCurrent) {
  const auto& list = Printers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].DeviceName, "Outra");
  EXPECT_EQ(list[1].DeviceName, "QueltTeste");
  EXPECT_TRUE(list[1].IsDefault);
  // rfind with position 0 returns 0 only when Port starts with "quelt-out:".
  EXPECT_EQ(list[1].Port.rfind("quelt-out:", 0), 0u) << list[1].Port;
  EXPECT_EQ(CurrentPrinter().DeviceName(), "QueltTeste");
}

TEST_F(PrinterCupsTest, OnlyTheExactNameSelectsAPrinter) {
  ASSERT_EQ(CurrentPrinter().DeviceName(), "QueltTeste");
  // Names compare case-sensitively and without trimming, and a failed selection leaves the current
  // printer as it was.
  EXPECT_FALSE(SelectPrinter("outra"));
  EXPECT_FALSE(SelectPrinter("OUTRA"));
  EXPECT_FALSE(SelectPrinter("Outra "));
  EXPECT_FALSE(SelectPrinter(""));
  EXPECT_EQ(CurrentPrinter().DeviceName(), "QueltTeste");
  Printer* before = &CurrentPrinter();
  EXPECT_TRUE(SelectPrinter("Outra"));
  EXPECT_EQ(CurrentPrinter().DeviceName(), "Outra");
  EXPECT_EQ(&CurrentPrinter(), before);  // the same Printer object, re-targeted
  // Restores the default, because later tests share CurrentPrinter and expect QueltTeste.
  EXPECT_TRUE(SelectPrinter("QueltTeste"));
}

TEST_F(PrinterCupsTest, ScaleIsThePrintableAreaOfTheDefaultMedia) {
  // A raw queue says nothing about its paper: all of an A4 sheet.
  Printer raw(Printers()[1]);
  // 11905.5 is A4's 595.276 pt times 20, and 16837.8 is 841.89 pt times 20, so with no margins
  // known the whole sheet is drawable.
  EXPECT_NEAR(raw.ScaleWidth(), 11905.5, 0.1);
  EXPECT_NEAR(raw.ScaleHeight(), 16837.8, 0.1);
  raw.SetOrientation(vbPRORLandscape);
  EXPECT_NEAR(raw.ScaleWidth(), 16837.8, 0.1);
  EXPECT_NEAR(raw.ScaleHeight(), 11905.5, 0.1);

  // A queue whose driver description gives Letter with margins of 1/4" and 1/2".
  std::string ppd = (home_ / "carta.ppd").string();
  std::ofstream(ppd) << R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CARTA.PPD"
*Manufacturer: "Quelt"
*Product: "(Carta)"
*ModelName: "Quelt Carta"
*ShortNickName: "Quelt Carta"
*NickName: "Quelt Carta"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "18 36 594 756"
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension A4/A4: "595 842"
)ppd";
  // Creates the queue Carta on the private scheduler with the PPD above, and -E enables it. The
  // printer list is not refreshed, so Named builds the Printer.
  ASSERT_EQ(Sh("lpadmin -h " + Server() + " -p Carta -v quelt-out:" + Output("Carta") + " -P '" + ppd +
                "' -E")
                .status,
            0);
  Printer letter(Named("Carta"));
  // Letter is 612 x 792 pt, which is 12240 x 15840 twips. ImageableArea 18 36 594 756 leaves 18 pt
  // (360 twips) at each side and 36 pt (720 twips) at top and bottom, so the scale is 11520 x
  // 14400.
  EXPECT_NEAR(letter.Width(), 12240, 0.5);
  EXPECT_NEAR(letter.Height(), 15840, 0.5);
  EXPECT_NEAR(letter.ScaleWidth(), 12240 - 2 * 360, 0.5);
  EXPECT_NEAR(letter.ScaleHeight(), 15840 - 2 * 720, 0.5);
}

TEST_F(PrinterCupsTest, DocumentIsSpooledAsOnePdfWithTheTextsWhereTheyWereDrawn) {
  Printer& p = CurrentPrinter();
  ASSERT_EQ(p.DeviceName(), "QueltTeste");
  p.SetFontName("Arial");
  p.SetFontSize(12);
  p.SetCurrentX(1440);
  p.SetCurrentY(1440);
  // Measured before printing, so it can be compared with the width pdftotext reports, which is w /
  // 20 in points.
  double w = p.TextWidth("Orçamento");
  p.Print("Orçamento", false);
  p.SetFontBold(true);
  p.SetCurrentX(2880);
  p.SetCurrentY(2880);
  p.Print("Total", true);
  p.Line(0, 4000, 5000, 4000);
  EXPECT_EQ(p.Page(), 1);
  p.SetOrientation(vbPRORLandscape);  // the page is drawn: it applies to the next one
  p.NewPage();
  EXPECT_EQ(p.Page(), 2);
  p.SetFontBold(false);
  p.SetCurrentX(720);
  p.SetCurrentY(720);
  p.Print("Página", false);
  EXPECT_TRUE(p.DocumentOpen());
  p.EndDoc();
  EXPECT_FALSE(p.DocumentOpen());
  // EndDoc closes the document and sets the page back to 1.
  EXPECT_EQ(p.Page(), 1);
  ASSERT_GT(p.LastJobId(), 0);

  std::string job = WaitForJob("QueltTeste", p.LastJobId());
  ASSERT_FALSE(job.empty()) << "the job never reached the queue's device";
  RunResult info = Sh("pdfinfo '" + job + "'");
  // pdfinfo pads "Pages:" to a fixed column. Without -f it reports the first page, which must be
  // A4 portrait; page 2 must show the same sizes swapped.
  EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("x 841.89 pts (A4)"), std::string::npos) << info.out;
  RunResult second = Sh("pdfinfo -f 2 -l 2 '" + job + "'");
  EXPECT_NE(second.out.find("841.89 x 595.276 pts"), std::string::npos) << second.out;

  auto words = ReadWords(job);
  const Word* o = Find(words, "Orçamento");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->page, 1);
  EXPECT_NEAR(o->xMin, 72, 0.05);  // 1440 twips = 72 points
  EXPECT_NEAR(o->xMax - o->xMin, w / 20, 0.05);
  // The top of the text cell is at CurrentY: the font's ascent below it is the baseline.
  EXPECT_NEAR(o->yMin, 72, 1.0);
  const Word* t = Find(words, "Total");
  ASSERT_NE(t, nullptr);
  // 2880 twips is 144 pt.
  EXPECT_NEAR(t->xMin, 144, 0.05);
  EXPECT_NEAR(t->yMin, 144, 1.0);
  const Word* pg = Find(words, "Página");
  ASSERT_NE(pg, nullptr);
  EXPECT_EQ(pg->page, 2);
  // 720 twips is 36 pt, on the landscape second page.
  EXPECT_NEAR(pg->xMin, 36, 0.05);
  EXPECT_NEAR(pg->yMin, 36, 1.0);

  // Back to portrait so later tests start from the default orientation.
  p.SetOrientation(vbPRORPortrait);
  // lpstat names jobs as queue-id, so finding ours among the completed ones shows the scheduler
  // finished it.
  EXPECT_NE(Sh("lpstat -h " + Server() + " -W completed -o").out.find("QueltTeste-" +
                                                                         std::to_string(p.LastJobId())),
            std::string::npos);
  EXPECT_EQ(FilesIn(home_ / "tmp"), 0u) << "the document's temporary file was left behind";
}

TEST_F(PrinterCupsTest, KillDocLeavesNoJob) {
  // Baseline counts, so the checks hold whatever earlier tests left behind.
  size_t completed = CompletedJobs();
  size_t files = FilesIn(Output("QueltTeste"));
  Printer& p = CurrentPrinter();
  int lastJob = p.LastJobId();
  p.Print("descartado");
  p.NewPage();
  p.Print("também descartado");
  // While drawing, the open document exists as one file in TMPDIR.
  EXPECT_EQ(FilesIn(home_ / "tmp"), 1u);  // the document being drawn
  p.KillDoc();
  EXPECT_FALSE(p.DocumentOpen());
  EXPECT_EQ(p.Page(), 1);
  EXPECT_EQ(FilesIn(home_ / "tmp"), 0u);
  // An EndDoc after KillDoc sends no job, so LastJobId keeps its old value.
  p.EndDoc();  // nothing left to send
  EXPECT_EQ(p.LastJobId(), lastJob);
  // Gives the scheduler time to show a job, had one been sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(CompletedJobs(), completed);
  // Empty output means no job is pending on any queue.
  EXPECT_EQ(Sh("lpstat -h " + Server() + " -o").out, "");
  EXPECT_EQ(FilesIn(Output("QueltTeste")), files);
}

TEST_F(PrinterCupsTest, AnUnreachableSpoolerIsAPrinterError) {
  // Built while the real scheduler is reachable; it keeps its queue name after the server changes.
  Printer p(Named("QueltTeste"));
  std::string server = Server();
  // A port nobody listens on.
  setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  // Reloading from the dead server empties the list, and CurrentPrinter is left with an empty
  // name.
  RefreshPrinters();
  EXPECT_TRUE(Printers().empty());
  EXPECT_EQ(CurrentPrinter().DeviceName(), "");
  p.Print("perdido");
  try {
    // Spooling fails, so EndDoc must throw vb::Error 482 with a description that starts with the
    // queue name, and the document must end up closed.
    p.EndDoc();
    ADD_FAILURE() << "EndDoc reported success";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 482);
    EXPECT_EQ(e.Description().rfind("Erro de impressora: QueltTeste: ", 0), 0u) << e.Description();
  }
  EXPECT_FALSE(p.DocumentOpen());
  // With no printer at all, a document has nowhere to go.
  CurrentPrinter().Print("sem impressora");
  try {
    CurrentPrinter().EndDoc();
    ADD_FAILURE() << "EndDoc reported success";
  } catch (const vb::Error& e) {
    EXPECT_EQ(e.Number(), 482);
    EXPECT_EQ(e.Description(), "Erro de impressora: nenhuma impressora instalada");
  }
  // Neither failed send leaves its temporary file behind.
  EXPECT_EQ(FilesIn(home_ / "tmp"), 0u);
  // Restores the real server and reloads, so the default queue becomes current again for later
  // tests.
  setenv("CUPS_SERVER", server.c_str(), 1);
  RefreshPrinters();
  EXPECT_EQ(CurrentPrinter().DeviceName(), "QueltTeste");
}

}  // namespace
}  // namespace print
