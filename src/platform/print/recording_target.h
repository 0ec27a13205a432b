// A drawing target that draws nothing and records every drawing and document
// call, in twips, with the font in force, so that layout can be asserted
// exactly. Text is measured by the same faces as on the printer and the picture
// box, so positions after Print equal the real targets'.
//
// Dump() gives one line per call, for golden tests:
//   Print (1440,720) Arial 10 bold w=1234.56 "Texto"
//   Line (0,0)-(11000,0) color=&H0& width=1 style=0
//   Box (0,0)-(500,300) color=&H0& width=2 style=0
//   BoxFilled (0,0)-(500,300) color=&HC0C0C0& width=1 style=0
//   Circle (100,100) r=90x90 arc=1.5708..3.1416 color=&H0& width=1
//   PaintPicture 40x30px (30,30) 600x450 from (0,0) 600x450
//   NewPage 2 | EndDoc | KillDoc | Cls | Orientation 2
// Numbers have at most two decimals, without trailing zeros; in texts a double
// quote is doubled.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/print/draw_target.h"

namespace print {

struct RecordedCall {
  enum class Op { kPrint, kLine, kBox, kBoxFilled, kCircle, kPaintPicture, kNewPage, kEndDoc, kKillDoc, kCls, kOrientation };
  Op op;
  std::string text;        // Print: the line printed
  double x = 0, y = 0;     // Print: top-left of the text; Line/Box: first corner; Circle: centre; PaintPicture: destination
  double x2 = 0, y2 = 0;   // Line/Box: second corner
  double width = 0;        // Print: measured width; PaintPicture: destination width
  double height = 0;       // Print: line height; PaintPicture: destination height
  StdFont font;            // Print: the font in force
  Color color = 0;         // Print: ForeColor; shapes: the colour drawn
  int drawWidth = 1, drawStyle = 0;
  double rx = 0, ry = 0;   // Circle radii
  std::optional<double> start, end;  // Circle arc angles (positive)
  int pixelWidth = 0, pixelHeight = 0;  // PaintPicture: the picture's size
  double sx = 0, sy = 0, sw = 0, sh = 0;  // PaintPicture: source rectangle, twips of the picture
  int value = 0;           // NewPage: the new page number; Orientation: the value
};

class RecordingTarget : public DrawTarget {
 public:
  // A target of the given drawable size. paged = false behaves like a picture
  // box: page, document and orientation members raise 438.
  explicit RecordingTarget(double scaleWidth = 11906, double scaleHeight = 16838, bool paged = true);

  double ScaleWidth() const override { return width_; }
  double ScaleHeight() const override { return height_; }
  double Width() const override { return width_; }
  double Height() const override { return height_; }
  void SetSize(double scaleWidth, double scaleHeight) { width_ = scaleWidth; height_ = scaleHeight; }
  void SetWidth(double twips) override { width_ = twips; }
  void SetHeight(double twips) override { height_ = twips; }
  double TwipsPerPixelX() const override { return 15; }
  double TwipsPerPixelY() const override { return 15; }

  void NewPage() override;
  void EndDoc() override;
  void KillDoc() override;
  int Page() const override;
  int Orientation() const override;
  void SetOrientation(int orientation) override;

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  // Only the Print calls.
  std::vector<RecordedCall> Texts() const;
  void Clear() { calls_.clear(); }
  std::string Dump() const;
  static std::string Format(const RecordedCall& c);

 protected:
  void RenderText(std::string_view text, double x, double y, double width) override;
  void RenderLine(double x1, double y1, double x2, double y2, Color color, LineKind kind) override;
  void RenderCircle(double x, double y, double rx, double ry, Color color, std::optional<double> start,
                    std::optional<double> end, bool radiusToStart, bool radiusToEnd) override;
  void RenderPicture(const Picture& picture, double x, double y, double w, double h, double sx,
                     double sy, double sw, double sh) override;
  void RenderCls() override;

 private:
  void RequirePaged(const char* member) const;
  RecordedCall& Add(RecordedCall::Op op);

  double width_, height_;
  bool paged_;
  int page_ = 1;
  int orientation_ = vbPRORPortrait;
  std::vector<RecordedCall> calls_;
};

}  // namespace print
