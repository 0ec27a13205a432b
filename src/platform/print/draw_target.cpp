/*
 * Holds the state shared by every drawing target (font, pen, fill, current position and a handle)
 * and maps the runtime's drawing statements onto the Render* calls that a derived target provides.
 * Numeric setters check their ranges and raise 380; font setters call FontChanged only on a real
 * change, and Face() looks the face up lazily. Print, Line and Circle move the current position
 * after drawing. Each target registers under a handle while it lives so that FromHdc can find it;
 * the page and document members raise "not supported" here.
 */
#include "platform/print/draw_target.h"

#include <cmath>
#include <unordered_map>

#include "vb/error.h"

namespace print {
namespace {

constexpr long kInvalidPropertyValue = 380;
constexpr double kTwoPi = 6.283185307179586;

std::unordered_map<long, DrawTarget*>& Handles() {
  // Allocated once and never freed, so the map stays valid for targets destroyed during static
  // destruction.
  static auto* h = new std::unordered_map<long, DrawTarget*>();
  return *h;
}
long NextHandle() {
  // Each new target's handle is 4 above the last, so no handle is repeated within a run.
  static long next = 0x2A00;
  next += 4;
  return next;
}

[[noreturn]] void RaiseInvalidValue(const char* member) {
  throw vb::Error(kInvalidPropertyValue, {}, member);
}

// Calls f for each line of text (LF or CR LF separated); a trailing break ends
// the last line without starting an empty one only when asked.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  // Example: "a\r\nb\n" gives ("a", false), ("b", false), ("", true).
  size_t start = 0;
  while (true) {
    size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos
                                                                           : lf - start);
    bool last = lf == std::string_view::npos;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line, last);
    if (last) break;
    start = lf + 1;
  }
}

}  // namespace

Rgb ToRgb(Color c) {
  // A set high bit marks a system colour chosen by the low byte; otherwise the low byte is red,
  // the next byte green and the third blue, so 0x0000FF gives pure red.
  std::uint32_t v = static_cast<std::uint32_t>(c);
  if (v & 0x80000000u) {
    switch (v & 0xFF) {
      case 0x05:  // window background
      case 0x0E:  // highlight text
        v = 0xFFFFFF;
        break;
      case 0x0F:  // button face
      case 0x04:  // menu
        v = 0xF0F0F0;
        break;
      case 0x0D:  // highlight
        v = 0xD77800;
        break;
      case 0x10:  // button shadow
      case 0x11:  // grey text
        v = 0xA0A0A0;
        break;
      default:  // window text, button text, menu text ...
        v = 0x000000;
        break;
    }
  }
  return {(v & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0};
}

void RaiseNotSupported(const char* member) { throw vb::Error(vb::kMethodNotSupported, {}, member); }

DrawTarget::DrawTarget() : hdc_(NextHandle()) { Handles()[hdc_] = this; }

DrawTarget::~DrawTarget() { Handles().erase(hdc_); }

DrawTarget* DrawTarget::FromHdc(long hdc) {
  auto& h = Handles();
  auto it = h.find(hdc);
  return it == h.end() ? nullptr : it->second;
}

void DrawTarget::SetScaleMode(int mode) {
  if (mode != vbTwips) RaiseInvalidValue("ScaleMode");
}

const FontFace& DrawTarget::Face() const {
  // The face is looked up on first use and kept in face_ from then on.
  if (!face_) face_ = FontFace::Get(font_.Name, font_.Size, font_.Bold, font_.Italic);
  return *face_;
}

void DrawTarget::SetFontName(const std::string& name) {
  if (name != font_.Name) {
    font_.Name = name;
    FontChanged();
  }
}

void DrawTarget::SetFontSize(double points) {
  // The negated test also rejects NaN.
  if (!(points >= 1 && points <= 2048)) RaiseInvalidValue("FontSize");
  if (points != font_.Size) {
    font_.Size = points;
    FontChanged();
  }
}

void DrawTarget::SetFontBold(bool v) {
  if (v != font_.Bold) {
    font_.Bold = v;
    FontChanged();
  }
}

void DrawTarget::SetFontItalic(bool v) {
  if (v != font_.Italic) {
    font_.Italic = v;
    FontChanged();
  }
}

// The whole font is replaced and FontChanged runs even when the new font equals the old one.
void DrawTarget::SetFont(const StdFont& f) {
  if (!(f.Size >= 1 && f.Size <= 2048)) RaiseInvalidValue("Font");
  font_ = f;
  FontChanged();
}

void DrawTarget::SetFillStyle(int style) {
  if (style < 0 || style > 7) RaiseInvalidValue("FillStyle");
  fillStyle_ = style;
}

void DrawTarget::SetDrawWidth(int w) {
  if (w < 1 || w > 32767) RaiseInvalidValue("DrawWidth");
  drawWidth_ = w;
}

void DrawTarget::SetDrawStyle(int s) {
  if (s < vbSolid || s > vbInsideSolid) RaiseInvalidValue("DrawStyle");
  drawStyle_ = s;
}

double DrawTarget::TextWidth(std::string_view text) const {
  if (text.empty()) return 0;
  const FontFace& face = Face();
  // Multi-line text measures as its widest line, with any CR before an LF ignored.
  if (text.find('\n') == std::string_view::npos) return face.TextWidth(text);
  double widest = 0;
  ForEachLine(text, [&](std::string_view line, bool) { widest = std::max(widest, face.TextWidth(line)); });
  return widest;
}

double DrawTarget::TextHeight(std::string_view text) const {
  // Every LF adds a line, a trailing one included: "a\nb" and "a\n" both count 2 lines, and ""
  // counts 1.
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return Face().Height() * lines;
}

void DrawTarget::Print(std::string_view text, bool newLine) {
  const FontFace& face = Face();
  // Example: Print("ab\ncd", false) from (0,0) draws "ab" at (0,0) and "cd" at (0,H), where H is
  // the face height, and ends at (width of "cd", H).
  ForEachLine(text, [&](std::string_view line, bool last) {
    if (!line.empty()) {
      double w = face.TextWidth(line);
      RenderText(line, x_, y_, w);
      x_ += w;
    }
    if (!last || newLine) {
      x_ = 0;
      y_ += face.Height();
    }
  });
}

void DrawTarget::Line(double x1, double y1, double x2, double y2, std::optional<Color> color,
                      LineKind kind) {
  RenderLine(x1, y1, x2, y2, color.value_or(foreColor_), kind);
  x_ = x2;
  y_ = y2;
}

void DrawTarget::Circle(double x, double y, double radius, std::optional<Color> color,
                        std::optional<double> start, std::optional<double> end,
                        std::optional<double> aspect) {
  for (auto a : {start, end}) {
    // Angles beyond ±2π raise "invalid procedure call", as does an aspect that is not positive
    // (NaN included).
    if (a && (*a < -kTwoPi || *a > kTwoPi)) throw vb::Error(vb::kInvalidProcedureCall, {}, "Circle");
  }
  double ratio = aspect.value_or(1.0);
  if (!(ratio > 0)) throw vb::Error(vb::kInvalidProcedureCall, {}, "Circle");
  // The radius is the longer axis: horizontal when flattened, vertical when tall.
  double rx = ratio <= 1 ? radius : radius / ratio;
  double ry = ratio <= 1 ? radius * ratio : radius;
  // A negative angle asks for a radius drawn to that end of the arc; the arc itself uses the
  // angle's absolute value.
  bool radiusToStart = start && *start < 0;
  bool radiusToEnd = end && *end < 0;
  std::optional<double> s, e;
  // When only one angle is given, the other defaults to 0 for the start or 2π for the end; with
  // neither, the shape is a full ellipse.
  if (start || end) {
    s = std::fabs(start.value_or(0.0));
    e = std::fabs(end.value_or(kTwoPi));
  }
  RenderCircle(x, y, std::fabs(rx), std::fabs(ry), color.value_or(foreColor_), s, e, radiusToStart,
               radiusToEnd);
  x_ = x;
  y_ = y;
}

void DrawTarget::PaintPicture(const Picture& picture, double x1, double y1,
                              std::optional<double> width1, std::optional<double> height1,
                              std::optional<double> x2, std::optional<double> y2,
                              std::optional<double> width2, std::optional<double> height2) {
  if (!picture) throw vb::Error(481, "Imagem inválida", "PaintPicture");
  double w = width1.value_or(picture.Width());
  double h = height1.value_or(picture.Height());
  double sx = x2.value_or(0), sy = y2.value_or(0);
  // The source defaults to the rest of the picture from (sx, sy) and the destination to the
  // picture's size; any zero size draws nothing.
  double sw = width2.value_or(picture.Width() - sx);
  double sh = height2.value_or(picture.Height() - sy);
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return;
  RenderPicture(picture, x1, y1, w, h, sx, sy, sw, sh);
}

void DrawTarget::Cls() {
  RenderCls();
  x_ = y_ = 0;
}

void DrawTarget::SetWidth(double) {
  throw vb::Error(383, "Não é possível definir a propriedade (somente leitura)", "Width");
}
void DrawTarget::SetHeight(double) {
  throw vb::Error(383, "Não é possível definir a propriedade (somente leitura)", "Height");
}

void DrawTarget::NewPage() { RaiseNotSupported("NewPage"); }
void DrawTarget::EndDoc() { RaiseNotSupported("EndDoc"); }
void DrawTarget::KillDoc() { RaiseNotSupported("KillDoc"); }
int DrawTarget::Page() const { RaiseNotSupported("Page"); }
int DrawTarget::Orientation() const { RaiseNotSupported("Orientation"); }
void DrawTarget::SetOrientation(int) { RaiseNotSupported("Orientation"); }

}  // namespace print
