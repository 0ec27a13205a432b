/*
 * Implements the picture box on an RGB24 image surface whose context is scaled to twips. Resize is
 * the only place a surface and context are made: it paints the background and picture, copies the
 * old pixels over and swaps the new pair in. Construction, size changes, AutoSize and picture
 * assignment all go through it. Pending text is flushed before any step that reads or replaces the
 * pixels.
 */
#include "platform/print/picture_box.h"

#include <algorithm>
#include <cmath>

#include "vb/error.h"

namespace print {
namespace {
// Rounds to the nearest pixel. 1500 twips is 100 pixels, while 7 twips rounds to 0, which the
// constructor lifts to 1 and SetWidth rejects with 380.
int ToPixels(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerScreenPixel)); }
}  // namespace

PictureBox::PictureBox(double widthTwips, double heightTwips) {
  font_.Name = "MS Sans Serif";
  font_.Size = 8.25;
  backColor_ = vbWhite;
  Resize(std::max(1, ToPixels(widthTwips)), std::max(1, ToPixels(heightTwips)));
}

PictureBox::~PictureBox() {
  ContextChanged();
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void PictureBox::PaintBackground(cairo_t* cr) const {
  cairo_save(cr);
  // The identity matrix lets the background and picture be painted in pixels whatever twips scale
  // the context has. Save and restore put that scale back for later drawing.
  cairo_identity_matrix(cr);
  SetSource(cr, backColor_);
  cairo_paint(cr);
  if (picture_) {
    cairo_set_source_surface(cr, picture_.Surface(), 0, 0);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

void PictureBox::Resize(int pw, int ph) {
  FlushText();  // the old pixels are copied over
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw vb::Error(vb::kOutOfMemory, {}, "PictureBox");
  }
  cairo_t* cr = cairo_create(s);
  PaintBackground(cr);
  // The old pixels go at the top-left corner over the fresh background: a smaller box crops them,
  // and a larger one shows background beyond them.
  if (surface_) {
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
  }
  // Drawing in twips; shapes without smoothing, as the platform draws them on
  // a bitmap (text stays smoothed by its font options).
  cairo_scale(cr, 1 / kTwipsPerScreenPixel, 1 / kTwipsPerScreenPixel);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // The old context and surface are released only after the new ones exist, so a failed allocation
  // above leaves the box as it was.
  ContextChanged();
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = s;
  cr_ = cr;
  pw_ = pw;
  ph_ = ph;
}

void PictureBox::SetWidth(double twips) {
  int pw = ToPixels(twips);
  if (pw < 1) throw vb::Error(380, {}, "Width");
  if (pw != pw_) Resize(pw, ph_);
}

void PictureBox::SetHeight(double twips) {
  int ph = ToPixels(twips);
  if (ph < 1) throw vb::Error(380, {}, "Height");
  if (ph != ph_) Resize(pw_, ph);
}

void PictureBox::SetBackColor(Color c) {
  backColor_ = c;
  Cls();
}

void PictureBox::SetAutoSize(bool v) {
  autoSize_ = v;
  if (v && picture_) Resize(picture_.PixelWidth(), picture_.PixelHeight());
}

void PictureBox::SetPicture(const print::Picture& p) {
  FlushText();
  picture_ = p;
  if (autoSize_ && picture_) {
    // The new size starts from the picture alone.
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    Resize(picture_.PixelWidth(), picture_.PixelHeight());
  } else {
    RenderCls();
  }
}

void PictureBox::RenderCls() {
  FlushText();
  PaintBackground(cr_);
}

print::Picture PictureBox::Image() const {
  // Text drawn is part of the picture even while it waits to go to Cairo.
  const_cast<PictureBox*>(this)->FlushText();
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw_, ph_);
  cairo_t* cr = cairo_create(copy);
  if (autoRedraw_) {
    cairo_surface_flush(surface_);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_paint(cr);
  } else {
    PaintBackground(cr);
  }
  cairo_destroy(cr);
  print::Picture p = print::Picture::FromSurface(copy);
  cairo_surface_destroy(copy);
  return p;
}

std::uint32_t PictureBox::PixelAt(int px, int py) const {
  if (px < 0 || py < 0 || px >= pw_ || py >= ph_) throw vb::Error(vb::kSubscriptOutOfRange, {}, "PixelAt");
  const_cast<PictureBox*>(this)->FlushText();
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  // The mask drops the top byte, which RGB24 leaves unused.
  return reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(py) * stride)[px] & 0xFFFFFF;
}

}  // namespace print
