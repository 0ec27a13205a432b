/*
 * Keeps a process-wide list of CUPS destinations and one current Printer, and turns drawing on
 * that Printer into a PDF file that is sent to the scheduler as one job. Drawing starts through
 * Context, which creates a temporary PDF and its Cairo context on first use; SizeCurrentPage gives
 * each page its size and a twips transform with the origin at the printable corner. NewPage ends a
 * page and sizes the next; EndDoc flushes text, closes the surface and hands the file to Send,
 * while KillDoc and the destructor close and delete it. libcups is resolved on first need through
 * Cups(), and printer failures surface as error 482.
 */
#include "platform/print/printer.h"

#include <cairo-pdf.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/sys/on_demand_library.h"
#include "platform/sys/sys.h"
#include "vb/error.h"

namespace print {
namespace {

constexpr long kPrinterError = 482;
const char* const kPrinterErrorText = "Erro de impressora";

// With a detail the message is the fixed text, a colon and the detail, e.g. "Erro de impressora:
// nenhuma impressora instalada"; with an empty detail, the fixed text alone.
[[noreturn]] void RaisePrinterError(const std::string& detail, const char* source) {
  throw vb::Error(kPrinterError,
                  detail.empty() ? kPrinterErrorText : std::string(kPrinterErrorText) + ": " + detail,
                  source);
}

// libcups (and the scheduler's client stack it brings: TLS, Kerberos, Avahi)
// is opened when a printer is first asked for, not at every start of the
// program: a receipt saved as a PDF never needs it.
#define QUELT_CUPS_FUNCTIONS(F)                                                                              \
  F(cupsLastErrorString) F(cupsSetServer) F(cupsGetDests2) F(cupsGetOption) F(cupsFreeDests) F(cupsGetNamedDest) \
  F(cupsCopyDestInfo) F(cupsGetDestMediaDefault) F(cupsFreeDestInfo) F(cupsCreateDestJob)                      \
  F(cupsStartDestDocument) F(cupsWriteRequestData) F(cupsFinishDestDocument) F(cupsCancelDestJob)

// One function pointer per name in the list above, each filled by looking the same name up in the
// library.
struct CupsApi {
  QUELT_CUPS_FUNCTIONS(QUELT_ON_DEMAND_MEMBER)
};

// Library and table are function statics, so loading and lookup run on the first call only; a
// static whose initialiser throws stays uninitialised, so a failed load is tried again on the next
// call and meanwhile raises 482 with the loader's description.
const CupsApi& Cups() {
  static sys::OnDemandLibrary lib("libcups.so.2", "impressão");
  try {
    static const CupsApi api = [] {
      CupsApi a;
#define QUELT_RESOLVE(fn) a.fn = lib.Function<decltype(a.fn)>(#fn);
      QUELT_CUPS_FUNCTIONS(QUELT_RESOLVE)
#undef QUELT_RESOLVE
      return a;
    }();
    return api;
  } catch (const vb::Error& e) {
    RaisePrinterError(e.Description(), "Printer");
  }
}

// CUPS may return null or an empty string; both give the fixed fallback text.
std::string CupsMessage() {
  const char* m = Cups().cupsLastErrorString();
  return m && *m ? m : "o spooler não respondeu";
}

// A4, 210 x 297 mm.
constexpr double kA4Width = 210.0 * 1440 / 25.4;
// About 11905.5 x 16837.8 twips; with no margins set, all of the sheet is printable.
constexpr double kA4Height = 297.0 * 1440 / 25.4;
// CUPS sizes are in hundredths of a millimetre.
double CupsToTwips(int v) { return v * 1440.0 / 2540.0; }

// The list and the current printer live in one function static, built on first use and kept;
// loaded tells "never read" apart from "read and empty".
struct PrinterState {
  std::vector<PrinterInfo> printers;
  bool loaded = false;
  // Destroyed at exit, so that a document left open leaves no temporary file.
  std::unique_ptr<Printer> current;
};
PrinterState& State() {
  static PrinterState s;
  return s;
}

// The list is cleared before CUPS is asked, so if Cups() throws the list stays empty and loaded
// stays false, and the next Printers() call tries again.
void LoadPrinters() {
  PrinterState& s = State();
  s.printers.clear();
  // Forget the scheduler chosen earlier in this thread: CUPS_SERVER is read again.
  Cups().cupsSetServer(nullptr);
  cups_dest_t* dests = nullptr;
  int n = Cups().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i) {
    const cups_dest_t& d = dests[i];
    // Destinations carrying an instance name are skipped, so each queue is listed once.
    if (d.instance) continue;
    PrinterInfo info;
    info.DeviceName = d.name;
    if (const char* v = Cups().cupsGetOption("printer-make-and-model", d.num_options, d.options))
      info.DriverName = v;
    if (const char* v = Cups().cupsGetOption("device-uri", d.num_options, d.options)) info.Port = v;
    info.IsDefault = d.is_default != 0;
    s.printers.push_back(std::move(info));
  }
  // Every string was copied into PrinterInfo above, so the CUPS array can be freed here.
  Cups().cupsFreeDests(n, dests);
  // Byte-wise std::string order, so "Zebra" sorts before "epson".
  std::sort(s.printers.begin(), s.printers.end(),
            [](const PrinterInfo& a, const PrinterInfo& b) { return a.DeviceName < b.DeviceName; });
  s.loaded = true;
}

// The flagged default, else the first by name, else an empty PrinterInfo whose empty DeviceName
// makes Send raise 482.
PrinterInfo DefaultPrinterInfo() {
  const auto& list = Printers();
  for (const auto& p : list)
    if (p.IsDefault) return p;
  return list.empty() ? PrinterInfo{} : list.front();
}

}  // namespace

const std::vector<PrinterInfo>& Printers() {
  if (!State().loaded) LoadPrinters();
  return State().printers;
}

// Created on first request and never replaced: later selections re-target it through
// SetDestination, so references to it stay valid.
Printer& CurrentPrinter() {
  PrinterState& s = State();
  if (!s.current) s.current = std::make_unique<Printer>(DefaultPrinterInfo());
  return *s.current;
}

StdFont CurrentPrinterFont() {
  const PrinterState& s = State();
  return s.current ? s.current->Font() : StdFont{};
}

// The open-document check comes before LoadPrinters, so a refusal leaves the list as it was.
void RefreshPrinters() {
  PrinterState& s = State();
  if (s.current && s.current->DocumentOpen())
    RaisePrinterError("há um documento em andamento", "Printers");
  LoadPrinters();
  if (s.current) s.current->SetDestination(DefaultPrinterInfo());
}

// Names match exactly; SetDestination raises 482 when a document is open.
bool SelectPrinter(const std::string& deviceName) {
  for (const auto& p : Printers()) {
    if (p.DeviceName == deviceName) {
      CurrentPrinter().SetDestination(p);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------

Printer::Printer(PrinterInfo info) : info_(std::move(info)) { ResetState(); }

// The temporary PDF of an unfinished document is closed and deleted; nothing is sent.
Printer::~Printer() {
  if (DocumentOpen()) {
    CloseDocument();
    std::remove(path_.c_str());
  }
}

// FontChanged follows the font reset so the target's font state matches font_; media_ is cleared
// so the next GetMedia asks CUPS about the destination now in info_.
void Printer::ResetState() {
  font_ = StdFont{};  // Arial 10
  fontTransparent_ = true;
  foreColor_ = vbBlack;
  fillColor_ = vbBlack;
  fillStyle_ = vbFSTransparent;
  backColor_ = vbWhite;
  drawWidth_ = 1;
  drawStyle_ = vbSolid;
  FontChanged();
  ResetCursor();
  orientation_ = vbPRORPortrait;
  page_ = 1;
  title_ = sys::ExecutableBaseName();
  media_.reset();
}

// Checked before info_ changes, so an open document keeps its destination and settings.
void Printer::SetDestination(const PrinterInfo& info) {
  if (DocumentOpen()) RaisePrinterError("há um documento em andamento", "Printer");
  info_ = info;
  ResetState();
}

// Computed once and cached in the mutable media_, hence const. Values start as A4 without margins
// and are replaced only when CUPS reports a positive width and length: a width of 21000 hundredths
// of a millimetre gives 21000 * 1440 / 2540 ≈ 11905.5 twips.
const Printer::Media& Printer::GetMedia() const {
  if (media_) return *media_;
  auto m = std::make_unique<Media>();
  m->width = kA4Width;
  m->height = kA4Height;
  if (!info_.DeviceName.empty()) {
    cups_dest_t* dest = Cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, info_.DeviceName.c_str(), nullptr);
    if (dest) {
      cups_dinfo_t* dinfo = Cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
      cups_size_t size{};
      if (dinfo && Cups().cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, dinfo, 0, &size) && size.width > 0 &&
          size.length > 0) {
        m->width = CupsToTwips(size.width);
        m->height = CupsToTwips(size.length);
        m->left = CupsToTwips(size.left);
        m->right = CupsToTwips(size.right);
        m->top = CupsToTwips(size.top);
        m->bottom = CupsToTwips(size.bottom);
      }
      if (dinfo) Cups().cupsFreeDestInfo(dinfo);
      Cups().cupsFreeDests(1, dest);
    }
  }
  media_ = std::move(m);
  return *media_;
}

double Printer::Width() const {
  const Media& m = GetMedia();
  return orientation_ == vbPRORLandscape ? m.height : m.width;
}
double Printer::Height() const {
  const Media& m = GetMedia();
  return orientation_ == vbPRORLandscape ? m.width : m.height;
}
// In landscape the portrait height runs across, so its top and bottom margins are the ones
// subtracted.
double Printer::ScaleWidth() const {
  const Media& m = GetMedia();
  return orientation_ == vbPRORLandscape ? m.height - m.top - m.bottom : m.width - m.left - m.right;
}
double Printer::ScaleHeight() const {
  const Media& m = GetMedia();
  return orientation_ == vbPRORLandscape ? m.width - m.left - m.right : m.height - m.top - m.bottom;
}

// Written as !(twips >= 1440) so NaN is refused too. GetMedia fills media_ before it is written
// through; margins stay as they were.
void Printer::SetWidth(double twips) {
  if (!(twips >= 1440)) throw vb::Error(380, {}, "Width");
  GetMedia();
  (orientation_ == vbPRORLandscape ? media_->height : media_->width) = twips;
  if (DocumentOpen() && !pageDrawn_) SizeCurrentPage();
}

void Printer::SetHeight(double twips) {
  if (!(twips >= 1440)) throw vb::Error(380, {}, "Height");
  GetMedia();
  (orientation_ == vbPRORLandscape ? media_->width : media_->height) = twips;
  if (DocumentOpen() && !pageDrawn_) SizeCurrentPage();
}

// Any value other than the two constants raises 380 and leaves the orientation unchanged.
void Printer::SetOrientation(int orientation) {
  if (orientation != vbPRORPortrait && orientation != vbPRORLandscape)
    throw vb::Error(380, {}, "Orientation");
  orientation_ = orientation;
  if (DocumentOpen() && !pageDrawn_) SizeCurrentPage();
}

// Sizes the page about to be drawn for the current orientation, with the
// origin at the printable area's corner (a landscape sheet is the portrait one
// turned a quarter counter-clockwise: its top margin is the portrait's right).
void Printer::SizeCurrentPage() {
  FlushText();  // text waiting belongs to the transformation being replaced
  const Media& m = GetMedia();
  bool land = orientation_ == vbPRORLandscape;
  double w = land ? m.height : m.width, h = land ? m.width : m.height;
  // In landscape the left margin is the portrait top and the top margin is the portrait right.
  double left = land ? m.top : m.left, top = land ? m.right : m.top;
  cairo_pdf_surface_set_size(surface_, w / kTwipsPerPoint, h / kTwipsPerPoint);
  // The identity reset drops the previous page's transform; translating in points before scaling
  // keeps the margin offset unscaled while drawing coordinates are twips.
  cairo_identity_matrix(cr_);
  cairo_translate(cr_, left / kTwipsPerPoint, top / kTwipsPerPoint);
  cairo_scale(cr_, 1 / kTwipsPerPoint, 1 / kTwipsPerPoint);
  ContextChanged();
}

cairo_t* Printer::Context() {
  if (!cr_) {
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string tmpl = dir + "/quelt-print-XXXXXX.pdf";
    // The suffix length 4 keeps ".pdf" at the end of the name; the descriptor is closed at once
    // because Cairo opens the file by path.
    int fd = mkstemps(tmpl.data(), 4);
    if (fd < 0) RaisePrinterError("não foi possível criar o arquivo temporário do documento", "Printer");
    close(fd);
    path_ = tmpl;
    const Media& m = GetMedia();
    // Created at the portrait sheet size; SizeCurrentPage below resizes it for the orientation.
    surface_ = cairo_pdf_surface_create(path_.c_str(), m.width / kTwipsPerPoint, m.height / kTwipsPerPoint);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      std::string why = cairo_status_to_string(cairo_surface_status(surface_));
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
      std::remove(path_.c_str());
      RaisePrinterError(why, "Printer");
    }
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title_.c_str());
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "ImprimeOrcamento");
    cr_ = cairo_create(surface_);
    pageDrawn_ = false;
    SizeCurrentPage();
  }
  // Each Context call marks the page as drawn, so later size or orientation changes wait for the
  // next page.
  pageDrawn_ = true;
  return cr_;
}

void Printer::NewPage() {
  // Starting a document here is what makes a first NewPage give a blank first page.
  Context();
  FlushText();
  cairo_show_page(cr_);
  ++page_;
  pageDrawn_ = false;
  SizeCurrentPage();
  ResetCursor();
}

void Printer::CloseDocument() {
  ContextChanged();
  if (cr_) cairo_destroy(cr_);
  cr_ = nullptr;
  if (surface_) {
    // Finishing writes out the PDF before the surface is destroyed.
    cairo_surface_finish(surface_);
    cairo_surface_destroy(surface_);
  }
  surface_ = nullptr;
}

void Printer::KillDoc() {
  if (DocumentOpen()) {
    CloseDocument();
    std::remove(path_.c_str());
  }
  page_ = 1;
  ResetCursor();
}

void Printer::EndDoc() {
  if (!DocumentOpen()) return;
  FlushText();
  // Read before CloseDocument, which destroys the surface.
  cairo_status_t status = cairo_surface_status(surface_);
  CloseDocument();
  std::string path = path_;
  page_ = 1;
  ResetCursor();
  // Deletes the temporary file on every exit from here, including a raise from Send; page and
  // cursor are already reset, so a failed send still leaves a fresh document.
  struct Remove {
    std::string p;
    ~Remove() { std::remove(p.c_str()); }
  } remove{path};
  if (status != CAIRO_STATUS_SUCCESS) RaisePrinterError(cairo_status_to_string(status), "Printer.EndDoc");
  Send(path);
}

// One job, one PDF document, through the scheduler's IPP interface.
void Printer::Send(const std::string& path) {
  const char* source = "Printer.EndDoc";
  if (info_.DeviceName.empty()) RaisePrinterError("nenhuma impressora instalada", source);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) RaisePrinterError("documento temporário ilegível", source);
  struct Close {
    FILE* f;
    ~Close() { std::fclose(f); }
  } close{f};

  cups_dest_t* dest = Cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, info_.DeviceName.c_str(), nullptr);
  if (!dest) RaisePrinterError(info_.DeviceName + ": " + CupsMessage(), source);
  cups_dinfo_t* dinfo = Cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  // Frees dinfo and dest; called before each raise below, since raising leaves the function.
  auto cleanup = [&] {
    if (dinfo) Cups().cupsFreeDestInfo(dinfo);
    Cups().cupsFreeDests(1, dest);
  };
  if (!dinfo) {
    std::string why = CupsMessage();
    cleanup();
    RaisePrinterError(info_.DeviceName + ": " + why, source);
  }
  int job = 0;
  // A status above IPP_STATUS_OK_CONFLICTING, or no positive job id, means no job was created.
  if (Cups().cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, dinfo, &job, title_.c_str(), 0, nullptr) >
          IPP_STATUS_OK_CONFLICTING ||
      job <= 0) {
    std::string why = CupsMessage();
    cleanup();
    RaisePrinterError(info_.DeviceName + ": " + why, source);
  }
  bool ok = Cups().cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, dinfo, job, title_.c_str(), CUPS_FORMAT_PDF,
                                  0, nullptr, 1) == HTTP_STATUS_CONTINUE;
  char buf[65536];
  size_t n;
  // Stops at end of file or at the first write the scheduler does not accept.
  while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    ok = Cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, buf, n) == HTTP_STATUS_CONTINUE;
  }
  if (ok) ok = Cups().cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, dinfo) <= IPP_STATUS_OK_CONFLICTING;
  if (!ok) {
    std::string why = CupsMessage();
    // The created job is cancelled, so a partly sent document is not printed.
    Cups().cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
    cleanup();
    RaisePrinterError(info_.DeviceName + ": " + why, source);
  }
  cleanup();
  // Set only after a successful send; a failure leaves the previous id.
  lastJob_ = job;
}

}  // namespace print
