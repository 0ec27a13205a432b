// The system printer object and the collection of installed printers, over
// CUPS. A printer is a CUPS destination, known by its name (DeviceName). Pages
// are drawn with Cairo into a PDF file in the temporary folder; EndDoc sends
// that file to the destination as one job (document format application/pdf),
// KillDoc throws it away and nothing reaches the spooler.
//
// The scheduler is the one CUPS clients use: CUPS_SERVER when it is set (tests
// point it at a private scheduler), else the machine's.
//
// Coordinates: (0, 0) is the top-left corner of the printable area of the
// destination's default media; ScaleWidth/ScaleHeight are that area in twips.
// When CUPS does not say (raw queues), the sheet is A4 and all of it is printable.
// Line widths (DrawWidth) are in pixels of a 600 dpi device.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/print/cairo_target.h"

namespace print {

// One installed printer (an item of the Printers collection).
struct PrinterInfo {
  std::string DeviceName;  // the CUPS destination name
  std::string DriverName;  // make and model as CUPS reports it
  std::string Port;        // the device URI
  bool IsDefault = false;  // the scheduler's (or the user's lpoptions) default
};

// The Printers collection: CUPS destinations (no instances), sorted by name, read
// at first use and kept. Empty when the scheduler cannot be reached.
const std::vector<PrinterInfo>& Printers();
// Reads the destinations again (CUPS_SERVER taken afresh) and makes the default
// destination the current printer again. Raises 482 while a document is open.
void RefreshPrinters();

class Printer;
// The Printer object: the current printer, initially the default destination
// (else the first one; with none installed, a printer with an empty
// DeviceName whose EndDoc raises 482). Always the same object: selecting
// another printer re-targets it.
Printer& CurrentPrinter();
// The font of the current printer, without making one: before the Printer
// object is first asked for, the font it would start with (Arial 10), and the
// scheduler is not contacted. For documents that start in the printer's font
// but are not printed by it (the PDF component).
StdFont CurrentPrinterFont();
// Makes the destination whose DeviceName equals deviceName exactly (letter
// case included) the current printer; returns false and changes nothing when
// none does. Raises 482 while the current printer has a document open.
bool SelectPrinter(const std::string& deviceName);

class Printer : public CairoTarget {
 public:
  explicit Printer(PrinterInfo info = {});
  // A document still open is abandoned, as KillDoc does.
  ~Printer() override;

  const std::string& DeviceName() const { return info_.DeviceName; }
  const std::string& DriverName() const { return info_.DriverName; }
  const std::string& Port() const { return info_.Port; }
  // Points the printer at another destination; properties go back to their
  // defaults. Raises 482 while a document is open.
  void SetDestination(const PrinterInfo& info);

  // Printable area and whole sheet, in twips, for the current orientation. The
  // first call asks CUPS for the default media.
  double ScaleWidth() const override;
  double ScaleHeight() const override;
  double Width() const override;
  double Height() const override;
  // A custom sheet size (in the current orientation), margins kept; applies to
  // the page being drawn while it is blank, else to the next. Below one inch
  // raises 380.
  void SetWidth(double twips) override;
  void SetHeight(double twips) override;
  double TwipsPerPixelX() const override { return 1440.0 / kDotsPerInch; }
  double TwipsPerPixelY() const override { return 1440.0 / kDotsPerInch; }

  // Ends the page: the next drawing goes on a new sheet (a document is started
  // if none was, so a NewPage first gives a blank first page). CurrentX and
  // CurrentY go to 0 and Page grows by one.
  void NewPage() override;
  // Sends the document to the destination as one PDF job and starts afresh
  // (Page 1). Nothing drawn: nothing is sent. Raises 482 ("Erro de impressora:
  // " + the scheduler's message) when the job cannot be delivered; the
  // document is gone either way.
  void EndDoc() override;
  // Abandons the document: nothing reaches the spooler.
  void KillDoc() override;
  // The page being drawn, from 1.
  int Page() const override { return page_; }
  int Orientation() const override { return orientation_; }
  // Applies to the page being drawn while it is still blank, else to the next.
  void SetOrientation(int orientation) override;
  void Cls() override { RaiseNotSupported("Cls"); }

  // The job's title in the spooler (the program's name by default).
  const std::string& DocumentTitle() const { return title_; }
  void SetDocumentTitle(const std::string& t) { title_ = t; }
  // Whether a document has been started and not yet ended or abandoned.
  bool DocumentOpen() const { return cr_ != nullptr; }
  // The CUPS job id of the last document sent, 0 before the first.
  int LastJobId() const { return lastJob_; }

  static constexpr double kDotsPerInch = 600;

 protected:
  cairo_t* Context() override;
  void RenderCls() override {}

 private:
  struct Media {
    double width = 0, height = 0;                      // sheet, portrait, twips
    double left = 0, top = 0, right = 0, bottom = 0;   // margins, twips
  };
  const Media& GetMedia() const;
  void ResetState();
  void CloseDocument();  // ends the Cairo side and deletes nothing
  void Send(const std::string& path);
  void SizeCurrentPage();

  PrinterInfo info_;
  std::string title_;
  mutable std::unique_ptr<Media> media_;
  int orientation_ = vbPRORPortrait;
  int page_ = 1;
  bool pageDrawn_ = false;
  int lastJob_ = 0;
  std::string path_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace print
