/*
 * Runs a PDF printer that is driven by text commands. Executar splits each command into a property
 * write ("Name:=value"), a property read ("Name.Get") or a drawing verb ("Verb:args"), and sends
 * it to SetProperty, GetProperty or the drawing methods. Drawing goes through a Cairo PDF surface
 * that streams into the in-memory pdf_ buffer; Page() creates the document lazily on the first
 * drawing, and every drawing method calls it first. Text glyphs are gathered in glyphs_ and drawn
 * in batches, so every other kind of output first calls FlushText to keep the page's paint order.
 * Salvar finishes the document and writes it to disk by replacing the target file through a
 * rename; pictures are decoded once per document and shared by their content hash.
 */
#include "pdf_printer.h"

#include <cairo-pdf.h>
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifndef QUELT_PDF_VERSION
#define QUELT_PDF_VERSION "0.0.0.0"
#endif

namespace quelt_pdf {
namespace {

// A4 in points.
constexpr double kA4Width = 595.2755905511812;
// These are 210 mm by 297 mm at 72/25.4 points per millimetre; 210 / 25.4 * 72 = 595.2756.
constexpr double kA4Height = 841.8897637795276;
// Points per pixel of a picture drawn at its own size (96 pixels per inch).
constexpr double kPointsPerPixel = 0.75;

[[noreturn]] void Fail(int number, std::string text) { throw Failure{number, std::move(text)}; }

// Only spaces and tabs are stripped.
std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Lengths must match exactly, so a name that only starts with another name never counts as equal
// to it.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A number of the channel. Drawing commands write "." as the decimal sign;
// property values are in the caller's regional notation, so there "," is a
// decimal sign too. The caller never writes thousands separators.
bool ParseNumber(std::string_view s, bool regional, double* out) {
  // from_chars rejects a leading '+', so it is removed here, which lets "+3" parse.
  s = Trim(s);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  // The 64-byte copy buffer bounds the input; an empty or longer text is not a number.
  if (s.empty() || s.size() >= 64) return false;
  char buf[64];
  // With regional set, "12,5" becomes "12.5" and parses as 12.5. Without it, "12,5" fails because
  // parsing stops at the comma and end no longer reaches the end of the text.
  for (size_t i = 0; i < s.size(); ++i) buf[i] = (regional && s[i] == ',') ? '.' : s[i];
  double d = 0;
  auto [end, ec] = std::from_chars(buf, buf + s.size(), d, std::chars_format::general);
  // from_chars accepts "inf" and "nan", and isfinite then rejects them.
  if (ec != std::errc() || end != buf + s.size() || !std::isfinite(d)) return false;
  *out = d;
  return true;
}

double Number(std::string_view s, bool regional, std::string_view what) {
  double d;
  if (!ParseNumber(s, regional, &d))
    Fail(13, "Número inválido em " + std::string(what) + ": \"" + std::string(s) + "\"");
  return d;
}

// A whole number (colours, styles): a number without fraction, in 32 bits
// signed or unsigned.
std::int64_t Whole(std::string_view s, bool regional, std::string_view what) {
  // The range covers both signed and unsigned 32 bits, so -1 and system colours above 0x7FFFFFFF
  // both pass. A text that is not a number fails with 13, while "1,5" fails with 380.
  double d = Number(s, regional, what);
  if (d != std::floor(d) || d < -2147483648.0 || d > 4294967295.0)
    Fail(380, "Valor inválido em " + std::string(what) + ": \"" + std::string(s) + "\"");
  return static_cast<std::int64_t>(d);
}

// Besides the four words, a regional number is accepted: "0,0" is false and "2" is true.
bool Flag(std::string_view s, std::string_view what) {
  std::string_view t = Trim(s);
  if (EqualsNoCase(t, "Verdadeiro") || EqualsNoCase(t, "True")) return true;
  if (EqualsNoCase(t, "Falso") || EqualsNoCase(t, "False")) return false;
  double d;
  if (ParseNumber(t, true, &d)) return d != 0;
  Fail(13, "Valor lógico inválido em " + std::string(what) + ": \"" + std::string(s) + "\"");
}

// Splits the arguments of a drawing command into exactly n numbers.
void Numbers(std::string_view args, double* out, int n, std::string_view verb) {
  // Examples: "1,2,3" with n = 4 fails after the loop, "1,2,3,4,5" fails at the fifth field before
  // writing past out, and an empty args fails with 13 as one empty number.
  int i = 0;
  size_t start = 0;
  for (;;) {
    size_t comma = args.find(',', start);
    std::string_view part = args.substr(start, comma == std::string_view::npos ? args.npos : comma - start);
    // This check runs before the write, so out never receives more than n values.
    if (i == n) Fail(5, std::string(verb) + " espera " + std::to_string(n) + " números");
    out[i++] = Number(part, false, verb);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (i != n) Fail(5, std::string(verb) + " espera " + std::to_string(n) + " números");
}

// The lines of a text: CR LF, LF and CR each end one.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  // Examples: "a\r\nb" gives "a" then "b" as the last line, and "a\n" gives "a" then an empty last
  // line. f always runs at least once, so an empty text is one empty line.
  size_t start = 0;
  for (;;) {
    size_t nl = text.find_first_of("\r\n", start);
    if (nl == std::string_view::npos) {
      f(text.substr(start), true);
      return;
    }
    f(text.substr(start, nl - start), false);
    start = nl + ((text[nl] == '\r' && nl + 1 < text.size() && text[nl + 1] == '\n') ? 2 : 1);
  }
}

// A line made only of blanks has no width: the caller moves past a printed
// blank itself.
bool OnlyBlanks(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

// Uses the 64-bit FNV-1a offset basis and prime, with the length mixed in at the end; the hash
// identifies a picture's bytes in images_ and names the shared object.
std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h ^ bytes.size();
}

// Maps the errno of a failed file operation to this component's error numbers; an unlisted errno
// gives 75.
[[noreturn]] void FailErrno(int err, const std::string& file) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: Fail(76, "Caminho não encontrado: " + file);
    case EACCES:
    case EPERM:
    case EROFS: Fail(70, "Permissão negada: " + file);
    case ENOSPC: Fail(61, "Disco cheio: " + file);
    default: Fail(75, "Erro de acesso a caminho/arquivo: " + file);
  }
}

// Writes data beside file under a temporary name and renames it into place, so
// a failure never leaves half a document under the file's name.
void WriteFileReplacing(const std::string& file, const std::string& data) {
  // The temporary file lives in the target's directory, so the final rename stays on one file
  // system and replaces the old file in one step.
  std::string tmpl = file + ".XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) FailErrno(errno, file);
  // mkstemp creates the file with mode 0600. Reading the umask, which requires setting it and then
  // putting it back, gives the document the permissions an ordinary create would have.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  int err = 0;
  // write may return after only part of the data, so the loop advances by what was written; an
  // EINTR interruption is retried.
  for (size_t off = 0; off < data.size();) {
    ssize_t w = ::write(fd, data.data() + off, data.size() - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    off += static_cast<size_t>(w);
  }
  // fsync runs before the rename, so the name never points at data still held in memory.
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmpl.c_str(), file.c_str()) != 0) err = errno;
  // On any error the temporary file is removed and an existing file under the target name is left
  // as it was.
  if (err) {
    ::unlink(tmpl.c_str());
    FailErrno(err, file);
  }
}

// A picture file decoded into a Cairo surface; JPEG files keep their own data
// so the document embeds them as they are.
cairo_surface_t* DecodePicture(const std::string& bytes, std::uint64_t hash, const std::string& file,
                               bool shared) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                    &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  if (error) g_error_free(error);
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // Undecodable data fails with 481 after the loader is released.
  if (!pixbuf) {
    if (!ok) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    Fail(481, "Figura inválida: " + file);
  }
  int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  // Rows are converted to Cairo's premultiplied 32-bit pixels. For example, RGBA (200, 100, 0,
  // 128) becomes r = 200*128/255 = 100, g = 50, b = 0. Without alpha, a is 255 and the channels
  // are unchanged.
  cairo_surface_t* surface =
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  int dstride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    const guchar* s = src + static_cast<size_t>(y) * stride;
    auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dstride);
    for (int x = 0; x < w; ++x, s += channels) {
      std::uint32_t a = alpha ? s[3] : 255;
      std::uint32_t r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  g_object_unref(loader);
  // 0xFF 0xD8 is the JPEG start-of-image marker. The original bytes are attached so that Cairo can
  // embed the file instead of the decoded pixels; the copy is freed by Cairo through g_free.
  if (bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8) {
    auto* copy = static_cast<unsigned char*>(g_memdup2(bytes.data(), bytes.size()));
    cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, bytes.size(), g_free, copy);
  }
  // The same picture drawn again on another page (every page's watermark, a
  // new temporary file each time) is one object in the document.
  if (!shared) return surface;
  // The id is the hash as 16 hex digits; surfaces carrying the same unique id are written once in
  // the document.
  char id[32];
  int n = std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
  auto* idCopy = static_cast<unsigned char*>(g_memdup2(id, n));
  cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, idCopy, n, g_free, idCopy);
  return surface;
}

// Commands and properties of the channel, by name (compared without regard to case).
enum class Verb {
  kDrawText, kTextWidth, kTextHeight, kDrawLine, kFillRectangle, kDrawRectangle,
  kDrawRoundedRectangle, kDrawImage, kNewPage, kClear, kSalvar, kUnknown
};
struct VerbName {
  std::string_view name;
  Verb verb;
};
// FindVerb scans this table in order without regard to case; a name not listed gives kUnknown.
constexpr VerbName kVerbs[] = {
    {"DrawText", Verb::kDrawText},           {"TextWidth", Verb::kTextWidth},
    {"TextHeight", Verb::kTextHeight},       {"DrawLine", Verb::kDrawLine},
    {"FillRectangle", Verb::kFillRectangle}, {"DrawRectangle", Verb::kDrawRectangle},
    {"DrawRoundedRectangle", Verb::kDrawRoundedRectangle},
    {"DrawImage", Verb::kDrawImage},         {"NewPage", Verb::kNewPage},
    {"Clear", Verb::kClear},                 {"Salvar", Verb::kSalvar},
};

Verb FindVerb(std::string_view name) {
  for (const auto& v : kVerbs)
    if (EqualsNoCase(v.name, name)) return v.verb;
  return Verb::kUnknown;
}

// These are the only names SetParameter and GetParameter accept. Values are stored under this
// spelling, so any casing of a name reads back the same value.
constexpr std::string_view kParametros[] = {
    "LicNome", "LicFilial", "LicMaquina", "LicEndereco", "LicBairro", "LicCidade",
    "LicCEP",  "LicUF",     "LicTelefone", "LicCNPJ",    "LicIE",     "LicVersao",
    "DbTipo",  "DbArquivo", "DbServidor", "DbUsuario",  "DbDatabase"};

}  // namespace

// ---------------------------------------------------------------------------
// The channel

Reply PdfPrinter::Executar(std::string_view command) {
  // Examples: "CurrentX:=12,5" sets a property, "FontSize.Get" reads one, and "DrawLine:0,0,10,10"
  // runs a verb. ".Get" is looked for only in a command without a colon.
  size_t colon = command.find(':');
  if (colon == std::string_view::npos) {
    constexpr std::string_view kGet = ".Get";
    if (command.size() > kGet.size() &&
        EqualsNoCase(command.substr(command.size() - kGet.size()), kGet))
      return GetProperty(command.substr(0, command.size() - kGet.size()));
  }
  std::string_view head = command.substr(0, colon);
  // A colon followed by '=' makes a property write even when the value is empty; "X:=" then fails
  // inside SetProperty when the value does not parse.
  if (colon != std::string_view::npos && colon + 1 < command.size() && command[colon + 1] == '=') {
    SetProperty(head, command.substr(colon + 2));
    return Reply::Empty();
  }
  std::string_view args = colon == std::string_view::npos ? std::string_view() : command.substr(colon + 1);
  double n[5];
  Verb verb = FindVerb(Trim(head));
  switch (verb) {
    case Verb::kDrawText: {
      // Only the first field is the flag, and the text keeps any further commas: "Falso,1.000,50"
      // draws "1.000,50". Without a comma the text is empty.
      size_t comma = args.find(',');
      bool newLine = Flag(args.substr(0, comma), "DrawText");
      DrawText(newLine, comma == std::string_view::npos ? std::string_view() : args.substr(comma + 1));
      return Reply::Empty();
    }
    case Verb::kTextWidth: return Reply::Double(TextWidth(args));
    case Verb::kTextHeight: return Reply::Double(TextHeight(args));
    case Verb::kDrawLine:
      Numbers(args, n, 4, "DrawLine");
      DrawLine(n[0], n[1], n[2], n[3]);
      return Reply::Empty();
    case Verb::kDrawRectangle:
    case Verb::kFillRectangle: {
      bool fill = verb == Verb::kFillRectangle;
      const char* name = fill ? "FillRectangle" : "DrawRectangle";
      // The colour is the last field. It may be -1, which DrawRectangle replaces with FillColor.
      size_t last = args.rfind(',');
      if (last == std::string_view::npos) Fail(5, std::string(name) + " espera 5 números");
      Numbers(args.substr(0, last), n, 4, name);
      DrawRectangle(n[0], n[1], n[2], n[3], Whole(args.substr(last + 1), false, name), fill);
      return Reply::Empty();
    }
    case Verb::kDrawRoundedRectangle:
      Numbers(args, n, 4, "DrawRoundedRectangle");
      DrawRoundedRectangle(n[0], n[1], n[2], n[3]);
      return Reply::Empty();
    case Verb::kDrawImage: {
      // The file name comes first and may hold commas: the numbers are the last four fields.
      size_t cut = args.size();
      for (int i = 0; i < 4; ++i) {
        cut = cut == 0 ? std::string_view::npos : args.rfind(',', cut - 1);
        if (cut == std::string_view::npos) Fail(5, "DrawImage espera o arquivo e 4 números");
      }
      Numbers(args.substr(cut + 1), n, 4, "DrawImage");
      DrawImage(std::string(args.substr(0, cut)), n[0], n[1], n[2], n[3]);
      return Reply::Empty();
    }
    case Verb::kNewPage: NewPage(); return Reply::Empty();
    case Verb::kClear: Clear(); return Reply::Empty();
    case Verb::kSalvar: Salvar(args); return Reply::Empty();
    case Verb::kUnknown: break;
  }
  Fail(438, "Comando desconhecido: " + std::string(head));
}

// Once the page has content, ScaleWidth and ScaleHeight report that page's orientation; before
// that, they report the orientation the page will take.
Reply PdfPrinter::GetProperty(std::string_view name) {
  name = Trim(name);
  double w, h;
  if (EqualsNoCase(name, "CurrentX")) return Reply::Double(currentX_);
  if (EqualsNoCase(name, "CurrentY")) return Reply::Double(currentY_);
  if (EqualsNoCase(name, "ScaleWidth") || EqualsNoCase(name, "ScaleHeight")) {
    PageSize(pageHasContent_ ? pageOrientation_ : orientation_, &w, &h);
    return Reply::Double(EqualsNoCase(name, "ScaleWidth") ? w : h);
  }
  if (EqualsNoCase(name, "DrawWidth")) return Reply::Double(drawWidth_);
  if (EqualsNoCase(name, "DrawStyle")) return Reply::Long(drawStyle_);
  if (EqualsNoCase(name, "Orientation")) return Reply::Long(orientation_);
  if (EqualsNoCase(name, "FillColor")) return Reply::Long(fillColor_);
  if (EqualsNoCase(name, "ForeColor")) return Reply::Long(foreColor_);
  if (EqualsNoCase(name, "FontName")) return Reply::Text(fontName_);
  if (EqualsNoCase(name, "FontSize")) return Reply::Double(fontSize_);
  if (EqualsNoCase(name, "FontBold")) return Reply::Bool(bold_);
  if (EqualsNoCase(name, "FontItalic")) return Reply::Bool(italic_);
  if (EqualsNoCase(name, "FontUnderline")) return Reply::Bool(underline_);
  if (EqualsNoCase(name, "FontStrikethru")) return Reply::Bool(strikethru_);
  Fail(438, "Propriedade desconhecida: " + std::string(name));
}

// Changes to the font name, size, bold or italic drop face_ so that CurrentFace fetches a matching
// Face. Underline and strikethrough are drawn as rectangles, so they keep the Face.
void PdfPrinter::SetProperty(std::string_view name, std::string_view value) {
  name = Trim(name);
  if (EqualsNoCase(name, "CurrentX")) {
    currentX_ = Number(value, true, name);
  } else if (EqualsNoCase(name, "CurrentY")) {
    currentY_ = Number(value, true, name);
  } else if (EqualsNoCase(name, "DrawWidth")) {
    double d = Number(value, true, name);
    if (d < 0) Fail(380, "DrawWidth não pode ser negativo");
    drawWidth_ = d;
  } else if (EqualsNoCase(name, "DrawStyle")) {
    std::int64_t v = Whole(value, true, name);
    if (v < 0 || v > 6) Fail(380, "DrawStyle deve estar entre 0 e 6");
    drawStyle_ = static_cast<int>(v);
  } else if (EqualsNoCase(name, "Orientation")) {
    std::int64_t v = Whole(value, true, name);
    if (v != 1 && v != 2) Fail(380, "Orientation deve ser 1 (retrato) ou 2 (paisagem)");
    orientation_ = static_cast<int>(v);
  } else if (EqualsNoCase(name, "FillColor")) {
    fillColor_ = Whole(value, true, name);
  } else if (EqualsNoCase(name, "ForeColor")) {
    foreColor_ = Whole(value, true, name);
  } else if (EqualsNoCase(name, "FontName")) {
    std::string_view v = Trim(value);
    if (v.empty()) Fail(380, "FontName vazio");
    fontName_ = std::string(v);
    face_ = nullptr;
  } else if (EqualsNoCase(name, "FontSize")) {
    double d = Number(value, true, name);
    // The negated test also rejects NaN.
    if (!(d > 0) || d > 2048) Fail(380, "FontSize inválido: " + std::string(value));
    fontSize_ = d;
    face_ = nullptr;
  } else if (EqualsNoCase(name, "FontBold")) {
    bold_ = Flag(value, name);
    face_ = nullptr;
  } else if (EqualsNoCase(name, "FontItalic")) {
    italic_ = Flag(value, name);
    face_ = nullptr;
  } else if (EqualsNoCase(name, "FontUnderline")) {
    underline_ = Flag(value, name);
  } else if (EqualsNoCase(name, "FontStrikethru")) {
    strikethru_ = Flag(value, name);
  } else if (EqualsNoCase(name, "ScaleWidth") || EqualsNoCase(name, "ScaleHeight")) {
    Fail(383, "A propriedade " + std::string(name) + " é somente leitura");
  } else {
    Fail(438, "Propriedade desconhecida: " + std::string(name));
  }
}

// ---------------------------------------------------------------------------
// Parameters

void PdfPrinter::SetParameter(std::string_view name, const std::string& value) {
  // The database password is accepted and dropped: this component reads no
  // database, and a password kept is a password that can leak.
  if (EqualsNoCase(name, "DbSenha")) return;
  // The stored value replaces any earlier one for the same name.
  for (auto p : kParametros) {
    if (EqualsNoCase(p, name)) {
      parametros_[std::string(p)] = value;
      return;
    }
  }
  Fail(438, "O objeto não oferece suporte para esta propriedade ou método (" + std::string(name) + ")");
}

std::string PdfPrinter::GetParameter(std::string_view name) const {
  // Reading the password fails with 394 rather than answering empty.
  if (EqualsNoCase(name, "DbSenha")) Fail(394, "A propriedade DbSenha é somente de gravação");
  for (auto p : kParametros) {
    if (EqualsNoCase(p, name)) {
      auto it = parametros_.find(std::string(p));
      return it == parametros_.end() ? std::string() : it->second;
    }
  }
  Fail(438, "O objeto não oferece suporte para esta propriedade ou método (" + std::string(name) + ")");
}

void PdfPrinter::Inicializar() {
  // Nothing to prepare beyond what the parameters already hold: the document
  // starts with the first drawing, with the company's name as its author.
}

// ---------------------------------------------------------------------------
// Document

PdfPrinter::PdfPrinter() = default;

// A document that was never saved is dropped without being finished.
PdfPrinter::~PdfPrinter() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  ReleaseImages();
}

void PdfPrinter::ReleaseImages() {
  for (auto& [hash, s] : images_) cairo_surface_destroy(s);
  for (auto* s : extraImages_) cairo_surface_destroy(s);
  images_.clear();
  extraImages_.clear();
  pageImages_.clear();
}

// Cairo calls this with each chunk of the PDF. No exception may pass back into C, so a failed
// append becomes CAIRO_STATUS_NO_MEMORY, which later status checks report as error 7.
cairo_status_t PdfPrinter::WriteToBuffer(void* closure, const unsigned char* data, unsigned int length) {
  try {
    static_cast<PdfPrinter*>(closure)->pdf_.append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  } catch (...) {
    return CAIRO_STATUS_NO_MEMORY;
  }
}

// Orientation 2 (landscape) swaps the A4 sides; any other value gives portrait.
void PdfPrinter::PageSize(int orientation, double* w, double* h) const {
  *w = orientation == 2 ? kA4Height : kA4Width;
  *h = orientation == 2 ? kA4Width : kA4Height;
}

// This must precede any drawing. It opens the document on first use with the orientation set at
// that moment. A later orientation change is applied to a page only while that page is still
// empty.
cairo_t* PdfPrinter::Page() {
  if (finished_) {
    // The saved document is complete; drawing again starts a new one.
    pdf_.clear();
    finished_ = false;
  }
  double w, h;
  if (!surface_) {
    pdf_.clear();
    PageSize(orientation_, &w, &h);
    surface_ = cairo_pdf_surface_create_for_stream(WriteToBuffer, this, w, h);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "QueltPdf " QUELT_PDF_VERSION);
    auto nome = parametros_.find("LicNome");
    if (nome != parametros_.end() && !nome->second.empty())
      cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_AUTHOR, nome->second.c_str());
    cr_ = cairo_create(surface_);
    pageOrientation_ = orientation_;
    pageHasContent_ = false;
    contextFace_ = nullptr;
  } else if (!pageHasContent_ && pageOrientation_ != orientation_) {
    PageSize(orientation_, &w, &h);
    cairo_pdf_surface_set_size(surface_, w, h);
    pageOrientation_ = orientation_;
  }
  // An error kept in the context, such as a failed buffer append, stops the drawing here with 7.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
    Fail(7, std::string("Falha ao desenhar o documento: ") + cairo_status_to_string(cairo_status(cr_)));
  pageHasContent_ = true;
  return cr_;
}

// Pending glyphs are drawn before the context is destroyed; otherwise they would be lost.
// Finishing the surface writes the rest of the file through WriteToBuffer, so the status is read
// after the finish.
void PdfPrinter::EndDocument() {
  FlushText();
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  ReleaseImages();
  pageHasContent_ = false;
  contextFace_ = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) {
    // On failure the partial buffer is discarded and finished_ stays false.
    pdf_.clear();
    Fail(7, std::string("Falha ao gerar o documento: ") + cairo_status_to_string(status));
  }
  finished_ = true;
}

void PdfPrinter::NewPage() {
  // Page() runs first, so a NewPage on a document with no drawing still emits a blank first page.
  cairo_t* cr = Page();
  FlushText();
  cairo_show_page(cr);
  pageHasContent_ = false;
  pageImages_.clear();
  // A new sheet starts at its top-left corner, as a printer's does: the
  // program lays out the next page from there and decides on page breaks by
  // the position.
  currentX_ = 0;
  currentY_ = 0;
  // An orientation set while the page was being drawn takes effect for the new page.
  if (pageOrientation_ != orientation_) {
    double w, h;
    PageSize(orientation_, &w, &h);
    cairo_pdf_surface_set_size(surface_, w, h);
    pageOrientation_ = orientation_;
  }
}

// Everything is discarded without finishing, and pending glyphs are dropped unpainted; the next
// drawing starts a new document.
void PdfPrinter::Clear() {
  glyphs_.clear();
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  ReleaseImages();
  pdf_.clear();
  finished_ = false;
  pageHasContent_ = false;
  contextFace_ = nullptr;
  currentX_ = currentY_ = 0;
}

void PdfPrinter::Salvar(std::string_view file) {
  std::string name(Trim(file));
  if (name.empty()) Fail(52, "Nome de arquivo vazio");
  // When the document is already finished, the same bytes are written again. Otherwise the
  // document is completed first, and the next drawing starts a new one through Page().
  if (!finished_) {
    if (!surface_) Page();  // an empty document still has its one page
    EndDocument();
  }
  WriteFileReplacing(name, pdf_);
}

// ---------------------------------------------------------------------------
// Drawing

const Face& PdfPrinter::CurrentFace() {
  // The Face is fetched only after a font property has changed, since SetProperty resets face_ to
  // null.
  if (!face_) face_ = Face::Get(fontName_, fontSize_, bold_, italic_);
  return *face_;
}

// Colours keep red in the low byte: 0x0000FF is red and 0xFF0000 is blue.
void PdfPrinter::SetColour(cairo_t* cr, std::int64_t colour) {
  double r, g, b;
  if (colour < 0 || colour > 0xFFFFFF) {
    // A system colour: the window background and the button face are light,
    // everything else (window text ...) black.
    int index = static_cast<int>(colour & 0xFF);
    // Examples: 0x80000005 has index 5 and gives white, and 0x8000000F gives grey 240/255. Any
    // other out-of-range value, including -1 (index 0xFF), gives black.
    double v = index == 5 ? 1.0 : index == 0x0F ? 240 / 255.0 : 0.0;
    r = g = b = v;
  } else {
    r = (colour & 0xFF) / 255.0;
    g = ((colour >> 8) & 0xFF) / 255.0;
    b = ((colour >> 16) & 0xFF) / 255.0;
  }
  cairo_set_source_rgb(cr, r, g, b);
}

// Returns false for style 5, in which case the caller draws no outline. Styles 0 and 6 and any
// other value are solid.
bool PdfPrinter::ApplyPen(cairo_t* cr) {
  if (drawStyle_ == 5) return false;  // invisible
  // The 0.05-point minimum keeps a DrawWidth of 0 visible as a hairline.
  cairo_set_line_width(cr, std::max(drawWidth_, 0.05));
  static const double kDash[] = {4, 1.5};
  static const double kDot[] = {0.75, 0.75};
  static const double kDashDot[] = {3, 1.5, 0.75, 1.5};
  static const double kDashDotDot[] = {3, 0.75, 0.75, 0.75, 0.75, 0.75};
  switch (drawStyle_) {
    case 1: cairo_set_dash(cr, kDash, 2, 0); break;
    case 2: cairo_set_dash(cr, kDot, 2, 0); break;
    case 3: cairo_set_dash(cr, kDashDot, 4, 0); break;
    case 4: cairo_set_dash(cr, kDashDotDot, 6, 0); break;
    default: cairo_set_dash(cr, nullptr, 0, 0); break;
  }
  // Butt caps keep the dash gaps open, because square caps would extend each dash and fill them.
  // Solid lines get square caps so that their corners meet.
  cairo_set_line_cap(cr, drawStyle_ >= 1 && drawStyle_ <= 4 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_SQUARE);
  return true;
}

void PdfPrinter::DrawLine(double x1, double y1, double x2, double y2) {
  cairo_t* cr = Page();
  FlushText();
  if (!ApplyPen(cr)) return;
  SetColour(cr, foreColor_);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

// Both fill and outline use the given colour rather than ForeColor.
void PdfPrinter::DrawRectangle(double x, double y, double w, double h, std::int64_t colour, bool fill) {
  if (colour == -1) colour = fillColor_;
  cairo_t* cr = Page();
  FlushText();
  cairo_rectangle(cr, x, y, w, h);
  SetColour(cr, colour);
  if (fill) {
    cairo_fill(cr);
  } else if (ApplyPen(cr)) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
  } else {
    // With the invisible pen the rectangle path is discarded; otherwise it would join the next
    // stroke or fill.
    cairo_new_path(cr);
  }
}

void PdfPrinter::DrawRoundedRectangle(double x, double y, double w, double h) {
  // Negative sizes are turned into a positive box at the other corner, so the radius computed
  // below is never negative.
  if (w < 0) { x += w; w = -w; }
  if (h < 0) { y += h; h = -h; }
  cairo_t* cr = Page();
  FlushText();
  if (!ApplyPen(cr)) return;
  // The corner radius is at most 4.5 points and at most half the shorter side: with w = 6, r = 3.
  double r = std::min({4.5, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  SetColour(cr, foreColor_);
  cairo_stroke(cr);
}

// contextFace_ records which font is set on cr_, so the font is set only when the batch's Face
// differs. Code that changes the context font some other way resets contextFace_ to null.
void PdfPrinter::FlushText() {
  if (glyphs_.empty()) return;
  if (contextFace_ != batchFace_) {
    cairo_set_scaled_font(cr_, batchFace_->ScaledFont());
    contextFace_ = batchFace_;
  }
  SetColour(cr_, batchColour_);
  cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
  glyphs_.clear();
}

// The y passed in is the top of the line, and the baseline is one ascent below it. An empty line
// reports width 0 and does not open a page.
void PdfPrinter::RenderLine(std::string_view line, double x, double y, double* width) {
  const Face& face = CurrentFace();
  if (line.empty()) {
    *width = 0;
    return;
  }
  cairo_t* cr = Page();
  double baseline = y + face.Ascent();
  constexpr size_t kMaxBatch = 16384;
  // A batch holds one Face and one colour. A change of either, or a batch above 16384 glyphs,
  // draws the pending batch first.
  if (!glyphs_.empty() && (batchFace_ != &face || batchColour_ != foreColor_ || glyphs_.size() > kMaxBatch))
    FlushText();
  size_t glyphsBefore = glyphs_.size();
  if (face.ScaledFont() && face.Glyphs(line, x, baseline, glyphs_, width)) {
    batchFace_ = &face;
    batchColour_ = foreColor_;
  } else {
    // Glyphs appended by a failed fast path are removed, and earlier glyphs are drawn before the
    // Pango line so that the paint order stays right.
    glyphs_.resize(glyphsBefore);
    FlushText();
    PangoLayout* layout = face.Layout(line);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    *width = logical.width / double(PANGO_SCALE);
    SetColour(cr, foreColor_);
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
    cairo_new_path(cr);
    contextFace_ = nullptr;  // Pango set its own font on the context
  }
  // The lines are drawn as rectangles spanning the width just measured, after the text has been
  // flushed so that they paint on top of it.
  if (underline_ || strikethru_) {
    FlushText();
    SetColour(cr, foreColor_);
    if (underline_)
      cairo_rectangle(cr, x, baseline - face.UnderlinePosition(), *width, face.UnderlineThickness());
    if (strikethru_)
      cairo_rectangle(cr, x, baseline - face.StrikethroughPosition(), *width,
                      face.StrikethroughThickness());
    cairo_fill(cr);
  }
}

// The height is taken once from the current Face and used for every line of the text.
void PdfPrinter::DrawText(bool newLine, std::string_view text) {
  double height = CurrentFace().Height();
  ForEachLine(text, [&](std::string_view line, bool last) {
    double w = 0;
    if (!OnlyBlanks(line)) RenderLine(line, currentX_, currentY_, &w);
    // Every line except the last moves to column 0 of the next row, and the last line does so only
    // when newLine is set. Otherwise X advances by the width: text 10 points wide at X 20 leaves X
    // at 30. A blank line has width 0 and leaves X unchanged.
    if (!last || newLine) {
      currentX_ = 0;
      currentY_ += height;
    } else {
      currentX_ += w;
    }
  });
}

// The result is the widest of the text's lines, measured without drawing and without opening a
// page.
double PdfPrinter::TextWidth(std::string_view text) {
  const Face& face = CurrentFace();
  double widest = 0;
  ForEachLine(text, [&](std::string_view line, bool) {
    if (!OnlyBlanks(line)) widest = std::max(widest, face.Width(line));
  });
  return widest;
}

// Examples: "a\nb" is two lines and "" is one, each counted as one font height.
double PdfPrinter::TextHeight(std::string_view text) {
  int lines = 0;
  ForEachLine(text, [&](std::string_view, bool) { ++lines; });
  return lines * CurrentFace().Height();
}

void PdfPrinter::DrawImage(const std::string& file, double x, double y, double w, double h) {
  std::string bytes;
  {
    // The file is read before Page() runs, so a missing or unreadable picture fails with 53 or 75
    // without opening a document.
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) Fail(53, "Arquivo não encontrado: " + file);
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) Fail(75, "Erro de acesso a caminho/arquivo: " + file);
  }
  cairo_t* cr = Page();
  FlushText();
  std::uint64_t hash = Fnv1a(bytes);
  // One object per picture for the whole document, except that a picture drawn
  // twice on one page gets a second object: Cairo would otherwise name the
  // shared one twice in the page's resources, which readers warn about.
  cairo_surface_t* picture;
  auto it = images_.find(hash);
  if (it == images_.end()) {
    picture = DecodePicture(bytes, hash, file, true);
    images_.emplace(hash, picture);
    pageImages_.insert(hash);
  } else if (pageImages_.insert(hash).second) {
    picture = it->second;
  } else {
    picture = DecodePicture(bytes, hash, file, false);
    extraImages_.push_back(picture);
  }
  // A picture with no pixels draws nothing.
  double pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
  if (pw <= 0 || ph <= 0) return;
  w = std::fabs(w);
  h = std::fabs(h);
  // When both sizes are zero, the picture's own size at 96 dpi is used: 200 pixels become 150
  // points. When one size is zero, it follows the aspect ratio: w = 100 with a 200x50 picture
  // gives h = 25.
  if (w == 0 && h == 0) {
    w = pw * kPointsPerPixel;
    h = ph * kPointsPerPixel;
  } else if (w == 0) {
    w = h * pw / ph;
  } else if (h == 0) {
    h = w * ph / pw;
  }
  // The scale maps the picture's pixels onto w by h points at (x, y), and the clip bounds the
  // paint to the picture's rectangle.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / pw, h / ph);
  cairo_rectangle(cr, 0, 0, pw, ph);
  cairo_clip(cr);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  contextFace_ = nullptr;  // restore brought back the font of before the save
}

}  // namespace quelt_pdf
