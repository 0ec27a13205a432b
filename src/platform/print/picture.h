// Pictures (the platform's picture object): an image held as a Cairo surface,
// loaded from BMP, JPEG, GIF or PNG files through gdk-pixbuf, or taken from a
// picture box. Its size is in twips at 96 dots per inch: 15 twips per pixel.
// Copies share the same pixels; a picture never changes once made.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace print {

inline constexpr double kTwipsPerScreenPixel = 15.0;

// Picture types, as the platform numbers them.
enum PictureTypeConstants : int { vbPicTypeNone = 0, vbPicTypeBitmap = 1 };

class Picture {
 public:
  // An empty picture (no handle), like LoadPicture("").
  Picture() = default;
  // Takes a reference to an image surface (ARGB32 or RGB24).
  static Picture FromSurface(cairo_surface_t* surface);

  // Non-zero while the picture holds an image.
  long Handle() const;
  int Type() const { return surface_ ? vbPicTypeBitmap : vbPicTypeNone; }
  explicit operator bool() const { return surface_ != nullptr; }

  // Size in twips (pixels x 15) and in pixels.
  double Width() const { return PixelWidth() * kTwipsPerScreenPixel; }
  double Height() const { return PixelHeight() * kTwipsPerScreenPixel; }
  int PixelWidth() const;
  int PixelHeight() const;

  // The image, or null for an empty picture. Owned by the picture.
  cairo_surface_t* Surface() const { return surface_.get(); }
  // The image as PNG bytes (the clipboard's image/png). Raises vb::Error 481 for
  // an empty picture.
  std::vector<std::uint8_t> PngBytes() const;
  // Saves as PNG or as a 24-bit BMP (the platform's SavePicture). The file is
  // written beside the target and renamed over it. Raises vb::Error 481 for an
  // empty picture and 75 when the file cannot be written.
  void SavePng(const std::string& path) const;
  void SaveBmp(const std::string& path) const;

 private:
  struct SurfaceUnref {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  std::shared_ptr<cairo_surface_t> surface_;
};

// LoadPicture: a BMP, JPEG, GIF (first frame) or PNG file. "" gives an empty
// picture. Raises vb::Error 53 when the file does not exist and 481 ("Imagem
// inválida") when it is not a picture that can be read.
Picture LoadPicture(const std::string& path);

}  // namespace print
