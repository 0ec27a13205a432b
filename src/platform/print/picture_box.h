// The picture box: an off-screen drawing surface (a Cairo image at 15 twips
// per pixel) with the drawing members of every target, its own image, size,
// position and background. Pages, documents and orientation are not its
// business: NewPage, EndDoc, KillDoc, Page and Orientation raise 438.
#pragma once

#include "platform/print/cairo_target.h"

namespace print {

class PictureBox : public CairoTarget {
 public:
  // A box of the given size in twips (at least one pixel each way), white,
  // font "MS Sans Serif" 8.25 as the platform's default.
  explicit PictureBox(double widthTwips = 1500, double heightTwips = 1500);
  ~PictureBox() override;

  // The inner size is the whole box (no border): pixels x 15.
  double ScaleWidth() const override { return pw_ * kTwipsPerScreenPixel; }
  double ScaleHeight() const override { return ph_ * kTwipsPerScreenPixel; }
  double Width() const override { return ScaleWidth(); }
  double Height() const override { return ScaleHeight(); }
  double TwipsPerPixelX() const override { return kTwipsPerScreenPixel; }
  double TwipsPerPixelY() const override { return kTwipsPerScreenPixel; }

  // Resizing keeps what was drawn (cut or extended with the background).
  // Values below one pixel raise 380.
  void SetWidth(double twips) override;
  void SetHeight(double twips) override;
  double Top() const { return top_; }
  double Left() const { return left_; }
  void SetTop(double twips) { top_ = twips; }
  void SetLeft(double twips) { left_ = twips; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }

  // A new background clears the box (as Cls).
  void SetBackColor(Color c) override;

  // Persistent drawing: with AutoRedraw what is drawn stays in Image(); without
  // it Image() holds only the background and the assigned picture (there is no
  // screen here to keep the rest).
  bool AutoRedraw() const { return autoRedraw_; }
  void SetAutoRedraw(bool v) { autoRedraw_ = v; }
  // With AutoSize, assigning a picture sizes the box to it.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);

  // The assigned picture (Picture property), painted at the top-left corner
  // over the background; assigning one clears what was drawn.
  const print::Picture& Picture() const { return picture_; }
  void SetPicture(const print::Picture& p);
  // What the box shows (Image property): a copy, unaffected by later drawing.
  print::Picture Image() const;

  // The pixels, for tests and the clipboard (0x00RRGGBB as Cairo holds them).
  std::uint32_t PixelAt(int px, int py) const;

 protected:
  cairo_t* Context() override { return cr_; }
  double StrokeOffset() const override { return kTwipsPerScreenPixel / 2; }
  void RenderCls() override;

 private:
  void Resize(int pw, int ph);
  void PaintBackground(cairo_t* cr) const;

  int pw_ = 1, ph_ = 1;
  double top_ = 0, left_ = 0;
  bool visible_ = true;
  bool autoRedraw_ = false;
  bool autoSize_ = false;
  print::Picture picture_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace print
