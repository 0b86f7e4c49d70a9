#include "frontend/main_layout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "frontend/frm_ostrel.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"

namespace ostrel {

namespace {

using library::height;
using library::left;
using library::top;
using library::width;

template <class T>
T* element(const std::vector<T*>& array, size_t i) {
  return i < array.size() ? array[i] : nullptr;
}

// Sizes never go below 0, however small the window.
void set_height_clamped(QWidget* w, double twips) { library::set_height(w, std::max(0.0, twips)); }
void set_width_clamped(QWidget* w, double twips) { library::set_width(w, std::max(0.0, twips)); }

// One control of a channel row: its place as fractions of the client area.
struct row_place {
  float left, width;
  bool lamp;  // the lamps keep their font and stand 0.024 apart
};
constexpr float kRowPitch = 0.08f;
constexpr float kRowHeight = 0.072f;
constexpr float kLampSize = 0.02f;
constexpr float kLampStep = 0.024f;
constexpr row_place kTitle{0.285f, 0.1f, false};
constexpr row_place kData{0.39f, 0.22f, false};
constexpr row_place kLamp{0.615f, kLampSize, true};
constexpr row_place kUnit{0.64f, 0.2f, false};
constexpr double kIoLabelWidth = 795;     // the logic-I/O labels' designed width
constexpr double kTimeLabelWidth = 1875;  // "seconds per screen", designed
constexpr double kYAxisLabelHeight = 435;

// The control's font as the window was built with it, before any fitting.
QFont designed_font(QWidget* control) {
  QVariant points = control->property("designed_points");
  if (!points.isValid()) {
    points = control->font().pointSizeF();
    control->setProperty("designed_points", points);
  }
  QFont f = control->font();
  f.setPointSizeF(points.toDouble());
  return f;
}

// The width in pixels that `control` needs to show `text` whole in `font`.
int needed_width(const QWidget* control, const QFont& font, const QString& text) {
  QString plain = text;
  plain.replace("&&", QChar(1)).remove('&').replace(QChar(1), "&");
  const QFontMetrics metrics(font);
  const QSize text_size(metrics.horizontalAdvance(plain), metrics.height());
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.fontMetrics = metrics;
    option.text = text;
    return box->style()->sizeFromContents(QStyle::CT_CheckBox, &option, text_size, box).width();
  }
  return text_size.width() + control->width() - control->contentsRect().width();
}

// The sizes of the layout were drawn for narrower fonts than those of this
// platform: a text too wide for its control is shown in a smaller font, down
// to 6 points, from `start` points. `gap` pixels at the right stay free.
void fit_font(QWidget* control, const QString& text, double start, int gap = 0) {
  if (!control) return;
  constexpr double kSmallest = 6, kStep = 0.25;
  QFont f = control->font();
  f.setPointSizeF(start);
  while (f.pointSizeF() - kStep >= kSmallest && needed_width(control, f, text) + gap > control->width()) {
    f.setPointSizeF(f.pointSizeF() - kStep);
  }
  control->setFont(f);
}

void place_channel_row(frm_ostrel& w, size_t i, int k, int16_t fs) {
  const float row_top = kRowPitch * static_cast<float>(k);
  QLabel* title = element(w.lb_data_title, i);
  place_control(title, kTitle.left, row_top, kTitle.width, kRowHeight, fs);
  // A margin between the title and its value.
  if (title && fs > 0) fit_font(title, title->text(), fs, library::twips_to_pixels(library::layout_margin()));
  place_control(element(w.lb_data_data, i), kData.left, row_top, kData.width, kRowHeight, fs);
  for (size_t j = 0; j < 3; ++j) {
    place_control(element(w.sh_stat, 3 * i + j), kLamp.left, row_top + kLampStep * static_cast<float>(j), kLamp.width,
                  kLampSize, 0);
  }
  place_control(element(w.lb_data_unit, i), kUnit.left, row_top, kUnit.width, kRowHeight, fs);
}

// Setting the window's font (its drawing font) must not change the fonts of
// controls that only inherit it: each keeps the font it shows now.
void pin_control_fonts(frm_ostrel& w) {
  for (QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->testAttribute(Qt::WA_SetFont)) child->setFont(child->font());
  }
}

// Steps 8: the left column and the hidden entry boxes.
void place_left_column(frm_ostrel& w) {
  library::set_left(w.cb_test, 120);
  for (size_t e : {3, 4, 5}) library::set_left(w.btn_key[e], 120);
  library::set_left(w.btn_save, left(w.cb_test) + width(w.cb_test) + 120);
  library::set_left(w.cb_halt_saving, left(w.btn_save));
  library::set_left(w.btn_key[0], left(w.btn_save));
  library::set_left(w.btn_key[1], left(w.btn_save));
  library::set_left(w.btn_dump, left(w.btn_save) + width(w.btn_save) + 120);
  library::set_top(w.btn_dump, top(w.btn_key[4]));

  const double m = library::layout_margin();
  const char* captions[] = {"Down Pressure (psi):", "Wafer Offset (in):"};
  double row_top = top(w.btn_key[5]) + height(w.btn_key[5]) + m;
  for (size_t i = 0; i < 2; ++i) {
    QLabel* label = element(w.lb_vars, i);
    library::TextBox* box = element(w.txt_var, i);
    if (label) {
      label->setText(captions[i]);
      library::set_left(label, 120);
      library::set_top(label, row_top);
    }
    if (box) {
      const QLabel* first = element(w.lb_vars, 0);
      library::set_left(box, 120 + (first ? width(first) : 0) + m);
      library::set_top(box, row_top);
      row_top += height(box) + m;
    }
  }
}

// Step 13: the limit boxes beside and under the graph.
void place_limit_boxes(frm_ostrel& w, int plotted) {
  const double pic_left = left(w.pic), pic_top = top(w.pic);
  const double pic_bottom = pic_top + height(w.pic), pic_right = pic_left + width(w.pic);
  if (w.x_axis_channel >= 0 && w.x_axis_channel <= 2) --plotted;
  int j = 0;
  for (size_t n = 0; n < 3; ++n) {
    library::TextBox* upper = element(w.txt_graph_limits, n);
    library::TextBox* lower = element(w.txt_graph_limits, n + 3);
    if (static_cast<int>(n) == w.x_axis_channel) {
      if (upper) {
        library::set_left(upper, pic_right - width(upper));
        library::set_top(upper, pic_bottom);
      }
      if (lower) {
        library::set_left(lower, pic_left);
        library::set_top(lower, pic_bottom);
      }
    } else {
      if (upper) {
        library::set_left(upper, 120);
        library::set_top(upper, pic_top + j * height(upper));
      }
      if (lower) {
        library::set_left(lower, 120);
        library::set_top(lower, pic_bottom - (plotted - j) * height(lower));
      }
    }
    // The X channel's boxes are under the graph: the others stack as if it
    // were not plotted.
    const channel_trace& c = w.channels[n];
    if (c.present && c.plot && static_cast<int>(n) != w.x_axis_channel) ++j;
  }
}

// Step 15: the labels left of the graph.
void place_graph_labels(frm_ostrel& w) {
  const double box_width = width(w.txt_graph_limits[0]);
  // As high as its lines (one a plotted channel), never lower than designed.
  set_height_clamped(w.lb_y_axis, std::max(kYAxisLabelHeight, library::text_height(w.lb_y_axis->font(),
                                                                                  w.lb_y_axis->text().toStdString())));
  library::set_top(w.lb_y_axis, top(w.pic) + (height(w.pic) - height(w.lb_y_axis)) / 2);
  library::set_left(w.lb_y_axis, 120);
  set_width_clamped(w.lb_y_axis, box_width);
  library::set_top(w.lb_show_limits, top(w.lb_y_axis) + height(w.lb_y_axis));
  library::set_left(w.lb_show_limits, left(w.lb_y_axis));
  set_width_clamped(w.lb_show_limits, width(w.lb_y_axis));
  if (const library::TextBox* lower1 = element(w.txt_graph_limits, 3)) {
    set_height_clamped(w.lb_show_limits, top(lower1) - top(w.lb_show_limits));
  }
  set_height_clamped(w.lb_mouse_data, height(w.lb_show_limits) / 2);
  library::set_top(w.lb_mouse_data, top(w.lb_y_axis) - height(w.lb_mouse_data));
  set_width_clamped(w.lb_mouse_data, box_width);
  library::set_left(w.lb_mouse_data, left(w.lb_y_axis));
}

// Step 18: the logic-I/O boxes in rows of six above the graph.
void place_io_boxes(frm_ostrel& w) {
  const double io_label_height = height(w.lb_io[0]), box = height(w.pic_io[0]);
  for (size_t i = 0; i < w.pic_io.size() && i < 16; ++i) {
    library::PictureBox* p = w.pic_io[i];
    if (!p) continue;
    const int r = static_cast<int>(i / 6), c = static_cast<int>(i % 6);
    std::string tip;
    if (i < 6) {
      tip = "Status of Logic Output " + std::to_string(i + 1);
    } else if (i < 12) {
      tip = "Status of Internal Matrix " + std::to_string(i - 5);
    } else {
      tip = "Status of Logic Input " + std::to_string(i - 11);
    }
    library::set_tool_tip(p, tip);
    // Elements made at load take the size of the first, as control arrays do.
    if (i > 0) library::set_bounds(p, top(p), left(p), box, width(w.pic_io[0]));
    library::set_top(p, top(w.pic) - (r - 1) * io_label_height - box - 360);
    library::set_left(p, c * width(w.pic_io[0]) + width(w.lb_io[0]) + 120);
  }
  for (size_t j = 0; j < w.lb_io.size() && j < 3; ++j) {
    library::set_top(w.lb_io[j], top(w.pic) - static_cast<double>(j) * height(w.lb_io[j]) - 360);
    library::set_left(w.lb_io[j], 120);
  }
}

// The labels of the logic-I/O rows are as wide as the widest of their texts
// and a margin (never narrower than designed), so that the boxes stand clear
// of the colons.
void size_io_labels(frm_ostrel& w) {
  double widest = 0;
  for (const QLabel* label : w.lb_io) widest = std::max(widest, library::text_width(label->font(), label->text().toStdString()));
  const double label_width = std::max(kIoLabelWidth, widest + library::layout_margin());
  for (QLabel* label : w.lb_io) library::set_width(label, label_width);
}

}  // namespace

void place_control(QWidget* control, float left_part, float top_part, float width_part, float height_part,
                   int16_t font_size) {
  if (!control) return;
  const QWidget* window = control->window();
  const double sw = library::scale_width(window), sh = library::scale_height(window);
  library::set_left(control, left_part * sw);
  set_width_clamped(control, width_part * sw);
  library::set_top(control, top_part * sh);
  set_height_clamped(control, height_part * sh);
  if (font_size > 0) {
    QFont f = control->font();
    f.setPointSizeF(font_size);
    control->setFont(f);
  }
}

namespace {
// Before the window is first shown its frame is not known (the window
// manager adds it): a window sized to the screen then has a client area of
// the screen's size, its bottom off the screen. The window is laid out
// again, once, when its frame becomes known.
class FrameWatch : public QObject {
 public:
  static constexpr const char* kName = "frame_watch";
  explicit FrameWatch(frm_ostrel& w) : QObject(&w), window_(w) {
    setObjectName(kName);
    w.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    const auto type = e->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show) return false;
    if (window_.frameGeometry().size() == window_.size()) return false;
    window_.removeEventFilter(this);
    frm_ostrel* w = &window_;
    QTimer::singleShot(0, w, [w] {
      if (w->windowState() == Qt::WindowNoState && w->is_loaded()) w->graph.layout_main_window();
    });
    deleteLater();
    return false;
  }

 private:
  frm_ostrel& window_;
};
}  // namespace

void apply_window_state(frm_ostrel& w) {
  int16_t state = library::get_int_setting("Ostrel", "Settings", "WindowState", 0, int16_t{0}, int16_t{2});
  if (state == 2) {
    w.setWindowState(Qt::WindowMaximized);
    return;
  }
  // 1 (minimised) opens normal, as does any other stored value.
  w.setWindowState(Qt::WindowNoState);
  library::set_left(&w, 0);
  library::set_top(&w, 0);
  library::set_height(&w, library::screen_height());
  library::set_width(&w, library::screen_width());
  if (w.frameGeometry().size() == w.size() && !w.findChild<QObject*>(FrameWatch::kName)) {
    new FrameWatch(w);
  }
}

void layout_main_window(frm_ostrel& w) {
  w.canvas().clear();
  apply_window_state(w);
  lay_out_controls(w);
}

void lay_out_controls(frm_ostrel& w) {
  w.refresh_channels();
  const double sw = library::scale_width(&w), sh = library::scale_height(&w);

  // Step 4: the channel rows' font, and the window's drawing font.
  const auto fs = static_cast<int16_t>(std::nearbyint(sh * 0.003));
  pin_control_fonts(w);
  w.setFont(library::make_font("Courier New", fs, 0));

  // Step 5.
  if (w.display_type >= 0 && w.display_type < w.cmb_displayed_type->count()) {
    w.cmb_displayed_type->setCurrentIndex(w.display_type);
  }
  w.read_channel_scales();

  // Steps 6 and 7: ranges from the plot flags, limit texts, View entries, rows.
  int k = 0, plotted = 0;
  for (size_t n = 0; n < 3; ++n) {
    channel_trace& c = w.channels[n];
    c.range = c.plot ? c.upper_limit - c.lower_limit : 0;
    if (auto* upper = element(w.txt_graph_limits, n)) upper->setText(QString::fromStdString(library::single_text(c.upper_limit)));
    if (auto* lower = element(w.txt_graph_limits, n + 3)) lower->setText(QString::fromStdString(library::single_text(c.lower_limit)));
  }
  for (size_t n = 0; n < 3; ++n) {
    const channel_trace& c = w.channels[n];
    for (size_t entry : {n + 1, n + 5, n + 9}) {
      if (QAction* a = element(w.menu_view, entry)) a->setVisible(c.present);
    }
    if (c.plot) ++plotted;
    if (c.display) place_channel_row(w, n, k++, fs);
  }

  place_left_column(w);

  // Step 9: the display-type list and the points label.
  QComboBox* list = w.cmb_displayed_type;
  list->setVisible(k > 0);
  library::set_left(list, (sw - width(list)) / 2);
  library::set_top(list, sh * kRowPitch * k);
  w.lb_points_plotted->setVisible(plotted > 0);
  library::set_top(w.lb_points_plotted, top(list) + height(list) + 60);
  library::set_left(w.lb_points_plotted, left(list));
  set_width_clamped(w.lb_points_plotted, width(list));

  // Step 10: the graph box's top, at least below the key buttons and I/O rows.
  const double box_width = width(w.txt_graph_limits[0]);
  library::set_left(w.pic, box_width + 240);
  library::set_top(w.pic, sh * kRowPitch * k + 360 + height(list));
  set_height_clamped(w.lb_points_plotted, top(w.pic) - top(w.lb_points_plotted) - 60);
  const double lowest = top(w.btn_key[1]) + height(w.btn_key[1]) + 3 * height(w.lb_io[0]) + 120;
  if (top(w.pic) < lowest) library::set_top(w.pic, lowest);

  // Step 11: the graph box's size.
  w.setFont(designed_font(w.lb_graph_time_beg));
  const double h = library::text_height(&w, "11") * 1.2;
  const QSize box_before = w.pic->canvas().size();
  set_height_clamped(w.pic, sh - top(w.pic) - 240 - h - height(w.txt_label));
  set_width_clamped(w.pic, sw - 360 - box_width);
  w.pic->canvas().resize(w.pic->contentsRect().size());

  // Step 12: the row under the graph and the comment box.
  const double row_top = top(w.pic) + height(w.pic) + 120;
  for (QLabel* label : {w.lb_graph_time_beg, w.lb_graph_time_end, w.lb_x_axis}) {
    library::set_top(label, row_top);
    set_height_clamped(label, h);
  }
  library::set_left(w.lb_graph_time_beg, left(w.pic) - width(w.lb_graph_time_beg) / 2);
  library::set_left(w.lb_graph_time_end, left(w.pic) + width(w.pic) - width(w.lb_graph_time_end));
  library::set_left(w.lb_x_axis, left(w.pic) + (width(w.pic) - width(w.lb_x_axis)) / 2);
  // The time labels show a date and time each: fitted to that form.
  const QString time_text = QString::fromStdString(library::date_time_text(QDateTime::currentDateTime(), "T"));
  for (QLabel* label : {w.lb_graph_time_beg, w.lb_graph_time_end}) {
    fit_font(label, time_text, designed_font(label).pointSizeF());
  }
  library::set_left(w.txt_label, 0);
  set_width_clamped(w.txt_label, sw);
  library::set_top(w.txt_label, sh - height(w.txt_label));

  place_limit_boxes(w, plotted);

  // Step 14: the seconds box and its label.
  library::set_top(w.txt_time, top(w.pic) - height(w.txt_time) - 120);
  w.txt_time->setText(QString::fromStdString(library::single_text(w.graph.state().seconds_per_screen)));
  library::set_top(w.lb_time, top(w.txt_time));
  library::set_width(w.lb_time, std::max(kTimeLabelWidth, library::text_width(w.lb_time->font(), w.lb_time->text().toStdString()) + library::layout_margin()));
  library::set_left(w.lb_time, sw - width(w.lb_time) - 120);
  library::set_left(w.txt_time, left(w.lb_time) - width(w.txt_time));

  place_graph_labels(w);

  // Step 16: the right column.
  for (QWidget* c : std::initializer_list<QWidget*>{w.btn_clrscrn, w.cb_no_erase, w.cb_single_screen,
                                                    w.cb_stop_graphing, w.cb_style}) {
    library::set_left(c, sw - width(c) - 120);
  }
  for (QCheckBox* c : {w.cb_no_erase, w.cb_single_screen, w.cb_stop_graphing, w.cb_style}) {
    fit_font(c, c->text(), designed_font(c).pointSizeF());
  }

  // Step 17; a box of a new size is drawn again from the graph file.
  w.graph.draw_grid();
  if (w.pic->canvas().size() != box_before && !w.graph.state().graph_file_path.empty()) {
    w.graph.box_resized();
  }

  size_io_labels(w);
  place_io_boxes(w);
  w.show();
}

}  // namespace ostrel
