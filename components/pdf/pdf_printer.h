// PdfPrinter: the PDF component's class. It keeps one document, draws on A4
// pages in points (origin at the top-left corner of the page, y down the page,
// the whole page drawable) and writes the file on "Salvar".
//
// The command channel (Executar) takes one text command and answers one value:
//
//   NewPage:                 Clear                  Salvar:<file>
//   DrawLine:x1,y1,x2,y2     DrawRectangle:x,y,w,h,colour
//   FillRectangle:x,y,w,h,colour                    DrawRoundedRectangle:x,y,w,h
//   DrawText:<flag>,<text>   DrawImage:<file>,x,y,w,h
//   TextWidth:<text>         TextHeight:<text>      (answer: points)
//   <Property>.Get           <Property>:=<value>
//
// Numbers of drawing commands use "." as the decimal sign; property values may
// use "," or "." (the caller's regional notation). Flags are the words for true
// and false ("Verdadeiro"/"Falso", "True"/"False") or a number. Colours are
// decimal whole numbers laid out 0x00BBGGRR. Properties: CurrentX, CurrentY,
// ScaleWidth, ScaleHeight (read only), DrawWidth (points), DrawStyle,
// Orientation (1 portrait, 2 landscape), FillColor, ForeColor, FontName,
// FontSize (points), FontBold, FontItalic, FontUnderline, FontStrikethru.
// Replies are typed: numbers as Double (whole numbers as Long), flags as
// Booleans, names as text; drawing commands answer Empty.
//
// DrawText draws the text with its cell's top at (CurrentX, CurrentY); with the
// flag true the position then moves to the left edge of the next line, with
// false to the end of the text. A text made only of blanks draws nothing and
// measures 0 (TextWidth too): the program moves past a printed blank itself,
// by the width of a "t". A width or height of 0 in DrawImage means the
// picture's own size (96 pixels per inch), keeping its proportions when only
// one of them is 0.
//
// Failures are an error number and a text: 5 for a malformed command or
// value, 13 for a flag or number that is not one, 53 for a missing picture,
// 70/75/76 when the file cannot be written, 380 for an invalid property value,
// 383 for a read-only property, 438 for an unknown command or member.
//
// The database password handed to the component is never kept, written to the
// document or logged.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf_fonts.h"

namespace quelt_pdf {

struct Failure {
  int number;
  std::string text;
};

// A reply crossing back to the host.
struct Reply {
  enum Kind { kEmpty, kBool, kLong, kDouble, kText } kind = kEmpty;
  bool boolean = false;
  std::int64_t integer = 0;
  double number = 0;
  std::string text;
  static Reply Empty() { return {}; }
  static Reply Bool(bool b) { Reply r; r.kind = kBool; r.boolean = b; return r; }
  static Reply Long(std::int64_t v) { Reply r; r.kind = kLong; r.integer = v; return r; }
  static Reply Double(double v) { Reply r; r.kind = kDouble; r.number = v; return r; }
  static Reply Text(std::string v) { Reply r; r.kind = kText; r.text = std::move(v); return r; }
};

class PdfPrinter {
 public:
  PdfPrinter();
  ~PdfPrinter();
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  // The command channel. Throws Failure.
  Reply Executar(std::string_view command);

  // Company and database parameters (LicNome ... DbSenha) and the set-up call.
  void SetParameter(std::string_view name, const std::string& value);  // throws 438 for unknown
  std::string GetParameter(std::string_view name) const;              // DbSenha: 438
  void Inicializar();

  // A value kept for the caller under an identifier.
  void Registrar(const std::string& id, const std::string& value) { registro_[id] = value; }
  void Deletar(const std::string& id) { registro_.erase(id); }

 private:
  // Commands.
  void NewPage();
  void Clear();
  void Salvar(std::string_view file);
  void DrawLine(double x1, double y1, double x2, double y2);
  void DrawRectangle(double x, double y, double w, double h, std::int64_t colour, bool fill);
  void DrawRoundedRectangle(double x, double y, double w, double h);
  void DrawText(bool newLine, std::string_view text);
  void DrawImage(const std::string& file, double x, double y, double w, double h);
  double TextWidth(std::string_view text);
  double TextHeight(std::string_view text);
  Reply GetProperty(std::string_view name);
  void SetProperty(std::string_view name, std::string_view value);

  // Document.
  cairo_t* Page();  // the context of the current page, starting the document when needed
  void EndDocument();
  void PageSize(int orientation, double* w, double* h) const;
  const Face& CurrentFace();
  bool ApplyPen(cairo_t* cr);
  void SetColour(cairo_t* cr, std::int64_t colour);
  void RenderLine(std::string_view line, double x, double y, double* width);
  static cairo_status_t WriteToBuffer(void* closure, const unsigned char* data, unsigned int length);

  // Drawing state (points).
  double currentX_ = 0, currentY_ = 0;
  double drawWidth_ = 0.12;
  int drawStyle_ = 0;
  int orientation_ = 1;
  std::int64_t fillColor_ = 0, foreColor_ = 0;
  std::string fontName_ = "Arial";
  double fontSize_ = 10;
  bool bold_ = false, italic_ = false, underline_ = false, strikethru_ = false;
  const Face* face_ = nullptr;          // for the font properties above; null when changed
  const Face* contextFace_ = nullptr;   // the font set on the context

  // Document.
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::string pdf_;            // the document as Cairo writes it
  bool finished_ = false;      // pdf_ holds a complete saved document
  bool pageHasContent_ = false;
  int pageOrientation_ = 1;
  void ReleaseImages();
  std::unordered_map<std::uint64_t, cairo_surface_t*> images_;  // by content
  std::unordered_set<std::uint64_t> pageImages_;                // drawn on this page
  std::vector<cairo_surface_t*> extraImages_;                   // second drawings on a page

  // Parameters (never the database password).
  std::map<std::string, std::string> parametros_;
  std::map<std::string, std::string> registro_;

  // Plain text waiting to be drawn: consecutive strings of one font and colour
  // go to the document as one run, since the document's cost is per drawing
  // operation, not per glyph. Drawn before anything else is.
  void FlushText();
  std::vector<cairo_glyph_t> glyphs_;
  const Face* batchFace_ = nullptr;
  std::int64_t batchColour_ = 0;
};

}  // namespace quelt_pdf
