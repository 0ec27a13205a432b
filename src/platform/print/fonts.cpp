#include "platform/print/fonts.h"

#include <hb-ot.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>

namespace print {
namespace {

// ---------------------------------------------------------------------------
// The measuring context: one font map and one Pango context for the program,
// in twips (one device unit is one twip), unhinted, language pt-BR so that a
// font's localised forms never depend on the machine's locale.
struct Measuring {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  PangoLanguage* lang = nullptr;

  Measuring() {
    map = pango_cairo_font_map_new();
    ctx = pango_font_map_create_context(map);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    pango_cairo_context_set_resolution(ctx, 72.0);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    lang = pango_language_from_string("pt-br");
    pango_context_set_language(ctx, lang);
    pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);
  }
};

// Process-wide and never destroyed: faces and the context are used up to the
// last moment of the run, including from destructors of other statics.
Measuring& M() {
  static Measuring* m = new Measuring();
  return *m;
}

using FaceKey = std::tuple<std::string, double, bool, bool>;
std::map<FaceKey, FontFace*>& Faces() {
  static auto* faces = new std::map<FaceKey, FontFace*>();
  return *faces;
}

// Appends the UTF-8 form of c.
void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one character at s[i]; returns its length in bytes, or 0 when the
// bytes are not well-formed UTF-8 (those texts go to Pango, which repairs them).
inline int DecodeUtf8(std::string_view s, size_t i, char32_t* out) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    *out = b;
    return 1;
  }
  int n;
  char32_t c;
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (int k = 1; k < n; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *out = c;
  return n;
}

// Characters that Pango must always handle: marks combine with their base,
// controls and format characters are not drawn as themselves, and scripts
// other than these may need shaping or right-to-left ordering.
bool NeedsPango(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD) return true;
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_NON_SPACING_MARK:
      return true;
    default:
      break;
  }
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_COMMON:
    case G_UNICODE_SCRIPT_LATIN:
    case G_UNICODE_SCRIPT_GREEK:
    case G_UNICODE_SCRIPT_CYRILLIC:
      return false;
    default:
      return true;
  }
}

struct Alias {
  const char* windows;
  const char* installed;
};
// Liberation fonts have the same advance widths as the Windows core fonts.
// No packaged font matches Segoe UI's metrics; Liberation Sans is the closest
// sans-serif that is always installed with the program.
constexpr Alias kAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Segoe UI", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

}  // namespace

std::string ResolveFontFamily(const std::string& windowsName) {
  for (const auto& a : kAliases) {
    if (strcasecmp(a.windows, windowsName.c_str()) == 0) return a.installed;
  }
  return windowsName;
}

namespace {
const std::vector<std::string>& FamilyNames() {
  static auto* names = [] {
    auto* v = new std::vector<std::string>();
    PangoFontFamily** fams = nullptr;
    int n = 0;
    pango_font_map_list_families(M().map, &fams, &n);
    for (int i = 0; i < n; ++i) v->push_back(pango_font_family_get_name(fams[i]));
    g_free(fams);
    std::sort(v->begin(), v->end(), [](const std::string& a, const std::string& b) {
      return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return v;
  }();
  return *names;
}
}  // namespace

int FontCount() { return static_cast<int>(FamilyNames().size()); }

std::string FontName(int index) {
  const auto& names = FamilyNames();
  if (index < 0 || index >= static_cast<int>(names.size())) return {};
  return names[index];
}

// ---------------------------------------------------------------------------
// FontFace

const FontFace* FontFace::Get(const std::string& name, double sizePoints, bool bold, bool italic) {
  if (!(sizePoints > 0)) sizePoints = 1;  // a font of size 0 would measure nothing
  std::string family = ResolveFontFamily(name.empty() ? std::string("Arial") : name);
  FaceKey key{family, sizePoints, bold, italic};
  auto& faces = Faces();
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  auto* face = new FontFace(family, sizePoints, bold, italic);
  faces.emplace(std::move(key), face);
  return face;
}

FontFace::FontFace(const std::string& family, double sizePoints, bool bold, bool italic)
    : sizePoints_(sizePoints) {
  Measuring& m = M();
  desc_ = pango_font_description_new();
  pango_font_description_set_family(desc_, family.c_str());
  pango_font_description_set_absolute_size(desc_, sizePoints * kTwipsPerPoint * PANGO_SCALE);
  pango_font_description_set_weight(desc_, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc_, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

  font_ = pango_font_map_load_font(m.map, m.ctx, desc_);
  if (font_) {
    PangoFontDescription* actual = pango_font_describe(font_);
    if (const char* f = pango_font_description_get_family(actual)) actualFamily_ = f;
    pango_font_description_free(actual);
    ReadMetrics(font_);
    scaledFont_ = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font_));
    if (scaledFont_) cairo_scaled_font_reference(scaledFont_);
  }

  attrs_ = pango_attr_list_new();
  pango_attr_list_insert(attrs_, pango_attr_font_features_new("kern=0,liga=0,clig=0,calt=0,dlig=0"));
  layout_ = pango_layout_new(m.ctx);
  pango_layout_set_font_description(layout_, desc_);
  pango_layout_set_attributes(layout_, attrs_);
  pango_layout_set_single_paragraph_mode(layout_, TRUE);

  // The printable Latin-1 characters, learnt in one layout.
  std::u32string latin;
  for (char32_t c = 0x20; c < 0x7F; ++c) latin += c;
  for (char32_t c = 0xA0; c <= 0xFF; ++c)
    if (!NeedsPango(c)) latin += c;
  if (scaledFont_) Learn(latin);
}

FontFace::~FontFace() {
  if (scaledFont_) cairo_scaled_font_destroy(scaledFont_);
  if (layout_) g_object_unref(layout_);
  if (attrs_) pango_attr_list_unref(attrs_);
  if (font_) g_object_unref(font_);
  if (desc_) pango_font_description_free(desc_);
}

// The figures pango_font_get_metrics gives, read the way Pango reads them from
// the font's HarfBuzz tables. Pango's call also lays out a sample sentence in a
// context of its own to estimate character widths, which loads and sorts the
// family's fonts a second time: about half of what a new face costs, for
// widths nothing here asks for.
void FontFace::ReadMetrics(PangoFont* font) {
  hb_font_t* hb = pango_font_get_hb_font(font);
  hb_font_extents_t e{};
  hb_font_get_extents_for_direction(hb, HB_DIRECTION_LTR, &e);
  // Pango's defaults where the font has no figure (or a zero one).
  auto position = [hb](hb_ot_metrics_tag_t tag, hb_position_t fallback) {
    hb_position_t p = 0;
    return hb_ot_metrics_get_position(hb, tag, &p) && p != 0 ? p : fallback;
  };
  const hb_position_t ascent = e.ascender;
  ascent_ = ascent / double(PANGO_SCALE);
  descent_ = -e.descender / double(PANGO_SCALE);
  underlinePos_ = position(HB_OT_METRICS_TAG_UNDERLINE_OFFSET, -PANGO_SCALE) / double(PANGO_SCALE);
  underlineThick_ = position(HB_OT_METRICS_TAG_UNDERLINE_SIZE, PANGO_SCALE) / double(PANGO_SCALE);
  strikePos_ = position(HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, ascent / 2) / double(PANGO_SCALE);
  strikeThick_ = position(HB_OT_METRICS_TAG_STRIKEOUT_SIZE, PANGO_SCALE) / double(PANGO_SCALE);
}

void FontFace::Learn(const std::u32string& chars) const {
  std::string text;
  std::vector<int> charAtByte;  // index of the character that starts at each byte
  for (size_t i = 0; i < chars.size(); ++i) {
    size_t before = text.size();
    AppendUtf8(text, chars[i]);
    charAtByte.resize(text.size(), -1);
    charAtByte[before] = static_cast<int>(i);
  }
  struct Seen {
    int glyphs = 0;
    bool ok = true;
    Glyph g;
  };
  std::vector<Seen> seen(chars.size());
  // Itemized and shaped as a layout of the text would be, but without the
  // layout: a layout's line asks for the font's metrics (see ReadMetrics).
  PangoAttrList* attrs = pango_attr_list_copy(attrs_);
  pango_attr_list_insert_before(attrs, pango_attr_font_desc_new(desc_));
  GList* items = pango_itemize_with_base_dir(M().ctx, PANGO_DIRECTION_LTR, text.data(), 0,
                                             static_cast<int>(text.size()), attrs, nullptr);
  PangoGlyphString* shaped = pango_glyph_string_new();
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<PangoItem*>(l->data);
    pango_shape_with_flags(text.data() + item->offset, item->length, text.data(),
                           static_cast<int>(text.size()), &item->analysis, shaped,
                           PANGO_SHAPE_NONE);
    bool primary = item->analysis.font == font_;
    for (int i = 0; i < shaped->num_glyphs; ++i) {
      size_t byte = item->offset + shaped->log_clusters[i];
      int ci = byte < charAtByte.size() ? charAtByte[byte] : -1;
      if (ci < 0) continue;
      Seen& s = seen[ci];
      PangoGlyphInfo& gi = shaped->glyphs[i];
      s.glyphs++;
      s.g.index = gi.glyph;
      s.g.advance = gi.geometry.width;
      if (!primary || (gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || gi.glyph == PANGO_GLYPH_EMPTY ||
          gi.glyph == PANGO_GLYPH_INVALID_INPUT || gi.geometry.x_offset != 0 ||
          gi.geometry.y_offset != 0)
        s.ok = false;
    }
  }
  pango_glyph_string_free(shaped);
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
  pango_attr_list_unref(attrs);
  for (size_t i = 0; i < chars.size(); ++i) {
    Glyph g;
    if (seen[i].glyphs == 1 && seen[i].ok) g = seen[i].g;
    if (chars[i] < 256)
      latin_[chars[i]] = g;
    else
      others_[chars[i]] = g;
  }
}

const FontFace::Glyph& FontFace::Lookup(char32_t c) const {
  if (c < 256) return latin_[c];
  auto it = others_.find(c);
  if (it != others_.end()) return it->second;
  if (NeedsPango(c) || !scaledFont_) return others_[c];  // default entry: slow
  Learn(std::u32string(1, c));
  return others_[c];
}

double FontFace::TextWidth(std::string_view s) const {
  std::int64_t sum = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    const Glyph* g;
    if (b < 0x80) {
      g = &latin_[b];
      ++i;
    } else {
      char32_t c;
      int n = DecodeUtf8(s, i, &c);
      if (n == 0) return PangoTextWidth(s);
      g = &Lookup(c);
      i += n;
    }
    if (g->advance == Glyph::kSlow) return PangoTextWidth(s);
    sum += g->advance;
  }
  return sum / double(PANGO_SCALE);
}

PangoLayout* FontFace::Layout(std::string_view s) const {
  const gchar* end = nullptr;
  if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), &end)) {
    pango_layout_set_text(layout_, s.data(), static_cast<int>(s.size()));
  } else {
    gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    pango_layout_set_text(layout_, fixed, -1);
    g_free(fixed);
  }
  return layout_;
}

double FontFace::PangoTextWidth(std::string_view s) const {
  PangoRectangle logical;
  pango_layout_get_extents(Layout(s), nullptr, &logical);
  return logical.width / double(PANGO_SCALE);
}

bool FontFace::SimpleGlyphs(std::string_view s, double x, double y,
                            std::vector<cairo_glyph_t>& glyphs,
                            std::vector<cairo_text_cluster_t>* clusters, double* width) const {
  glyphs.clear();
  if (clusters) clusters->clear();
  std::int64_t sum = 0;
  for (size_t i = 0; i < s.size();) {
    char32_t c;
    int n = DecodeUtf8(s, i, &c);
    if (n == 0) return false;
    const Glyph& g = Lookup(c);
    if (g.advance == Glyph::kSlow) return false;
    glyphs.push_back({g.index, x + sum / double(PANGO_SCALE), y});
    if (clusters) clusters->push_back({n, 1});
    sum += g.advance;
    i += n;
  }
  if (width) *width = sum / double(PANGO_SCALE);
  return true;
}

}  // namespace print
