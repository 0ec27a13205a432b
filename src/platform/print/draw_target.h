// The drawing surface shared by the printer, the picture box and the recording
// target, with the platform's member names and semantics. Everything is in
// twips (ScaleMode 1), the y axis grows down the page, and colours are
// 0x00BBGGRR.
//
// The cursor, font and pen state and the rules of Print, Line and Circle live
// here, so that every target moves its cursor and measures text identically;
// a target only renders (the protected Render* members). Abstract so that
// tests can record the calls: the real targets are Printer and PictureBox, the
// recording one RecordingTarget.
//
// Failures are vb::Error: 380 for an invalid property value, 438 for a member
// that the target lacks (page operations on a picture box), 482 for printer
// failures (see Printer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/print/fonts.h"
#include "platform/print/picture.h"

namespace print {

// A colour as the platform holds it: 0x00BBGGRR, or a system colour (high bit
// set, e.g. 0x80000005 the window background).
using Color = std::int32_t;
constexpr Color RGB(int r, int g, int b) { return (b << 16) | (g << 8) | r; }
inline constexpr Color vbBlack = 0x000000;
inline constexpr Color vbWhite = 0xFFFFFF;
inline constexpr Color vbRed = 0x0000FF;
inline constexpr Color vbGreen = 0x00FF00;
inline constexpr Color vbBlue = 0xFF0000;
inline constexpr Color vbButtonFace = static_cast<Color>(0x8000000F);
inline constexpr Color vbWindowBackground = static_cast<Color>(0x80000005);
inline constexpr Color vbWindowText = static_cast<Color>(0x80000008);
// Red, green, blue in 0..1 (system colours resolved to their usual values).
struct Rgb {
  double r, g, b;
};
Rgb ToRgb(Color c);

enum ScaleModeConstants : int { vbUser = 0, vbTwips = 1 };
enum DrawStyleConstants : int {
  vbSolid = 0,
  vbDash = 1,
  vbDot = 2,
  vbDashDot = 3,
  vbDashDotDot = 4,
  vbInvisible = 5,
  vbInsideSolid = 6,
};
enum FillStyleConstants : int { vbFSSolid = 0, vbFSTransparent = 1 };
enum PrinterOrientationConstants : int { vbPRORPortrait = 1, vbPRORLandscape = 2 };

// Line's shape: a line, a box outline (the "B" of Line ... , B) or a filled box ("BF").
enum class LineKind { kLine, kBox, kBoxFilled };

// The platform's font object.
struct StdFont {
  std::string Name = "Arial";
  double Size = 10;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool Strikethrough = false;
  bool operator==(const StdFont&) const = default;
};

class DrawTarget {
 public:
  virtual ~DrawTarget();
  DrawTarget(const DrawTarget&) = delete;
  DrawTarget& operator=(const DrawTarget&) = delete;

  // --- Scale -------------------------------------------------------------
  int ScaleMode() const { return vbTwips; }
  // Only twips (1) is supported; anything else raises 380.
  void SetScaleMode(int mode);
  // The drawable area in twips.
  virtual double ScaleWidth() const = 0;
  virtual double ScaleHeight() const = 0;
  // Outer size in twips (printer: the whole sheet; picture box: the box).
  virtual double Width() const = 0;
  virtual double Height() const = 0;
  // Printer: a custom sheet size; picture box: resizes it. Elsewhere 383.
  virtual void SetWidth(double twips);
  virtual void SetHeight(double twips);
  // Twips per device pixel (DrawWidth is in device pixels).
  virtual double TwipsPerPixelX() const = 0;
  virtual double TwipsPerPixelY() const = 0;

  // --- Cursor and text ---------------------------------------------------
  double CurrentX() const { return x_; }
  double CurrentY() const { return y_; }
  void SetCurrentX(double x) { x_ = x; }
  void SetCurrentY(double y) { y_ = y; }

  // Print text at (CurrentX, CurrentY), the top of the text cell at CurrentY.
  // With newLine: CurrentX = 0 and CurrentY += the font's line height (for an
  // empty text too). Without: CurrentX moves just after the text and CurrentY
  // stays. A line break inside the text (LF or CR LF) starts a new line at x 0.
  void Print(std::string_view text = {}, bool newLine = true);

  // Width of the text in twips in the current font (the widest line when it has
  // line breaks); "" measures 0.
  double TextWidth(std::string_view text) const;
  // Height in twips: the font's line height times the number of lines.
  double TextHeight(std::string_view text) const;

  // --- Font ----------------------------------------------------------------
  const std::string& FontName() const { return font_.Name; }
  double FontSize() const { return font_.Size; }
  bool FontBold() const { return font_.Bold; }
  bool FontItalic() const { return font_.Italic; }
  bool FontUnderline() const { return font_.Underline; }
  bool FontStrikethru() const { return font_.Strikethrough; }
  bool FontTransparent() const { return fontTransparent_; }
  void SetFontName(const std::string& name);
  // Sizes from 1 to 2048 points; anything else raises 380.
  void SetFontSize(double points);
  void SetFontBold(bool v);
  void SetFontItalic(bool v);
  void SetFontUnderline(bool v) { font_.Underline = v; }
  void SetFontStrikethru(bool v) { font_.Strikethrough = v; }
  // False paints the text cell with BackColor before the text.
  void SetFontTransparent(bool v) { fontTransparent_ = v; }
  // The font object (Font property).
  const StdFont& Font() const { return font_; }
  void SetFont(const StdFont& f);
  // The face that measures and renders the current font.
  const FontFace& Face() const;
  // The installed font families (Fonts(Index), FontCount).
  int FontCount() const { return print::FontCount(); }
  std::string Fonts(int index) const { return print::FontName(index); }

  // --- Colours and pen -------------------------------------------------------
  Color ForeColor() const { return foreColor_; }
  void SetForeColor(Color c) { foreColor_ = c; }
  Color FillColor() const { return fillColor_; }
  void SetFillColor(Color c) { fillColor_ = c; }
  // 0 solid, 1 transparent (hatches 2..7 are drawn as transparent).
  int FillStyle() const { return fillStyle_; }
  void SetFillStyle(int style);
  Color BackColor() const { return backColor_; }
  // On a picture box, a new background clears what was drawn (as Cls).
  virtual void SetBackColor(Color c) { backColor_ = c; }
  // Line width in device pixels, at least 1 (0 or less raises 380).
  int DrawWidth() const { return drawWidth_; }
  void SetDrawWidth(int w);
  // DrawStyleConstants; dashes show only with DrawWidth 1, as on the platform.
  int DrawStyle() const { return drawStyle_; }
  void SetDrawStyle(int s);

  // --- Graphics --------------------------------------------------------------
  // Line (x1, y1)-(x2, y2), [color], [B|BF]: without a colour, ForeColor. A box
  // outline takes the inside from FillStyle/FillColor. Afterwards the cursor is
  // at (x2, y2).
  void Line(double x1, double y1, double x2, double y2, std::optional<Color> color = {},
            LineKind kind = LineKind::kLine);
  // Circle (x, y), radius, [color], [start], [end], [aspect]: angles in radians
  // from 0 (pointing right) counter-clockwise; start and end draw an arc
  // (a negative angle also draws the radius to that end). Angles beyond 2 pi
  // raise 5. Afterwards the cursor is at the centre.
  void Circle(double x, double y, double radius, std::optional<Color> color = {},
              std::optional<double> start = {}, std::optional<double> end = {},
              std::optional<double> aspect = {});
  // PaintPicture picture, x1, y1, [width1], [height1], [x2], [y2], [width2],
  // [height2]: paints the part (x2, y2, width2, height2) of the picture (twips of
  // the picture, 15 per pixel; default the whole picture) into the rectangle
  // (x1, y1, width1, height1) (default the picture's own size). An empty
  // picture raises 481.
  void PaintPicture(const Picture& picture, double x1, double y1, std::optional<double> width1 = {},
                    std::optional<double> height1 = {}, std::optional<double> x2 = {},
                    std::optional<double> y2 = {}, std::optional<double> width2 = {},
                    std::optional<double> height2 = {});
  // Clears the surface to BackColor; the cursor goes to (0, 0).
  virtual void Cls();

  // --- Pages and documents (the printer's; elsewhere they raise 438) -----------
  virtual void NewPage();
  virtual void EndDoc();
  virtual void KillDoc();
  virtual int Page() const;
  virtual int Orientation() const;
  // 1 portrait or 2 landscape, else 380.
  virtual void SetOrientation(int orientation);

  // The device-context handle stand-in: non-zero, unique while the target lives;
  // FromHdc finds the target again (components that draw "on an hDC" use it).
  long hDC() const { return hdc_; }
  static DrawTarget* FromHdc(long hdc);

 protected:
  DrawTarget();

  // Rendering, in twips, with the state already applied. Text: one line, the top
  // of its cell at y, its width measured by the face.
  virtual void RenderText(std::string_view text, double x, double y, double width) = 0;
  virtual void RenderLine(double x1, double y1, double x2, double y2, Color color, LineKind kind) = 0;
  // An elliptic arc (or a whole ellipse when start and end are empty), angles
  // already made positive; radiusTo* draw the radius to that end.
  virtual void RenderCircle(double x, double y, double rx, double ry, Color color,
                            std::optional<double> start, std::optional<double> end, bool radiusToStart,
                            bool radiusToEnd) = 0;
  virtual void RenderPicture(const Picture& picture, double x, double y, double w, double h,
                             double sx, double sy, double sw, double sh) = 0;
  virtual void RenderCls() = 0;

  // Forgets the cached face (after a font change).
  void FontChanged() { face_ = nullptr; }
  void ResetCursor() { x_ = y_ = 0; }

  StdFont font_;
  bool fontTransparent_ = true;
  Color foreColor_ = vbBlack;
  Color fillColor_ = vbBlack;
  int fillStyle_ = vbFSTransparent;
  Color backColor_ = vbWhite;
  int drawWidth_ = 1;
  int drawStyle_ = vbSolid;

 private:
  double x_ = 0, y_ = 0;
  mutable const FontFace* face_ = nullptr;
  long hdc_;
};

// The 438 error a target raises for a member it lacks.
[[noreturn]] void RaiseNotSupported(const char* member);

}  // namespace print
