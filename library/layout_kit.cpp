#include "library/layout_kit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "library/colour.h"
#include "library/form.h"
#include "library/numbers_dates.h"
#include "library/text_box.h"
#include "platform/boxes.h"

namespace library {

// ---- Lengths -------------------------------------------------------------

double twips_per_pixel() {
  QScreen* screen = QGuiApplication::primaryScreen();
  double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int twips_to_pixels(double twips) { return static_cast<int>(std::lround(twips / twips_per_pixel())); }
double pixels_to_twips(double pixels) { return pixels * twips_per_pixel(); }

namespace {
// The kit's one application of the sizing rule (top of layout_kit.h). Only
// the size is written: a reader's control is the same widget as before.
void ensure_size(const QWidget* w) {
  if (!w->isWindow() && !w->testAttribute(Qt::WA_Resized)) size_to_hint(const_cast<QWidget*>(w));
}

QRect screen_rect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The outer width a window's caption needs, in pixels, never beyond the
// screen (a longer caption is cut by the title bar whatever the width); none
// for a window without a caption.
int caption_pixels(const QWidget* w) {
  if (w->windowTitle().isEmpty()) return 0;
  return std::min(twips_to_pixels(caption_width(w)), screen_rect().width());
}

// A window's frame: outer size minus client size, in pixels.
QSize frame_extra(const QWidget* w) { return w->frameGeometry().size() - w->size(); }

void set_client_size(QWidget* w, QSize client) {
  client = client.expandedTo(QSize(1, 1));
  if (w->property("fixed_border").toBool())
    w->setFixedSize(client);
  else
    w->resize(client);
}
}  // namespace

// Where a window's client area begins below its own top edge: the height of
// its menu bar, when it has one (the bar is part of the window's frame on the
// platform the layouts were made for).
int client_top(const QWidget* w) { return w ? w->property("menu_bar_height").toInt() : 0; }
static int parent_client_top(const QWidget* w) { return w->isWindow() ? 0 : client_top(w->parentWidget()); }

double screen_width() { return pixels_to_twips(screen_rect().width()); }
double screen_height() { return pixels_to_twips(screen_rect().height()); }

// ---- Geometry ---------------------------------------------------------------

double top(const QWidget* w) {
  return pixels_to_twips(w->isWindow() ? w->frameGeometry().y() : w->y() - parent_client_top(w));
}
double left(const QWidget* w) { return pixels_to_twips(w->isWindow() ? w->frameGeometry().x() : w->x()); }
double height(const QWidget* w) {
  ensure_size(w);
  return pixels_to_twips(w->isWindow() ? w->frameGeometry().height() : w->height());
}
double width(const QWidget* w) {
  ensure_size(w);
  return pixels_to_twips(w->isWindow() ? w->frameGeometry().width() : w->width());
}
double scale_width(const QWidget* w) { return pixels_to_twips(w->width()); }
double scale_height(const QWidget* w) { return pixels_to_twips(w->height() - client_top(w)); }

void set_top(QWidget* w, double twips) {
  ensure_size(w);
  int y = twips_to_pixels(twips);
  if (w->isWindow())
    w->move(w->frameGeometry().x(), y);  // move() places the frame of a window
  else
    w->move(w->x(), y + parent_client_top(w));
}

void set_left(QWidget* w, double twips) {
  ensure_size(w);
  int x = twips_to_pixels(twips);
  w->move(x, w->isWindow() ? w->frameGeometry().y() : w->y());  // keeps the client offset
}

void set_height(QWidget* w, double twips) {
  ensure_size(w);
  int h = twips_to_pixels(twips);
  if (w->isWindow())
    set_client_size(w, QSize(w->width(), h - frame_extra(w).height()));
  else
    w->resize(w->width(), std::max(h, 0));
}

void set_width(QWidget* w, double twips) {
  ensure_size(w);
  int px = twips_to_pixels(twips);
  if (w->isWindow())
    set_client_size(w, QSize(std::max(px, caption_pixels(w)) - frame_extra(w).width(), w->height()));
  else
    w->resize(std::max(px, 0), w->height());
}

void widen_to_caption(QWidget* window) {
  if (window->frameGeometry().width() < caption_pixels(window)) set_width(window, width(window));
}

void centre_on_screen(QWidget* window) {
  QRect s = screen_rect();
  QSize outer = window->frameGeometry().size();
  window->move(s.x() + (s.width() - outer.width()) / 2, s.y() + (s.height() - outer.height()) / 2);
}

void size_to_hint(QWidget* control) {
  QSize hint = control->sizeHint();
  if (control->hasHeightForWidth() && hint.isValid()) hint.setHeight(control->heightForWidth(hint.width()));
  control->resize(hint.expandedTo(control->minimumSizeHint()).expandedTo(QSize(0, 0)));
}

namespace {
// A row's height as the list's style draws one, measured on a list of the
// same font and style, so that the list itself is not touched.
int list_row_pixels(const QListWidget* list) {
  QListWidget probe;
  probe.setStyle(list->style());
  probe.setFont(list->font());
  probe.addItem("Xg");
  return std::max(1, probe.sizeHintForRow(0));
}
}  // namespace

double list_height(const QListWidget* list, int rows) {
  return pixels_to_twips(rows * list_row_pixels(list) + 2 * list->frameWidth());
}

double list_height_within(const QListWidget* list, double twips) {
  const int row = list_row_pixels(list);
  const int rows = (twips_to_pixels(twips) - 2 * list->frameWidth()) / row;
  return pixels_to_twips(std::max(rows, 1) * row + 2 * list->frameWidth());
}

double caption_scale_width(const QWidget* window) {
  return caption_width(window) - (width(window) - scale_width(window));
}

double caption_width(const QWidget* window) {
  QFont title_font = QApplication::font("QMdiSubWindowTitleBar");
  title_font.setBold(true);  // the usual title bar: bold, never narrower than plain
  const QFontMetrics fm(title_font);
  // The window's icon on the left, minimise, maximise and close on the right:
  // four squares of the title bar's height, and one more of padding.
  const int bar = fm.height() + 8;
  return pixels_to_twips(fm.horizontalAdvance(window->windowTitle()) + 5 * bar);
}

void tab_in_reading_order(QWidget* window) {
  std::vector<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isWindow() && w->focusPolicy() & Qt::TabFocus && w->window() == window) controls.push_back(w);
  }
  auto place = [window](const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
  std::stable_sort(controls.begin(), controls.end(),
                   [&](const QWidget* a, const QWidget* b) { return place(a).top() < place(b).top(); });
  // Rows: a control whose top lies above the middle of a row's first control
  // belongs to that row.
  for (size_t start = 0; start < controls.size();) {
    const QRect first = place(controls[start]);
    const int middle = first.top() + first.height() / 2;
    size_t end = start + 1;
    while (end < controls.size() && place(controls[end]).top() < middle) ++end;
    std::stable_sort(controls.begin() + static_cast<std::ptrdiff_t>(start),
                     controls.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const QWidget* a, const QWidget* b) { return place(a).left() < place(b).left(); });
    start = end;
  }
  for (size_t i = 0; i + 1 < controls.size(); ++i) QWidget::setTabOrder(controls[i], controls[i + 1]);
}

// ---- Placement ----------------------------------------------------------------

namespace {
// One row of the placement tables: new position = start + factors, where
// start is the reference's Top (Left), `ref` and `self` multiply the
// reference's and the control's extent, and the margin factor is
// `fixed + per_offset * offset`. The vertical and horizontal tables are the
// same seven cases, counted from their first code.
struct Placement {
  double ref, self, fixed, per_offset;
};
constexpr Placement kPlacements[7] = {
    {0.0, -1.0, 0.0, -1.0},  // above / left of
    {0.0, 0.0, 1.0, -1.0},   // top / left edges aligned
    {0.5, -1.0, 0.5, -1.0},  // bottom / right edge at the middle
    {0.5, -0.5, 0.0, 0.0},   // centred
    {0.5, 0.0, -0.5, 1.0},   // top / left edge at the middle
    {1.0, -1.0, -1.0, 1.0},  // bottom / right edges aligned
    {1.0, 0.0, 0.0, 1.0},    // below / right of
};

// The new position on one axis, or nothing for "unchanged". A code outside
// the table reports itself and gives the reference's own position.
std::optional<double> axis_position(int32_t code, int32_t first, const char* name, double start, double ref_extent,
                                    double self_extent, double offset) {
  const int64_t index = int64_t{code} - first;  // any 32-bit code, without overflow
  if (index == 7) return std::nullopt;
  if (index < 0 || index > 7) {
    platform::message_box(std::string("OOPS:") + name + "=" + std::to_string(code), platform::kOkOnly, "");
    return start;
  }
  const Placement& p = kPlacements[index];
  return start + p.ref * ref_extent + p.self * self_extent + layout_margin() * (p.fixed + p.per_offset * offset);
}
}  // namespace

void place_relative(QWidget* control, const QWidget* reference, int32_t lr_code, int32_t tb_code, double lr_offset,
                    double tb_offset) {
  if (auto y =
          axis_position(tb_code, tb_above, "JUSTIFTTB", top(reference), height(reference), height(control), tb_offset))
    set_top(control, *y);
  if (auto x =
          axis_position(lr_code, lr_left_of, "JUSTIFTLR", left(reference), width(reference), width(control), lr_offset))
    set_left(control, *x);
}

void place_right_of(QWidget* control, const QWidget* reference, int32_t tb_code, double lr_offset) {
  place_relative(control, reference, lr_right_of, tb_code, lr_offset, 1);
}

void place_below(QWidget* control, const QWidget* reference, int32_t lr_code, double tb_offset) {
  place_relative(control, reference, lr_code, tb_below, 1, tb_offset);
}

// ---- Margin stack -------------------------------------------------------------

namespace {
// Nothing pops: `place_at` empties the stack before it pushes, so in use the
// stack holds one entry. Entries are single precision.
std::vector<float>& margin_stack() {
  static std::vector<float> stack;
  return stack;
}
}  // namespace

double layout_margin() {
  const auto& stack = margin_stack();
  return stack.empty() ? kDefaultMargin : stack.back();
}

double push_margin(double margin) {
  margin_stack().push_back(static_cast<float>(margin));
  return margin_stack().back();
}

void place_at(QWidget* control, double margin, double top_twips, double left_twips) {
  margin_stack().clear();
  double m = push_margin(margin < 0 ? kDefaultMargin : margin);
  set_top(control, top_twips == -1 ? m : top_twips);
  set_left(control, left_twips == -1 ? m : left_twips);
}

void set_bounds(QWidget* control, double top_twips, double left_twips, double height_twips, double width_twips) {
  set_top(control, top_twips);
  set_left(control, left_twips);
  if (height_twips > 0) set_height(control, height_twips);
  if (width_twips > 0) set_width(control, width_twips);
}

void copy_size(QWidget* target, const QWidget* source) {
  set_height(target, height(source));
  set_width(target, width(source));
}

void fit_form(QWidget* form, const QWidget* a, const QWidget* b) {
  static bool busy = false;
  if (busy) return;
  busy = true;
  double m = layout_margin();
  double right = std::max(left(a) + width(a), left(b) + width(b));
  double bottom = std::max(top(a) + height(a), top(b) + height(b));
  double new_width = (width(form) - scale_width(form)) + right + m;
  double new_height = (height(form) - scale_height(form)) + bottom + m;
  set_height(form, new_height);
  set_width(form, new_width);
  pause_ms(0);
  busy = false;
}

// ---- Fonts and texts ------------------------------------------------------------

QFont make_font(const std::string& name, double points, int32_t style) {
  QFont f(QString::fromLatin1(name));
  f.setStyleHint(name.find("Courier") != std::string::npos ? QFont::TypeWriter : QFont::SansSerif);
  if (points > 0) f.setPointSizeF(points);
  f.setBold(style & font_bold);
  f.setItalic(style & font_italic);
  f.setUnderline(style & font_underline);
  return f;
}

void set_font(QWidget* control, const std::string& name, double points, int32_t style) {
  control->setFont(make_font(name, points, style));
}

void copy_font(QWidget* target, const QWidget* source) {
  const QFont& f = source->font();
  int32_t style = (f.bold() ? font_bold : 0) | (f.italic() ? font_italic : 0) | (f.underline() ? font_underline : 0);
  set_font(target, font_name(source), f.pointSizeF(), style);
}

std::string font_name(const QWidget* control) { return control->font().family().toLatin1().toStdString(); }

void set_tool_tip(QWidget* control, const std::string& text) { control->setToolTip(QString::fromLatin1(text)); }

namespace {
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}
}  // namespace

double text_width(const QFont& font, const std::string& text) {
  QFontMetricsF fm(font);
  double widest = 0;
  for (const auto& line : text_lines(text)) widest = std::max(widest, fm.horizontalAdvance(QString::fromLatin1(line)));
  return pixels_to_twips(widest);
}

double text_height(const QFont& font, const std::string& text) {
  return pixels_to_twips(QFontMetricsF(font).lineSpacing() * static_cast<double>(text_lines(text).size()));
}

double text_width(const QWidget* form, const std::string& text) { return text_width(form->font(), text); }
double text_height(const QWidget* form, const std::string& text) { return text_height(form->font(), text); }

void measure_text_as(const QWidget*, const QWidget* control, const std::string& text, double& h, double& w) {
  h = text_height(control->font(), text);
  w = text_width(control->font(), text);
}

// ---- Drawing ------------------------------------------------------------------

void fill_box(PictureBox* box, double x1, double y1, double x2, double y2, int32_t colour) {
  box->canvas().fill_rect(x1, y1, x2, y2, colour == -1 ? fore_colour(box) : bgr_colour(colour));
}

void draw_frame(Form* form, double x1, double y1, double x2, double y2, int32_t colour, double pen_width) {
  QColor c = colour == -1 ? fore_colour(form) : bgr_colour(colour);
  int pen = static_cast<int>(std::nearbyint(pen_width));  // the default rounding mode: halves to even
  Canvas& canvas = form->canvas();
  canvas.line(x1, y1, x1, y2, c, pen);
  canvas.line(x1, y2, x2, y2, c, pen);
  canvas.line(x2, y2, x2, y1, c, pen);
  canvas.line(x2, y1, x1, y1, c, pen);
}

// ---- Check boxes and state buttons ------------------------------------------------

void check_box_from_bool(QCheckBox* box, int flag) { box->setCheckState(flag ? Qt::Checked : Qt::Unchecked); }

bool bool_from_check_box(const QCheckBox* box) { return box->checkState() != Qt::Unchecked; }

void cycle_button_state(QAbstractButton* button, const std::string& states) {
  std::string caption = button->text().toLatin1().toStdString();
  if (!states.empty()) {
    size_t found = states.find(caption);
    size_t position = found == std::string::npos ? 0 : found + 1;  // 1-based, 0 when absent
    caption = std::string(1, states[position % states.size()]);
    button->setText(QString::fromLatin1(caption));
  }
  if (caption == "1")
    set_back_colour(button, QColor(255, 0, 0));
  else if (caption == "0")
    set_back_colour(button, QColor(0, 255, 0));
  else
    reset_back_colour(button);
}

// ---- Control arrays -----------------------------------------------------------------

void name_like_first(const QWidget* first, QWidget* element, size_t index) {
  const QString name = first->objectName();
  if (!name.endsWith("(0)")) return;
  element->setObjectName(name.chopped(2) + QString::number(index) + ")");
}

QLabel* show_label_item(QWidget* owner, std::vector<QLabel*>& array, size_t index) {
  return show_item(owner, array, index);
}
TextBox* show_text_box_item(QWidget* owner, std::vector<TextBox*>& array, size_t index) {
  return show_item(owner, array, index);
}
CommandButton* show_button_item(QWidget* owner, std::vector<CommandButton*>& array, size_t index) {
  return show_item(owner, array, index);
}
QListWidget* show_list_box_item(QWidget* owner, std::vector<QListWidget*>& array, size_t index) {
  return show_item(owner, array, index);
}

}  // namespace library
