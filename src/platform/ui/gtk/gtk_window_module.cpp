// The GTK 3 windows: message boxes, the status window, the save dialog, the
// mouse pointer and DoEvents. Loaded by the core on demand (window_module.h).
//
// Map of this file:
//   1. helpers (units, text, fonts, pumping events)
//   2. the module class: status window, message box, save dialog, test hooks
//   3. the exported factory
#include <gtk/gtk.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <deque>

#include "platform/ui/msgbox_buttons.h"
#include "platform/ui/window_module.h"
#include "status_art.h"

namespace ui {
namespace {

// ---------------------------------------------------------------- 1. helpers

// Window layouts are in twips; the screen has 15 twips per pixel.
constexpr double kTwipsPerPixel = 15.0;
int Px(int twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

// The status window and what it holds, in twips.
constexpr int kStatusWidth = 8175, kStatusHeight = 1410;
constexpr int kLabelLeft = 1485, kLabelTop = 540;
constexpr int kImage1Left = 6120, kImage1Top = 360, kImage1Width = 1665, kImage1Height = 720;
constexpr int kImage2Left = 240, kImage2Top = 240, kImage2Size = 960;
constexpr double kLabelPoints = 12;

// Line breaks of the platform (CR LF, lone CR) as GTK wants them.
std::string Newlines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The label's font: the one the window was designed with when installed, else
// a font with its proportions, else the desktop's sans-serif.
std::string LabelFamily() {
  static const char* const kWanted[] = {"Segoe UI", "Selawik", "Liberation Sans", "Arimo", "DejaVu Sans"};
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoFontFamily** families = nullptr;
  int n = 0;
  pango_font_map_list_families(map, &families, &n);
  std::string found = "Sans";
  for (const char* want : kWanted) {
    bool have = false;
    for (int i = 0; i < n && !have; ++i)
      have = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), want) == 0;
    if (have) {
      found = want;
      break;
    }
  }
  g_free(families);
  return found;
}

// Lets every pending event through (bounded: a flood of events must not hold us).
void Pump() {
  for (int i = 0; i < 10000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

std::string Basename(const std::string& p) {
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

std::string Dirname(const std::string& p) {
  size_t s = p.find_last_of('/');
  if (s == std::string::npos) return {};
  return s == 0 ? "/" : p.substr(0, s);
}

// A filter pattern matching both cases ("*.pdf" also finds "X.PDF").
std::string AnyCase(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    if (g_ascii_isalpha(c)) {
      out += '[';
      out += g_ascii_tolower(c);
      out += g_ascii_toupper(c);
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// A pending scripted answer for the next dialog (tests).
struct Autopilot {
  GtkDialog* dialog = nullptr;
  DialogRecord* record = nullptr;
  bool save = false;
  int answer = 0;
  std::optional<std::string> path;
  guint timer = 0;
};

gboolean AutopilotFire(gpointer data) {
  auto* a = static_cast<Autopilot*>(data);
  a->timer = 0;
  if (a->save) {
    if (a->path) {
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(a->dialog);
      std::string dir = Dirname(*a->path);
      if (!dir.empty()) gtk_file_chooser_set_current_folder(chooser, dir.c_str());
      gtk_file_chooser_set_current_name(chooser, Basename(*a->path).c_str());
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(a->dialog, GTK_RESPONSE_ACCEPT)));
    } else {
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(a->dialog, GTK_RESPONSE_CANCEL)));
    }
  } else if (a->answer == 0) {
    // Enter: whatever button is the default answers.
    gtk_window_activate_default(GTK_WINDOW(a->dialog));
  } else if (GtkWidget* b = gtk_dialog_get_widget_for_response(a->dialog, a->answer)) {
    gtk_button_clicked(GTK_BUTTON(b));
  } else {
    gtk_dialog_response(a->dialog, GTK_RESPONSE_NONE);  // no such button: give up
  }
  return G_SOURCE_REMOVE;
}

gboolean OnDialogMapped(GtkWidget*, GdkEvent*, gpointer data) {
  auto* a = static_cast<Autopilot*>(data);
  a->record->mapped = true;
  // Answer a moment later, as a person would, once the dialog has settled.
  if (a->dialog && a->timer == 0) a->timer = g_timeout_add(40, AutopilotFire, a);
  return FALSE;
}

// --------------------------------------------------------- 2. the module class

class GtkWindowModule final : public WindowModule {
 public:
  GtkWindowModule() {
    image1_ = art::DrawPrinter(Px(kImage1Width), Px(kImage1Height));
    image2_ = art::DrawLogo(Px(kImage2Size));
  }

  ~GtkWindowModule() override {
    if (status_) gtk_widget_destroy(status_);
    if (image1_) cairo_surface_destroy(image1_);
    if (image2_) cairo_surface_destroy(image2_);
  }

  void SetAppTitle(const std::string& title) override { appTitle_ = title; }

  // ------------------------------------------------------------ status window

  void ShowStatus(const StatusWindow& w) override {
    EnsureStatusWindow();
    caption_ = w.caption;
    drawn_ = false;
    gtk_widget_queue_draw(area_);
    if (!gtk_widget_get_visible(status_)) gtk_widget_show_all(status_);
    gtk_window_present(GTK_WINDOW(status_));
    ApplyPointer();
    WaitPainted();
  }

  void HideStatus() override {
    if (!status_) return;
    gtk_widget_hide(status_);
    Pump();
  }

  // ---------------------------------------------------------------- msgbox

  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    GtkMessageType type = GTK_MESSAGE_OTHER;
    const char* iconName = nullptr;
    switch (msgbox::Icon(buttons)) {
      case vbCritical: type = GTK_MESSAGE_ERROR, iconName = "dialog-error"; break;
      case vbQuestion: type = GTK_MESSAGE_QUESTION, iconName = "dialog-question"; break;
      case vbExclamation: type = GTK_MESSAGE_WARNING, iconName = "dialog-warning"; break;
      case vbInformation: type = GTK_MESSAGE_INFO, iconName = "dialog-information"; break;
      default: break;
    }
    std::string text = Newlines(prompt);
    GtkWidget* dlg = gtk_message_dialog_new(Parent(), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dlg), title.c_str());
    gtk_window_set_position(GTK_WINDOW(dlg), Parent() ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);
    // GTK 3 no longer shows the kind of message by itself; the icon tells the
    // user at a glance whether this is an error or a question.
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (iconName && theme && gtk_icon_theme_has_icon(theme, iconName)) {
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      GtkWidget* image = gtk_image_new_from_icon_name(iconName, GTK_ICON_SIZE_DIALOG);
      gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dlg), image);
      gtk_widget_show(image);
      G_GNUC_END_IGNORE_DEPRECATIONS
    }

    last_ = DialogRecord{};
    last_.kind = "msgbox";
    last_.title = title;
    last_.text = text;
    last_.icon = msgbox::Icon(buttons);
    auto set = msgbox::Buttons(buttons);
    for (int i = 0; i < set.count; ++i) {
      std::string label = std::string("_") + msgbox::Label(set.answers[i]);
      gtk_dialog_add_button(GTK_DIALOG(dlg), label.c_str(), set.answers[i]);
      last_.buttons.push_back(msgbox::Label(set.answers[i]));
    }
    int def = msgbox::Default(buttons);
    last_.defaultAnswer = def;
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), def);
    if (GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(dlg), def)) gtk_widget_grab_focus(b);
    int escape = msgbox::EscapeAnswer(buttons);
    // A box that demands a choice offers no way out but its buttons.
    gtk_window_set_deletable(GTK_WINDOW(dlg), escape != 0);

    int r = Run(GTK_DIALOG(dlg), false);
    for (;;) {
      if (r > 0) break;
      if (r == GTK_RESPONSE_NONE) {  // the dialog went away unanswered
        r = def;
        break;
      }
      if (escape) {  // Escape or the window's close button
        r = escape;
        break;
      }
      r = Run(GTK_DIALOG(dlg), false);
    }
    gtk_widget_destroy(dlg);
    Pump();
    return r;
  }

  // ------------------------------------------------------------ save dialog

  std::optional<std::string> ShowSave(const SaveDialogRequest& r) override {
    const char* title = r.title.empty() ? "Salvar como" : r.title.c_str();
    GtkWidget* dlg = gtk_file_chooser_dialog_new(title, Parent(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancelar",
                                                 GTK_RESPONSE_CANCEL, "_Salvar", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg);
    // The caller asks its own replace question, in its own words.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
    gtk_window_set_keep_above(GTK_WINDOW(dlg), TRUE);

    last_ = DialogRecord{};
    last_.kind = "save";
    last_.title = title;
    last_.buttons = {"Cancelar", "Salvar"};
    last_.overwriteConfirmation = gtk_file_chooser_get_do_overwrite_confirmation(chooser);

    std::string folder = r.initialDir;
    std::string name = r.fileName;
    if (name.find('/') != std::string::npos) {  // a full path proposes its own folder
      folder = Dirname(name);
      name = Basename(name);
    }
    if (!folder.empty() && g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, folder.c_str());
      last_.folder = folder;
    }
    if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
    last_.name = name;
    AddFilters(chooser, r.filter);

    int response = Run(GTK_DIALOG(dlg), true);
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* f = gtk_file_chooser_get_filename(chooser)) {
        chosen = f;
        g_free(f);
        // The common dialog's DefaultExt: a name typed without extension gets it.
        std::string base = Basename(*chosen);
        if (!r.defaultExt.empty() && base.find('.') == std::string::npos) *chosen += "." + r.defaultExt;
      }
    }
    gtk_widget_destroy(dlg);
    Pump();
    return chosen;
  }

  // ------------------------------------------------------- events, pointer

  void DoEvents() override { Pump(); }

  void SetMousePointer(int pointer) override {
    pointer_ = pointer;
    ApplyPointer();
    if (GdkDisplay* d = gdk_display_get_default()) gdk_display_flush(d);
  }

  // -------------------------------------------------------------- test hooks

  void AnswerNextDialog(int answer) override { answers_.push_back(answer); }
  void AnswerNextSave(std::optional<std::string> path) override { saveAnswers_.push_back(std::move(path)); }
  DialogRecord LastDialog() const override { return last_; }

  StatusSnapshot CurrentStatus() override {
    StatusSnapshot s;
    if (!status_) return s;
    Pump();
    s.caption = caption_;
    s.fontFamily = family_;
    GdkWindow* win = gtk_widget_get_window(status_);
    s.visible = gtk_widget_get_visible(status_) && win && gdk_window_is_viewable(win);
    if (!s.visible) return s;
    gdk_window_get_origin(win, &s.x, &s.y);
    s.width = gdk_window_get_width(win);
    s.height = gdk_window_get_height(win);
    GdkCursor* cursor = gdk_window_get_cursor(win);
    s.busyCursor = cursor && gdk_cursor_get_cursor_type(cursor) == GDK_WATCH;
    if (GdkPixbuf* pb = gdk_pixbuf_get_from_window(win, 0, 0, s.width, s.height)) {
      int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
      int stride = gdk_pixbuf_get_rowstride(pb), nc = gdk_pixbuf_get_n_channels(pb);
      const guchar* px = gdk_pixbuf_read_pixels(pb);
      s.pixels.reserve(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const guchar* p = px + y * stride + x * nc;
          s.pixels.push_back((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
        }
      g_object_unref(pb);
    }
    return s;
  }

 private:
  GtkWindow* Parent() const {
    return status_ && gtk_widget_get_visible(status_) ? GTK_WINDOW(status_) : nullptr;
  }

  // White, fixed size, no minimise, maximise or close button, centred; every
  // piece is drawn in one area at its place, the label with a transparent back.
  void EnsureStatusWindow() {
    if (status_) return;
    family_ = LabelFamily();
    status_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* win = GTK_WINDOW(status_);
    gtk_window_set_title(win, appTitle_.c_str());
    gtk_window_set_resizable(win, FALSE);
    gtk_window_set_deletable(win, FALSE);
    gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_DIALOG);  // no minimise/maximise
    gtk_window_set_position(win, GTK_WIN_POS_CENTER);
    if (GdkPixbuf* icon = gdk_pixbuf_get_from_surface(image2_, 0, 0, Px(kImage2Size), Px(kImage2Size))) {
      gtk_window_set_icon(win, icon);
      g_object_unref(icon);
    }
    // The job runs to its end whatever the window manager asks.
    g_signal_connect(status_, "delete-event", G_CALLBACK(gtk_true), nullptr);
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, Px(kStatusWidth), Px(kStatusHeight));
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    gtk_container_add(GTK_CONTAINER(status_), area_);
    g_signal_connect(status_, "realize", G_CALLBACK(OnRealize), this);
  }

  static void OnRealize(GtkWidget*, gpointer self) { static_cast<GtkWindowModule*>(self)->ApplyPointer(); }

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    auto* self = static_cast<GtkWindowModule*>(data);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, self->image2_, Px(kImage2Left), Px(kImage2Top));
    cairo_paint(cr);
    cairo_set_source_surface(cr, self->image1_, Px(kImage1Left), Px(kImage1Top));
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, self->family_.c_str());
    // Points to pixels at 15 twips per pixel: 12 pt = 240 twips = 16 px.
    pango_font_description_set_absolute_size(font, kLabelPoints * 20 / kTwipsPerPixel * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, self->caption_.c_str(), -1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, Px(kLabelLeft), Px(kLabelTop));
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    self->drawn_ = true;
    return TRUE;
  }

  // Shown and brought to the front is not enough: the label must be on the
  // screen before the job goes on without giving the toolkit a chance to paint.
  void WaitPainted() {
    GdkDisplay* display = gtk_widget_get_display(status_);
    gint64 deadline = g_get_monotonic_time() + 500 * 1000;
    for (;;) {
      Pump();
      if (drawn_ && gtk_widget_get_mapped(status_)) break;
      if (g_get_monotonic_time() > deadline) break;
      gdk_display_sync(display);
      if (!gtk_events_pending()) g_usleep(1000);
    }
    gdk_display_flush(display);
  }

  void ApplyPointer() {
    if (!status_) return;
    GdkWindow* win = gtk_widget_get_window(status_);
    if (!win) return;
    GdkCursor* cursor = nullptr;
    if (pointer_ == vbHourglass) cursor = gdk_cursor_new_for_display(gdk_window_get_display(win), GDK_WATCH);
    gdk_window_set_cursor(win, cursor);
    if (cursor) g_object_unref(cursor);
  }

  void AddFilters(GtkFileChooser* chooser, const std::string& filter) {
    // "Description|pattern;pattern|Description|pattern"
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
      size_t bar = filter.find('|', start);
      if (bar == std::string::npos) bar = filter.size();
      parts.push_back(filter.substr(start, bar - start));
      start = bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, parts[i].c_str());
      std::string patterns = parts[i + 1];
      size_t s = 0;
      while (s <= patterns.size()) {
        size_t semi = patterns.find(';', s);
        if (semi == std::string::npos) semi = patterns.size();
        std::string p = patterns.substr(s, semi - s);
        if (!p.empty()) gtk_file_filter_add_pattern(f, AnyCase(p).c_str());
        s = semi + 1;
      }
      gtk_file_chooser_add_filter(chooser, f);
      last_.filters.push_back(parts[i]);
    }
  }

  // gtk_dialog_run with the scripted answer of a test, when one is queued.
  int Run(GtkDialog* dlg, bool save) {
    Autopilot a;
    a.record = &last_;
    gulong handler = 0;
    bool scripted = save ? !saveAnswers_.empty() : !answers_.empty();
    if (scripted) {
      a.dialog = dlg;
      a.save = save;
      if (save) {
        a.path = saveAnswers_.front();
        saveAnswers_.pop_front();
      } else {
        a.answer = answers_.front();
        answers_.pop_front();
      }
    }
    handler = g_signal_connect(dlg, "map-event", G_CALLBACK(OnDialogMapped), &a);
    int r = gtk_dialog_run(dlg);
    if (a.timer) g_source_remove(a.timer);
    g_signal_handler_disconnect(dlg, handler);
    return r;
  }

  std::string appTitle_ = "ImprimeOrcamento";
  GtkWidget* status_ = nullptr;
  GtkWidget* area_ = nullptr;
  std::string caption_;
  std::string family_;
  cairo_surface_t* image1_ = nullptr;
  cairo_surface_t* image2_ = nullptr;
  bool drawn_ = false;
  int pointer_ = vbDefault;
  std::deque<int> answers_;
  std::deque<std::optional<std::string>> saveAnswers_;
  DialogRecord last_;
};

}  // namespace
}  // namespace ui

// ------------------------------------------------------------- 3. the factory

extern "C" __attribute__((visibility("default"))) ui::WindowModule* quelt_ui_gtk_create(int abi, char* error,
                                                                                       unsigned long errorSize) {
  auto fail = [&](const char* why) -> ui::WindowModule* {
    if (error && errorSize) std::snprintf(error, errorSize, "%s", why);
    return nullptr;
  };
  if (abi != ui::kWindowModuleAbi) return fail("módulo da interface gráfica de outra versão");
  // GTK would switch the whole process to the user's locale, and with it the
  // decimal separator of every number the program formats or parses; only the
  // toolkit's own messages follow the user's language.
  static bool started = false;  // a second instance (tests) shares the toolkit
  if (!started) {
    gtk_disable_setlocale();
    std::setlocale(LC_MESSAGES, "");
    if (!gtk_init_check(nullptr, nullptr)) return fail("não foi possível abrir a tela gráfica");
    started = true;
  }
  try {
    return new ui::GtkWindowModule();
  } catch (...) {
    return fail("a interface gráfica não pôde ser iniciada");
  }
}
