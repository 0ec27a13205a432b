/*
 * Loads image files into Cairo surfaces through gdk-pixbuf and writes them back out as PNG or BMP.
 * LoadPicture decodes the whole file with a pixbuf loader, copies the pixels into a surface with
 * SurfaceFromPixbuf and wraps it in a Picture, which shares the surface through a
 * reference-counted pointer. Saving goes the other way, PNG through Cairo's encoder and BMP
 * through a pixbuf, and both reach disk through WriteFileAtomically.
 */
#include "platform/print/picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "vb/error.h"

namespace print {
namespace {

constexpr long kInvalidPicture = 481;
const char* const kInvalidPictureText = "Imagem inválida";

[[noreturn]] void RaiseInvalid(const std::string& detail) {
  throw vb::Error(kInvalidPicture,
                  detail.empty() ? kInvalidPictureText : std::string(kInvalidPictureText) + ": " + detail,
                  "LoadPicture");
}

// Copies a pixbuf into a Cairo surface: premultiplied ARGB32 when it has an
// alpha channel, RGB24 otherwise.
cairo_surface_t* SurfaceFromPixbuf(GdkPixbuf* pb) {
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int channels = gdk_pixbuf_get_n_channels(pb);
  bool alpha = gdk_pixbuf_get_has_alpha(pb);
  int srcStride = gdk_pixbuf_get_rowstride(pb);
  const guchar* src = gdk_pixbuf_read_pixels(pb);
  cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // The surface is flushed before its data is written directly and marked dirty afterwards, so
  // that Cairo neither overwrites nor ignores the new pixels.
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int dstStride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const guchar* p = src + static_cast<size_t>(y) * srcStride;
    auto* q = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
    for (int x = 0; x < w; ++x, p += channels) {
      // Pixbuf rows hold 3 or 4 bytes per pixel in R, G, B, A order; p[3] is read only when the
      // pixbuf has alpha, and without it every pixel counts as opaque.
      std::uint32_t r = p[0], g = p[1], b = p[2], a = alpha ? p[3] : 255;
      // Cairo's ARGB32 wants the colour already multiplied by alpha, rounded to nearest: r=200
      // with a=128 gives (25600+127)/255 = 100. Opaque pixels skip the arithmetic.
      if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      q[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// The opposite, without alpha (BMP files and the clipboard's bitmap have none:
// transparent parts become white, as on paper).
GdkPixbuf* PixbufFromSurface(cairo_surface_t* s) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  const unsigned char* src = cairo_image_surface_get_data(s);
  int srcStride = cairo_image_surface_get_stride(s);
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  if (!pb) return nullptr;
  guchar* dst = gdk_pixbuf_get_pixels(pb);
  int dstStride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y) {
    auto* p = reinterpret_cast<const std::uint32_t*>(src + static_cast<size_t>(y) * srcStride);
    guchar* q = dst + static_cast<size_t>(y) * dstStride;
    for (int x = 0; x < w; ++x, q += 3) {
      std::uint32_t v = p[x];
      std::uint32_t a = alpha ? v >> 24 : 255;
      std::uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      // Premultiplied colour over white.
      q[0] = static_cast<guchar>(r + (255 - a));
      // A premultiplied channel never exceeds alpha, so the sum stays within 255: half-transparent
      // red (r=128, a=128) becomes 255 red and 127 green and blue.
      q[1] = static_cast<guchar>(g + (255 - a));
      q[2] = static_cast<guchar>(b + (255 - a));
    }
  }
  return pb;
}

// This is Cairo's PNG writer callback. Each chunk Cairo emits is appended to the vector passed as
// closure, so the whole PNG ends up in memory, and the callback never reports failure.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Writes bytes to path through a temporary file beside it and a rename.
void WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         const char* source) {
  // The temporary file sits beside the target so that the rename stays on the same filesystem and
  // replaces the target in one step.
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) throw vb::Error(vb::kPathFileAccessError, {}, source);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    // A failed write removes the temporary file and leaves the target untouched. The caller's name
    // goes into the error as its source.
    if (!f) {
      f.close();
      std::remove(tmp.c_str());
      throw vb::Error(vb::kPathFileAccessError, {}, source);
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::remove(tmp.c_str());
    throw vb::Error(vb::kPathFileAccessError, {}, source);
  }
}

}  // namespace

Picture Picture::FromSurface(cairo_surface_t* surface) {
  Picture p;
  if (surface) p.surface_.reset(cairo_surface_reference(surface), SurfaceUnref());
  return p;
}

// The low bit is forced to 1 so that a loaded image never gives 0. The mask keeps the value
// positive even when pointers are 64 bits.
long Picture::Handle() const {
  // A stable, non-zero number for a loaded image (the platform's picture handle).
  return surface_ ? static_cast<long>(reinterpret_cast<std::uintptr_t>(surface_.get()) & 0x7FFFFFFF) | 1
                  : 0;
}

int Picture::PixelWidth() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }
int Picture::PixelHeight() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

std::vector<std::uint8_t> Picture::PngBytes() const {
  if (!surface_) throw vb::Error(kInvalidPicture, kInvalidPictureText, "Picture.PngBytes");
  std::vector<std::uint8_t> out;
  if (cairo_surface_write_to_png_stream(surface_.get(), AppendBytes, &out) != CAIRO_STATUS_SUCCESS)
    throw vb::Error(vb::kOutOfMemory, {}, "Picture.PngBytes");
  return out;
}

void Picture::SavePng(const std::string& path) const {
  WriteFileAtomically(path, PngBytes(), "SavePicture");
}

void Picture::SaveBmp(const std::string& path) const {
  if (!surface_) throw vb::Error(kInvalidPicture, kInvalidPictureText, "SavePicture");
  // BMP has no alpha, so transparency is flattened over white first. The pixbuf is released right
  // after encoding, whether or not encoding succeeded.
  GdkPixbuf* pb = PixbufFromSurface(surface_.get());
  if (!pb) throw vb::Error(vb::kOutOfMemory, {}, "SavePicture");
  gchar* buf = nullptr;
  gsize len = 0;
  GError* err = nullptr;
  gboolean ok = gdk_pixbuf_save_to_buffer(pb, &buf, &len, "bmp", &err, nullptr);
  g_object_unref(pb);
  if (!ok) {
    if (err) g_error_free(err);
    throw vb::Error(vb::kPathFileAccessError, {}, "SavePicture");
  }
  std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(buf),
                                  reinterpret_cast<std::uint8_t*>(buf) + len);
  g_free(buf);
  WriteFileAtomically(path, bytes, "SavePicture");
}

Picture LoadPicture(const std::string& path) {
  // An empty path is not an error: it yields the empty picture.
  if (path.empty()) return Picture();
  std::ifstream f(path, std::ios::binary);
  if (!f) throw vb::Error(vb::kFileNotFound, {}, "LoadPicture");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* err = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &err);
  // Close gets the error slot only when the write succeeded, because a GError that is already set
  // must not be set again. A failed write or close leaves pb null.
  ok = gdk_pixbuf_loader_close(loader, ok ? &err : nullptr) && ok;
  GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::string detail = err ? err->message : "";
  if (err) g_error_free(err);
  if (!pb) {
    g_object_unref(loader);
    RaiseInvalid(detail);
  }
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  gchar* formatName = format ? gdk_pixbuf_format_get_name(format) : nullptr;
  bool jpeg = formatName && std::strcmp(formatName, "jpeg") == 0;
  g_free(formatName);
  // pb belongs to the loader, so its pixels are copied into the surface here, before the loader is
  // released on the next line.
  cairo_surface_t* s = SurfaceFromPixbuf(pb);
  g_object_unref(loader);
  if (!s) RaiseInvalid("");
  if (jpeg) {
    // A PDF embeds the file's own bytes instead of re-encoding the pixels.
    auto* held = new std::vector<std::uint8_t>(std::move(bytes));
    // The surface takes ownership of the vector. Cairo calls the lambda to delete it when the mime
    // data is replaced or the surface is destroyed.
    cairo_surface_set_mime_data(
        s, CAIRO_MIME_TYPE_JPEG, held->data(), held->size(),
        [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, held);
  }
  // FromSurface takes its own reference, so the local one is dropped and the Picture alone keeps
  // the surface alive.
  Picture p = Picture::FromSurface(s);
  cairo_surface_destroy(s);
  return p;
}

}  // namespace print
