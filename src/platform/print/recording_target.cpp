/*
 * Implements the drawing hooks and paged document members by appending RecordedCall entries to
 * calls_ instead of drawing. Add copies the font, DrawWidth and DrawStyle in force into each
 * entry, so later changes do not alter calls already recorded. page_, orientation_ and the
 * width_/height_ pair change through NewPage, EndDoc, KillDoc and SetOrientation, each of which is
 * also recorded. Format turns one entry into a text line and Dump joins them for comparison.
 */
#include "platform/print/recording_target.h"

#include <cstdio>

#include "vb/error.h"

namespace print {
namespace {

// Formats with two decimals, then strips trailing zeros and a bare point: 1234.50 gives "1234.5",
// 720.00 gives "720", and -0.004 gives "-0.00", then "-0", then "0". %.2f always writes a point,
// so the zero stripping never reaches the integer digits.
std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string Hex(Color c) {
  char buf[32];
  // Upper-case hex with no leading zeros between &H and &, so black (0) is "&H0&".
  std::snprintf(buf, sizeof buf, "&H%X&", static_cast<unsigned>(c));
  return buf;
}

// Wraps the text in double quotes and doubles any quote inside it: a"b becomes "a""b".
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

std::string Point(double x, double y) { return "(" + Num(x) + "," + Num(y) + ")"; }

}  // namespace

RecordingTarget::RecordingTarget(double scaleWidth, double scaleHeight, bool paged)
    : width_(scaleWidth), height_(scaleHeight), paged_(paged) {}

// The returned reference points into calls_ and is only good until the next Add, whose push_back
// may reallocate.
RecordedCall& RecordingTarget::Add(RecordedCall::Op op) {
  RecordedCall c;
  c.op = op;
  c.font = font_;
  c.drawWidth = drawWidth_;
  c.drawStyle = drawStyle_;
  calls_.push_back(std::move(c));
  return calls_.back();
}

void RecordingTarget::RequirePaged(const char* member) const {
  // A non-paged target raises through RaiseNotSupported with the member's name.
  if (!paged_) RaiseNotSupported(member);
}

void RecordingTarget::RenderText(std::string_view text, double x, double y, double width) {
  RecordedCall& c = Add(RecordedCall::Op::kPrint);
  c.text = std::string(text);
  c.x = x;
  c.y = y;
  c.width = width;
  // The height is the current face's line height, not a measurement of this text.
  c.height = Face().Height();
  c.color = foreColor_;
}

void RecordingTarget::RenderLine(double x1, double y1, double x2, double y2, Color color, LineKind kind) {
  // Any kind other than kLine or kBox is recorded as kBoxFilled.
  RecordedCall& c = Add(kind == LineKind::kLine  ? RecordedCall::Op::kLine
                        : kind == LineKind::kBox ? RecordedCall::Op::kBox
                                                 : RecordedCall::Op::kBoxFilled);
  c.x = x1;
  c.y = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.color = color;
}

// The two trailing flags are accepted but not recorded.
void RecordingTarget::RenderCircle(double x, double y, double rx, double ry, Color color,
                                   std::optional<double> start, std::optional<double> end, bool, bool) {
  RecordedCall& c = Add(RecordedCall::Op::kCircle);
  c.x = x;
  c.y = y;
  c.rx = rx;
  c.ry = ry;
  c.start = start;
  c.end = end;
  c.color = color;
}

void RecordingTarget::RenderPicture(const Picture& picture, double x, double y, double w, double h,
                                    double sx, double sy, double sw, double sh) {
  RecordedCall& c = Add(RecordedCall::Op::kPaintPicture);
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  // The picture's pixel size is kept next to the twip rectangles so that Dump shows both.
  c.pixelWidth = picture.PixelWidth();
  c.pixelHeight = picture.PixelHeight();
  c.sx = sx;
  c.sy = sy;
  c.sw = sw;
  c.sh = sh;
}

void RecordingTarget::RenderCls() { Add(RecordedCall::Op::kCls); }

void RecordingTarget::NewPage() {
  RequirePaged("NewPage");
  // The number goes up before the call is recorded, so the first NewPage records 2.
  ++page_;
  Add(RecordedCall::Op::kNewPage).value = page_;
  ResetCursor();
}

void RecordingTarget::EndDoc() {
  RequirePaged("EndDoc");
  Add(RecordedCall::Op::kEndDoc);
  // The recorded calls are kept; only the page number and the cursor start over.
  page_ = 1;
  ResetCursor();
}

void RecordingTarget::KillDoc() {
  RequirePaged("KillDoc");
  Add(RecordedCall::Op::kKillDoc);
  page_ = 1;
  ResetCursor();
}

int RecordingTarget::Page() const {
  RequirePaged("Page");
  return page_;
}

int RecordingTarget::Orientation() const {
  RequirePaged("Orientation");
  return orientation_;
}

void RecordingTarget::SetOrientation(int orientation) {
  RequirePaged("Orientation");
  // Any other value raises vb::Error 380 before anything changes.
  if (orientation != vbPRORPortrait && orientation != vbPRORLandscape)
    throw vb::Error(380, {}, "Orientation");
  // Swaps only on a real change, so setting landscape twice keeps landscape sizes; the call is
  // recorded even when the value is unchanged.
  if (orientation != orientation_) std::swap(width_, height_);
  orientation_ = orientation;
  Add(RecordedCall::Op::kOrientation).value = orientation;
}

// Returns copies, so later Adds do not change the result.
std::vector<RecordedCall> RecordingTarget::Texts() const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_)
    if (c.op == RecordedCall::Op::kPrint) out.push_back(c);
  return out;
}

std::string RecordingTarget::Format(const RecordedCall& c) {
  using Op = RecordedCall::Op;
  // The pen suffix shared by Line, Box and BoxFilled; Circle writes its own without the style.
  auto pen = [&] {
    return " color=" + Hex(c.color) + " width=" + std::to_string(c.drawWidth) + " style=" +
           std::to_string(c.drawStyle);
  };
  switch (c.op) {
    case Op::kPrint: {
      std::string s = "Print " + Point(c.x, c.y) + " " + c.font.Name + " " + Num(c.font.Size);
      if (c.font.Bold) s += " bold";
      if (c.font.Italic) s += " italic";
      if (c.font.Underline) s += " underline";
      if (c.font.Strikethrough) s += " strikethru";
      // Colour is written only for text that is not vbBlack.
      if (c.color != vbBlack) s += " color=" + Hex(c.color);
      return s + " w=" + Num(c.width) + " " + Quoted(c.text);
    }
    case Op::kLine: return "Line " + Point(c.x, c.y) + "-" + Point(c.x2, c.y2) + pen();
    case Op::kBox: return "Box " + Point(c.x, c.y) + "-" + Point(c.x2, c.y2) + pen();
    case Op::kBoxFilled: return "BoxFilled " + Point(c.x, c.y) + "-" + Point(c.x2, c.y2) + pen();
    case Op::kCircle: {
      std::string s = "Circle " + Point(c.x, c.y) + " r=" + Num(c.rx) + "x" + Num(c.ry);
      // The arc is written to four decimals, start and end, only when start is set.
      if (c.start) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " arc=%.4f..%.4f", *c.start, *c.end);
        s += buf;
      }
      return s + " color=" + Hex(c.color) + " width=" + std::to_string(c.drawWidth);
    }
    case Op::kPaintPicture:
      return "PaintPicture " + std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight) +
             "px " + Point(c.x, c.y) + " " + Num(c.width) + "x" + Num(c.height) + " from " +
             Point(c.sx, c.sy) + " " + Num(c.sw) + "x" + Num(c.sh);
    case Op::kNewPage: return "NewPage " + std::to_string(c.value);
    case Op::kEndDoc: return "EndDoc";
    case Op::kKillDoc: return "KillDoc";
    case Op::kCls: return "Cls";
    case Op::kOrientation: return "Orientation " + std::to_string(c.value);
  }
  // Reached only for an Op value outside the enumerators; it gives an empty line.
  return {};
}

std::string RecordingTarget::Dump() const {
  std::string out;
  // Every call ends with a newline, the last one included; with no calls the result is empty.
  for (const auto& c : calls_) out += Format(c) + "\n";
  return out;
}

}  // namespace print
