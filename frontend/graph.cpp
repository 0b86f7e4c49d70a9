/*
 * Plots the three channels over time or against each other, and keeps the samples of the current
 * sweep in a graph file so the picture can be redrawn. Each sample goes through plot_sample, which
 * restarts the sweep when needed, draws and stores a row. A change of scale, colour or axis goes
 * through reset_graph or replot_graph_file, which draws the stored rows again. The settings, the
 * View menu and the limit boxes all work on the window's channel records, so the limits, range and
 * colours there must agree before a redraw. Polling is paused while the store is reopened or read
 * outside a poll cycle.
 */
#include "frontend/graph.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "frontend/frm_ostrel.h"
#include "frontend/main_layout.h"
#include "library/colour.h"
#include "library/files.h"
#include "library/gib.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "library/settings.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/passwordzelm.h"
#include "link/szelm.h"
#include "link/technician.h"

namespace ostrel {

namespace {

constexpr const char* kGraphFileName = "zelmgraphfile.dat";
const QColor kCursorColour(255, 0, 0);
const QColor kSavedRowColour(0, 255, 0);

// View menu entries that carry a check mark.
constexpr int kCheckedViewEntries[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11, 13};
// Position of "Grid Lines on X-Y Plot" in the View menu table, with separators counted.
constexpr int kGridEntry = 13;

QColor palette_qcolour(int index) { return library::bgr_colour(palette_colour(index)); }

// Gives null past the end of the vector, because the control vectors can be shorter than their
// full layout. Callers test the result before use.
template <class T>
T* element(const std::vector<T*>& array, size_t i) {
  return i < array.size() ? array[i] : nullptr;
}

// Presses on the graph box go to the graph.
class GraphBoxMouse : public QObject {
 public:
  GraphBoxMouse(Graph& graph, library::PictureBox* box) : QObject(box), graph_(graph), box_(box) {}

 protected:
  // The position is taken from the contents rectangle, so a border does not shift the reading.
  // Returning false lets the box handle the press as well.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == box_ && event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      graph_.graph_box_pressed(e->button(), e->modifiers(), e->position() - box_->contentsRect().topLeft());
    }
    return false;
  }

 private:
  Graph& graph_;
  library::PictureBox* box_;
};

}  // namespace

Graph::Graph(frm_ostrel& window) : window_(window) {
  // The window builds its controls after its members; connect to them once
  // the window stands, unless an operation has done so already.
  QMetaObject::invokeMethod(
      &window_, [this] { connect_controls(); }, Qt::QueuedConnection);
}

Graph::~Graph() = default;

// ---- Wiring -------------------------------------------------------------------

void Graph::list_controls(std::vector<QObject*>& controls) const {
  // The order is fixed, since connect_controls compares this list with the last one element by
  // element. The caller's vector is refilled so that its memory is reused.
  const frm_ostrel& w = window_;
  controls.clear();
  for (size_t i = 0; i < w.txt_graph_limits.size() && i < kLimitBoxes; ++i) controls.push_back(w.txt_graph_limits[i]);
  for (QObject* control : std::initializer_list<QObject*>{w.txt_time, w.btn_clrscrn, w.cb_single_screen, w.cb_style,
                                                           w.pic})
    controls.push_back(control);
  for (size_t i = 0; i < w.menu_view.size() && i < kViewEntries; ++i) controls.push_back(w.menu_view[i]);
}

void Graph::connect_controls() {
  // Runs at every sample: the controls are wired again only when one is new
  // or one of those wired has gone (a new one may take its address).
  list_controls(controls_now_);
  // Equal addresses alone do not prove the same controls, so the stale flag, set when a wired
  // control is destroyed, forces another pass.
  if (!wiring_stale_ && controls_now_ == wired_controls_) return;
  wire_controls();
  wired_controls_ = controls_now_;
  wiring_stale_ = false;
}

// Can be run again at any time: controls already wired are passed over, so no handler is connected
// twice. Each connection uses its control as context and ends with it.
void Graph::wire_controls() {
  frm_ostrel& w = window_;
  // A control counts as wired only while it lives.
  auto first_time = [this](QObject* control) {
    // The insertion fails when the control is already in the set, which marks it as wired before.
    if (!control || !wired_.insert(control).second) return false;
    // The guard is the context object here, so these callbacks end with the guard and do not reach
    // a graph that is gone when the window deletes its controls.
    QObject::connect(control, &QObject::destroyed, &wiring_guard_, [this, control] {
      wired_.erase(control);
      wiring_stale_ = true;
    });
    return true;
  };
  for (size_t i = 0; i < w.txt_graph_limits.size() && i < kLimitBoxes; ++i) {
    library::TextBox* box = w.txt_graph_limits[i];
    if (!first_time(box)) continue;
    const int index = static_cast<int>(i);
    QObject::connect(box, &library::TextBox::got_focus, box, [this, index] { limit_box_got_focus(index); });
    QObject::connect(box, &QLineEdit::textChanged, box, [this, index] { limit_box_changed(index); });
  }
  if (first_time(w.txt_time)) {
    QObject::connect(w.txt_time, &QLineEdit::textChanged, w.txt_time, [this] { seconds_box_changed(); });
  }
  if (first_time(w.btn_clrscrn)) {
    QObject::connect(w.btn_clrscrn, &QPushButton::clicked, w.btn_clrscrn, [this] { clear_screen_clicked(); });
  }
  if (first_time(w.cb_single_screen)) {
    QObject::connect(w.cb_single_screen, &QCheckBox::toggled, w.cb_single_screen,
                     [this] { single_screen_clicked(); });
  }
  if (first_time(w.cb_style)) {
    QObject::connect(w.cb_style, &QCheckBox::toggled, w.cb_style, [this] { apply_graph_style(); });
  }
  if (first_time(w.pic)) {
    // The filter is a child of the box, so the box deletes it.
    w.pic->installEventFilter(new GraphBoxMouse(*this, w.pic));
    library::set_tool_tip(w.pic, "Ctrl+MouseClick changes background color");
  }
  for (int i = 0; i < static_cast<int>(kViewEntries) && i < static_cast<int>(w.menu_view.size()); ++i) {
    QAction* entry = w.menu_view[static_cast<size_t>(i)];
    if (!first_time(entry)) continue;
    if (std::find(std::begin(kCheckedViewEntries), std::end(kCheckedViewEntries), i) !=
        std::end(kCheckedViewEntries)) {
      entry->setCheckable(true);
    }
    // Qt flips a checkable action before it sends triggered. The flip is undone here because the
    // handler works from the old state: without this the grid entry would be flipped twice and
    // never change. Setting the mark does not send triggered again.
    QObject::connect(entry, &QAction::triggered, entry, [this, entry, i](bool checked) {
      // The handler sets the check marks itself.
      if (entry->isCheckable()) entry->setChecked(!checked);
      view_menu_clicked(i);
    });
  }
}

// ---- The graph file -----------------------------------------------------------

int64_t Graph::graph_row_every_now() {
  // The seconds box is read at every sample and changes seldom: its text is
  // parsed again only when it differs from the last one.
  const QString text = window_.txt_time->text();
  if (text != row_every_text_) {
    row_every_text_ = text;
    row_every_ = graph_row_every(text.toStdString());
  }
  // plot_sample takes a remainder by this number, so it must not be zero.
  return row_every_;
}

// The old file is deleted before the path changes; afterwards its name would be lost.
void Graph::create_graph_file(const std::string& data_folder) {
  connect_controls();
  delete_graph_file();
  state_.graph_file_path = data_folder + "/" + kGraphFileName;
  reopen_graph_file(library::file_mode_output);
  window_.points_plotted = 0;
}

void Graph::delete_graph_file() {
  // The file is closed first, since some platforms refuse to delete an open file.
  close_graph_file();
  if (!state_.graph_file_path.empty()) library::delete_file(state_.graph_file_path);
  window_.points_plotted = 0;
}

const std::string& Graph::graph_file_path() const { return state_.graph_file_path; }

void Graph::close_graph_file() {
  if (state_.graph_file_number != 0) library::close_file(state_.graph_file_number);
  // Number 0 stands for "no file open", so a second close does nothing.
  state_.graph_file_number = 0;
}

// Switches the store between its three uses: output for a new sweep, input for a replot and append
// to carry on after one. Without a path the store stays closed.
void Graph::reopen_graph_file(int32_t mode) {
  close_graph_file();
  if (state_.graph_file_path.empty()) return;
  // A failed open leaves 0 here; plotting then goes on without storing rows, and a replot finds
  // nothing to read.
  state_.graph_file_number = library::open_own_file(state_.graph_file_path, mode);
  // The store is read back only after it is closed (a replot reopens it).
  if (state_.graph_file_number != 0) library::buffer_lines(state_.graph_file_number);
}

std::string Graph::graph_file_row() const {
  // The row holds measured values of all three channels, not screen positions and not only the
  // plotted ones. That is why a replot can use new limits or show a channel switched on later.
  std::string row = library::int_text(window_.time_counter);
  for (const channel_trace& c : window_.channels) {
    row += ',';
    row += library::single_text(c.value);
  }
  return row;
}

// ---- Scale and drawing helpers ------------------------------------------------

bool Graph::xy_plot() const { return window_.x_axis_channel >= 0 && window_.x_axis_channel <= 2; }

// Horizontally the canvas counts in seconds or in units of the X channel; vertically it runs from
// 0 at the top to 1 at the bottom for all channels. The pixel size depends on the width and is
// measured again at once.
void Graph::apply_scale(double left, double width) {
  state_.scale_left = left;
  state_.scale_width = width;
  window_.pic->canvas().set_scale(left, 0, width, 1);
  measure_pixel();
}

void Graph::apply_axis_scale() {
  if (!xy_plot()) {
    apply_scale(0, state_.seconds_per_screen);
    return;
  }
  const channel_trace& x = window_.channels[static_cast<size_t>(window_.x_axis_channel)];
  // A range of 0 would give a scale without width, so 1 takes its place.
  apply_scale(x.lower_limit, x.range == 0 ? 1.0 : static_cast<double>(x.range));
}

void Graph::box_resized() {
  connect_controls();
  apply_axis_scale();
  replot_graph_file();
}

void Graph::measure_pixel() {
  // Widths such as the pen's are needed in scale units: 10 seconds over 500 pixels make 0.02
  // seconds a pixel. The lower bound of 1 prevents a division by zero while the box has no width.
  const int pixels = std::max(1, window_.pic->canvas().size().width());
  state_.pixel_width = state_.scale_width / pixels;
  state_.pen_width = 1 * state_.pixel_width;
}

// Maps a value to the 0 to 1 height of the box, with the upper limit at 0. With limits 10 and -10
// the range is 20, and a value of 5 gives (10 - 5) / 20 = 0.25. The clamp keeps far values outside
// the box but within reach of the drawing code. The range must not be 0, which the callers check.
float Graph::y_of(const channel_trace& c) {
  const double y = (static_cast<double>(c.upper_limit) - c.value) / c.range;
  return static_cast<float>(std::clamp(y, -10.0, 11.0));
}

// Draws a dot one pixel wide, or a line from the channel's previous point. The caller passes
// line_from as false for the first point of a pass, when last_y still belongs to an older one, and
// stores the new last_y itself afterwards.
void Graph::draw_point(const channel_trace& c, double x_from, double x, float y, bool line_from) {
  library::Canvas& canvas = window_.pic->canvas();
  const QColor colour = library::bgr_colour(c.trace_colour);
  if (state_.graph_style == 1) {
    canvas.fill_box(x - state_.pixel_width, y, x, y, colour);
  } else if (line_from) {
    canvas.hairline(x_from, c.last_y, x, y, colour);
  }
}

// ---- Plotting -----------------------------------------------------------------

void Graph::plot_sample(int32_t counter, const std::array<std::string, 3>& values, bool row_saved) {
  connect_controls();
  frm_ostrel& w = window_;
  graph_state& s = state_;
  // Stops before anything changes: the sample is neither drawn nor stored, and waiting clear or
  // rescan requests stay pending.
  if (w.cb_stop_graphing->isChecked()) return;
  w.time_counter = counter;

  // Restarts of the sweep.
  if (s.clear_requested || s.rescan_requested) {
    reset_graph(true, true);
  } else if (!xy_plot()) {
    // The counter is behind the left edge when it has started again from a lower value, so the old
    // edges no longer fit.
    if (s.left_edge > counter) {
      reset_graph(true, true);
    } else if (s.left_edge == 0) {
      reset_graph(false, true);
    } else if (s.right_edge < counter) {
      // In single-screen mode a full screen stays as it is. Samples are dropped here until the
      // button sets a rescan request, which is tested first.
      if (w.cb_single_screen->isChecked()) return;
      reset_graph(w.cb_no_erase->isChecked(), true);
    }
  }

  library::Canvas& canvas = w.pic->canvas();
  library::Canvas::Batch batch(canvas);
  const QColor back = canvas.back_colour();
  // Read after a possible reset, which puts plot_x back to 0, and before it moves on, as lines
  // start from this place.
  const double x_old = s.plot_x;
  if (!xy_plot()) {
    if (x_old == 0) canvas.fill_box(0, 0, 0, 1, back);
    // Ticks since the left edge become seconds: at 100 ticks a second, 250 ticks give 2.5.
    const double t = (counter - s.left_edge) / zlink::tick_rate();
    // The plot moves on only when the new time is at least one pixel further. Samples that come
    // faster share the column at the old place, and nothing drawn there is erased between them.
    if (t >= x_old + s.pen_width) {
      s.plot_x = t;
      const bool no_erase = w.cb_no_erase->isChecked();
      // The band starts one pixel past the old place to spare the last point, and removes the old
      // cursor line together with what an earlier sweep left there. When "Don't erase" has just
      // been checked, last_no_erase is still false, so one more band is erased to take away the
      // last cursor.
      if (!(no_erase && s.last_no_erase)) canvas.fill_box(x_old + s.pen_width, 0, t + s.pen_width, 1, back);
      if (!no_erase) canvas.hairline(t + s.pen_width, 0, t + s.pen_width, 1, kCursorColour);
      s.last_no_erase = no_erase;
    }
  } else {
    std::optional<double> x = library::parse_number(values[static_cast<size_t>(w.x_axis_channel)]);
    // Without a readable X value there is no place to draw at; the sample is passed over and no
    // row is stored.
    if (!x) return;
    s.plot_x = *x;
  }

  // Marks a sample whose row was saved with a short line in the lowest hundredth of the box.
  if (row_saved) canvas.hairline(s.plot_x, 1, s.plot_x, 0.99, kSavedRowColour);

  for (int n = 0; n < 3; ++n) {
    channel_trace& c = w.channels[static_cast<size_t>(n)];
    float value = c.value;
    // The check returns an error text, empty for a good number. For a bad one the channel keeps
    // its last value, which the graph file row then repeats.
    if (!library::check_number_text(values[static_cast<size_t>(n)], value, library::rule_any, "").empty()) continue;
    c.value = value;
    // The value is taken over before this test, so hidden channels and the X channel still reach
    // the graph file.
    if (n == w.x_axis_channel || !c.plot || c.range == 0) continue;
    const float y = y_of(c);
    draw_point(c, x_old, s.plot_x, y, w.points_plotted > 0);
    c.last_y = y;
  }

  // Thins out the stored rows: with a step of 5, samples 0, 5 and 10 are written. The count starts
  // at 0 with each sweep, so its first sample is stored.
  if (s.graph_file_number != 0 && w.points_plotted % graph_row_every_now() == 0) {
    library::print_line(s.graph_file_number, graph_file_row(), true);
  }
  ++w.points_plotted;
  ++w.loop_state.rate_points;
}

// Fits edges, labels and scale to the current settings. With restart a new sweep begins at the
// current counter and the stored rows are dropped; without it the rows are kept and drawn again in
// the new scale. take_requests settles pending clear and rescan requests.
void Graph::reset_graph(bool take_requests, bool restart) {
  connect_controls();
  frm_ostrel& w = window_;
  graph_state& s = state_;
  if (restart) s.left_edge = w.time_counter;
  // The edges are in counter ticks: 10 seconds at 100 ticks a second from a left edge of 500 put
  // the right edge at 1500.
  s.right_edge = s.seconds_per_screen * zlink::tick_rate() + s.left_edge;
  library::Canvas& canvas = w.pic->canvas();
  // On the time axis only the part to the right of the old sweep's last place is wiped. The rest
  // stays visible and is overwritten as the new sweep moves across it, so plot_x must not be set
  // to 0 before this.
  if (!w.cb_no_erase->isChecked()) canvas.fill_box(s.plot_x, 0, s.seconds_per_screen, 1, canvas.back_colour());
  // Only a channel can have lost its module; the time axis stays as it is.
  if (xy_plot() && !w.channels[static_cast<size_t>(w.x_axis_channel)].present) w.x_axis_channel = -1;

  if (!xy_plot()) {
    const QDateTime now = QDateTime::currentDateTime();
    w.lb_graph_time_beg->show();
    w.lb_graph_time_end->show();
    w.lb_graph_time_beg->setText(QString::fromStdString(library::date_time_text(now, "T")));
    w.lb_graph_time_end->setText(QString::fromStdString(
        library::date_time_text(now.addMSecs(std::llround(s.seconds_per_screen * 1000.0)), "T")));
  } else {
    w.lb_graph_time_beg->hide();
    w.lb_graph_time_end->hide();
  }
  // Must follow the test for a missing X channel, which can turn an X-Y plot back into a time plot
  // with another scale.
  apply_axis_scale();

  if (take_requests) {
    // Only a clear request wipes the whole box; a rescan leaves the old trace to be overwritten.
    // The scale is already set, as the grid lines are drawn in its units.
    if (s.clear_requested) draw_grid();
    s.clear_requested = false;
    s.rescan_requested = false;
  }
  measure_pixel();
  if (!restart) {
    replot_graph_file();
    return;
  }
  // Within a poll cycle the polling state is left alone. Outside one it is saved and paused while
  // the store is replaced, and restored under the same condition, so the two calls must stay a
  // pair.
  if (!w.cycle_busy) w.set_polling(polling_save_and_pause);
  reopen_graph_file(library::file_mode_output);
  // A count of 0 keeps the first point of the new sweep from being joined to the last one of the
  // old.
  w.points_plotted = 0;
  s.plot_x = 0;
  if (!w.cycle_busy) w.set_polling(polling_restore);
}

void Graph::replot_graph_file() {
  connect_controls();
  frm_ostrel& w = window_;
  graph_state& s = state_;
  int16_t& depth = w.loop_state.replot_depth;
  // A call made while a replot is running only raises the counter and returns. The running pass
  // sees this after its row and starts over, so two passes never read the store at once.
  if (++depth != 1) return;
  draw_grid();
  w.set_polling(polling_save_and_pause);
  // From here until the store is reopened for append no sample can be written to it, which is why
  // polling is paused first.
  reopen_graph_file(library::file_mode_input);
  s.plot_x = 0;
  w.setCursor(Qt::WaitCursor);

  // One batch for the whole pass: the box is shown again when it is done,
  // not at every yield.
  library::Canvas::Batch batch(w.pic->canvas());
  int rows = 0;
  double x_before = 0;
  while (s.graph_file_number != 0 && !library::end_of_file(s.graph_file_number)) {
    const std::string row = library::read_line(s.graph_file_number);
    // "<counter>,<v1>,<v2>,<v3>"; a row that does not read is passed over.
    std::array<double, 4> f{};
    size_t start = 0, field = 0;
    bool good = true;
    for (; field < 4 && good; ++field) {
      size_t comma = row.find(',', start);
      std::optional<double> v =
          library::parse_number(std::string_view(row).substr(start, comma == std::string::npos ? row.npos : comma - start));
      // The first three fields must end in a comma and the fourth must not: "120,1.5,2,3" reads,
      // while "120,1.5,2" fails at its third field. This also rejects a row that was cut short.
      good = v.has_value() && std::isfinite(*v) && (field == 3 ? comma == std::string::npos : comma != std::string::npos);
      if (good) f[field] = *v;
      // Without a comma the sum wraps round to 0, but a missing comma ends the loop in either
      // case: it belongs to the last field or makes the row bad.
      start = comma + 1;
    }
    if (good) {
      // Converting a double outside the target's range is undefined in C++, so counter and values
      // are clamped first. The row goes into the live counter and channel values, which hold the
      // last good row when the pass ends.
      w.time_counter = static_cast<int32_t>(std::clamp(f[0], -2147483648.0, 2147483647.0));
      for (size_t n = 0; n < 3; ++n) w.channels[n].value = static_cast<float>(std::clamp(f[n + 1], -3.4e38, 3.4e38));
      // Follows the same rule as plot_sample for X, so that a redrawn point falls where the first
      // drawing would put it on this scale.
      const double x = xy_plot() ? static_cast<double>(w.channels[static_cast<size_t>(w.x_axis_channel)].value)
                                 : (w.time_counter - s.left_edge) / zlink::tick_rate();
      s.plot_x = x;
      for (int n = 0; n < 3; ++n) {
        channel_trace& c = w.channels[static_cast<size_t>(n)];
        // As when the sample came in: only a plotted channel is drawn.
        if (c.range == 0 || n == w.x_axis_channel || !c.plot) continue;
        const float y = y_of(c);
        draw_point(c, x_before, x, y, rows > 0);
        c.last_y = y;
      }
      x_before = x;
      ++rows;
    }
    // Handles waiting events after each hundred good rows, so a long file does not freeze the
    // window. The test of good stops a bad row after the hundredth from yielding again.
    if (rows > 0 && rows % 100 == 0 && good) QCoreApplication::processEvents();
    if (depth != 1) {
      // A request came in during the yield: start over from the first row.
      reopen_graph_file(library::file_mode_input);
      // x_before needs no reset: with rows at 0 the next point is drawn without a line to it.
      s.plot_x = 0;
      rows = 0;
      depth = 1;
    }
  }
  w.unsetCursor();
  // Append lets the samples that follow continue behind the rows already stored.
  reopen_graph_file(library::file_mode_append);
  // Cleared only when the store is ready again; a request from here on gets a pass of its own.
  depth = 0;
  w.set_polling(polling_restore);
}

// Wipes the graph box and the window's own canvas, which holds the tick marks, and draws both
// anew. Traces are lost with it, so it comes before a replot or at the start of a cleared sweep.
// The grid is drawn only in X-Y mode.
void Graph::draw_grid() {
  connect_controls();
  frm_ostrel& w = window_;
  library::Canvas& canvas = w.pic->canvas();
  library::Canvas::Batch batch(canvas);
  canvas.clear();
  w.canvas().clear();
  const QAction* grid = element(w.menu_view, kGridEntry);
  if (xy_plot() && grid && grid->isChecked()) {
    // The traces use the same canvas, so invert mode has to be switched off again after the grid.
    canvas.set_invert(true);
    const double left = state_.scale_left, width = state_.scale_width, top = 0, height = 1;
    const QColor white(255, 255, 255);
    const double h = height / 100, dash = width / 100;
    // Lines stand at the nine inner tenths; the edges get none. Each upright line has 50 dashes of
    // one hundredth of the height with gaps as long, because the step is 2.
    for (int k = 1; k <= 9; ++k) {
      const double x = left + k * width / 10;
      for (int seg = 0; seg <= 98; seg += 2) canvas.hairline(x, top + seg * h, x, top + (seg + 1) * h, white);
    }
    for (int k = 1; k <= 9; ++k) {
      const double y = top + k * height / 10;
      // Along the width there are 100 dashes, each covering half of its hundredth.
      for (int seg = 0; seg <= 99; ++seg) canvas.hairline(left + seg * dash, y, left + (seg + 0.5) * dash, y, white);
    }
    canvas.set_invert(false);
  }
  draw_ticks();
}

// Draws the scale marks on the window around the graph box, not in it, so that erasing traces
// leaves them alone.
void Graph::draw_ticks() {
  frm_ostrel& w = window_;
  library::Canvas& canvas = w.canvas();
  canvas.set_origin(QPoint(0, library::client_top(&w)));  // below the menu bar
  library::Canvas::Batch batch(canvas);
  const QColor ink = library::fore_colour(&w);
  // Two pixels of inset at each side keep the outer marks in line with the inside of the box,
  // clear of its edge.
  const double d = 2 * library::twips_per_pixel();
  const double left = library::left(w.pic), top = library::top(w.pic);
  const double width = library::width(w.pic), height = library::height(w.pic);
  const double right = left + width, bottom = top + height;
  for (int k = 0; k <= 10; ++k) {
    // Of the eleven marks on a side the first, middle and last are twice as long as the others.
    const double len = (k == 0 || k == 5 || k == 10) ? 120 : 60;
    const double x = left + d + k * (width - 2 * d) / 10;
    const double y = top + d + k * (height - 2 * d) / 10;
    canvas.hairline(x, top - len, x, top, ink);
    canvas.hairline(x, bottom, x, bottom + len, ink);
    canvas.hairline(left - len, y, left, y, ink);
    canvas.hairline(right, y, right + len, y, ink);
  }
}

// ---- Settings, style, colours and labels --------------------------------------

void Graph::load_graph_settings() {
  // Reads the stored settings into the graph, the channels and the controls. Several steps here
  // write settings back, so each value must be loaded before the step that saves it.
  connect_controls();
  frm_ostrel& w = window_;
  graph_state& s = state_;
  using library::int_setting;
  s.graph_back_colour_index = int_setting(kGraphApp, kGraphSection, "Graphing Backcolor", 15, 0, 15);
  // The keys contain the instrument's unit id, so channel settings are kept apart for each unit.
  const std::string unit = zlink::unit_id();
  for (int n = 1; n <= 3; ++n) {
    const std::string text = library::get_setting(kGraphApp, kGraphSection, channel_setting_key(unit, n),
                                                  default_channel_setting_text(n));
    apply_setting(parse_channel_setting(text, n), w.channels[static_cast<size_t>(n - 1)]);
  }
  {
    // The box's Click applies the style, also when its state stays.
    const QSignalBlocker quiet(w.cb_style);
    w.cb_style->setChecked(int_setting(kGraphApp, kGraphSection, "Graphing Style", 1, 0, 1) == 1);
  }
  apply_graph_style();
  w.display_type = int_setting(kGraphApp, kGraphSection, "Data Type", 0, 0, 5);
  s.seconds_per_screen =
      static_cast<float>(library::real_setting(kGraphApp, kGraphSection, "Seconds Per Screen", 10, 0.1, 1e6));
  {
    const QSignalBlocker quiet(w.cb_single_screen);
    w.cb_single_screen->setChecked(int_setting(kGraphApp, kGraphSection, "Single Screen", 0, 0, 1) == 1);
  }
  // Called by hand because the blocked signal did not reach it; it puts the right caption on the
  // button.
  single_screen_clicked();
  w.visible_windows = library::bool_setting(kGraphApp, "Other", "Visible Windows", false);
  if (QAction* hide = element(w.mn_file, 6)) {
    hide->setCheckable(true);
    // The entry says "Hide", so its mark is the opposite of the stored flag.
    hide->setChecked(!w.visible_windows);
  }
  zlink::enter_tech_code(false);
  w.txt_label->setText(QString::fromStdString(
      library::get_setting(kGraphApp, kGraphSection, "Label", "[Put Comments Here]")));
  if (QAction* grid = element(w.menu_view, kGridEntry)) {
    grid->setChecked(library::bool_setting(kGraphApp, kGraphSection, "Show Grid", false));
  }
  w.show_limits = library::bool_setting(kGraphApp, kGraphSection, "Show Limits", false);
  if (QAction* limits = element(w.mn_edit, 14)) {
    limits->setCheckable(true);
    limits->setChecked(w.show_limits);
  }
  // Writes the text back, so the default comment is stored too when no label was set before.
  library::save_setting(kGraphApp, kGraphSection, "Label", w.txt_label->text().toStdString());
  // Comes last because it saves the grid mark and the channel settings: run before they are
  // loaded, it would overwrite the stored ones.
  update_view_menu();
}

void Graph::save_channel_graph_settings() {
  const std::string unit = zlink::unit_id();
  for (int n = 1; n <= 3; ++n) {
    library::save_setting(kGraphApp, kGraphSection, channel_setting_key(unit, n),
                          channel_setting_text(setting_of(window_.channels[static_cast<size_t>(n - 1)])));
  }
}

// Only points drawn from now on take the new style. What is already in the box keeps its look
// until the next replot, which is not started here.
void Graph::apply_graph_style() {
  connect_controls();
  state_.graph_style = window_.cb_style->isChecked() ? 1 : 0;
  library::save_int_setting(kGraphApp, kGraphSection, "Graphing Style", state_.graph_style);
  measure_pixel();
  window_.pic->update();
}

// Brings colours and visible controls in line with the palette indexes and the technician bits.
// Callers change an index first and then call this, which saves it, recolours the controls and
// redraws the graph.
void Graph::apply_colours() {
  connect_controls();
  frm_ostrel& w = window_;
  graph_state& s = state_;
  save_channel_graph_settings();
  library::save_int_setting(kGraphApp, kGraphSection, "Graphing Backcolor", s.graph_back_colour_index);
  const QColor back = palette_qcolour(s.graph_back_colour_index);
  w.pic->set_back_colour(back);

  for (size_t i = 0; i < 3; ++i) {
    channel_trace& c = w.channels[i];
    c.trace_colour = palette_colour(c.trace_colour_index);
    const QColor face = library::bgr_colour(c.trace_colour), ink = palette_qcolour(c.text_colour_index);
    // Channel i owns three coloured controls: its upper limit box at i, its lower limit box at i +
    // 3 and its data label. Those not made yet come back as null and are skipped.
    for (QWidget* control : {static_cast<QWidget*>(element(w.txt_graph_limits, i)),
                             static_cast<QWidget*>(element(w.txt_graph_limits, i + 3)),
                             static_cast<QWidget*>(element(w.lb_data_data, i))}) {
      if (!control) continue;
      library::set_back_colour(control, face);
      library::set_fore_colour(control, ink);
    }
  }

  w.btn_dump->setVisible(zlink::tech_bit0());
  w.cb_no_erase->setVisible(zlink::tech_bit2());
  // The Misc menu is hidden through its action, which is its title in the menu bar. Either of the
  // two bits is enough to show it.
  w.mn_misc_main->menuAction()->setVisible(zlink::tech_bit3() || zlink::tech_bit2());

  // White is the starting value; the next call may put another colour in its place.
  int32_t level_colour = 0xFFFFFF;
  zlink::tech_mode_colour(level_colour);
  w.window_colour = level_colour;
  const QColor window_back = library::bgr_colour(level_colour);
  // Key 2 is left out because no such button exists. The other keys go through the bounds check
  // and may be null.
  QWidget* coloured[] = {&w,
                         element(w.btn_key, 0),
                         element(w.btn_key, 1),
                         element(w.btn_key, 3),
                         element(w.btn_key, 4),
                         element(w.btn_key, 5),
                         w.cb_test,
                         w.cb_stop_graphing,
                         w.cb_single_screen,
                         w.cb_style,
                         w.cb_halt_saving,
                         w.btn_clrscrn,
                         w.btn_save,
                         w.lb_graph_time_beg,
                         w.lb_graph_time_end,
                         w.lb_x_axis,
                         w.lb_y_axis,
                         w.lb_mouse_data,
                         w.lb_points_plotted};
  for (QWidget* control : coloured) {
    if (control) library::set_back_colour(control, window_back);
  }
  const QColor key = library::bgr_colour(zlink::tech_key_colour());
  library::set_back_colour(w.btn_dump, key);
  library::set_back_colour(w.cb_no_erase, key);
  // Drawn traces keep their old colours, so the stored rows are drawn again on the new background.
  replot_graph_file();
}

// With channel 1 as X axis in kN, the X label reads "CH1:kN" and the Y label lists the other
// plotted channels, one to a line. On a time axis the X label ends up empty and not bold. The unit
// labels beside the data are filled for all three channels, plotted or not.
void Graph::update_axis_labels() {
  frm_ostrel& w = window_;
  QFont bold = w.lb_x_axis->font();
  bold.setBold(true);
  w.lb_x_axis->setText("");
  w.lb_x_axis->setFont(bold);
  QFont y_bold = w.lb_y_axis->font();
  y_bold.setBold(true);
  w.lb_y_axis->setFont(y_bold);
  // The Y label lists the plotted channels afresh each time.
  std::string y_text;
  for (int n = 0; n < 3; ++n) {
    const channel_trace& c = w.channels[static_cast<size_t>(n)];
    const std::string name = std::string("CH") + static_cast<char>('1' + n) + ":";
    if (n == w.x_axis_channel) {
      w.lb_x_axis->setText(QString::fromStdString(name + c.units));
    } else if (c.plot) {
      y_text += name + c.units + "\n";
    }
    if (QLabel* unit = element(w.lb_data_unit, static_cast<size_t>(n))) unit->setText(QString::fromStdString(c.units));
  }
  w.lb_y_axis->setText(QString::fromStdString(y_text));
  if (!xy_plot()) {
    w.lb_x_axis->setText("");
    bold.setBold(false);
    w.lb_x_axis->setFont(bold);
  }
}

// Sets the limits of all three channels at once, then starts a new sweep and saves them. A factor
// that is not above 0 asks for full scale instead of a multiple of the present range.
void Graph::preset_graph_limits(float factor, graph_centre centre) {
  connect_controls();
  frm_ostrel& w = window_;
  // Each setText below would otherwise run limit_box_changed, which resets the graph and saves
  // while later channels still have their old limits. The flag must be lowered again before
  // leaving, or the boxes stop reacting to the user.
  w.controls_updating = true;
  for (size_t i = 0; i < 3; ++i) {
    channel_trace& c = w.channels[i];
    const QLabel* shown = element(w.lb_data_data, i);
    double full_scale = 0;
    if (!(factor > 0)) {
      // Asks the instrument for the channel's full scale, "FS1" to "FS3". A reply that is no
      // number counts as 0.
      full_scale = library::parse_number(zlink::query(std::string("FS") + static_cast<char>('1' + i), 0.2f)).value_or(0);
    }
    const preset_limits p =
        preset_channel_limits(c, factor, centre, shown ? shown->text().toStdString() : "", full_scale);
    c.upper_limit = p.upper;
    c.lower_limit = p.lower;
    c.range = p.range;
    if (auto* box = element(w.txt_graph_limits, i)) box->setText(QString::fromStdString(library::single_text(p.upper)));
    if (auto* box = element(w.txt_graph_limits, i + 3)) box->setText(QString::fromStdString(library::single_text(p.lower)));
  }
  w.controls_updating = false;
  reset_graph(true, true);
  save_channel_graph_settings();
}

// ---- The View menu ------------------------------------------------------------

void Graph::update_view_menu() {
  // Derives check marks and enabled states from the window's fields and saves them. It changes no
  // channel, so it can be called after any change to axis, plot or display flags.
  connect_controls();
  frm_ostrel& w = window_;
  const QAction* grid = element(w.menu_view, kGridEntry);
  // Stored one higher than the field: 0 is the time axis and 1 to 3 are the channels.
  library::save_int_setting(kGraphApp, kGraphSection, "X-Y Plot", static_cast<int16_t>(w.x_axis_channel + 1));
  library::save_bool_setting(kGraphApp, kGraphSection, "Show Grid", grid && grid->isChecked());
  const bool time_axis = !xy_plot();
  // Screen length and single-screen mode belong to a sweep over time, so both controls are
  // disabled in an X-Y plot.
  w.cb_single_screen->setEnabled(time_axis);
  w.txt_time->setEnabled(time_axis);
  save_channel_graph_settings();
  if (QAction* entry = element(w.menu_view, 0)) entry->setChecked(time_axis);
  int plotted = 0;
  for (size_t n = 0; n < 3; ++n) {
    const channel_trace& c = w.channels[n];
    if (QAction* e = element(w.menu_view, 1 + n)) e->setChecked(static_cast<int>(n) == w.x_axis_channel);
    if (QAction* e = element(w.menu_view, 5 + n)) e->setChecked(c.plot);
    if (QAction* e = element(w.menu_view, 9 + n)) e->setChecked(c.display);
    if (c.plot) ++plotted;
  }
  for (size_t n = 0; n < 3; ++n) {
    const channel_trace& c = w.channels[n];
    bool plot_enabled = true;
    if (!time_axis) {
      if (static_cast<int>(n) == w.x_axis_channel) {
        plot_enabled = false;
      } else {
        // Keeps at least one channel to plot against X. With CH1 as X and all three plotted, CH2
        // and CH3 can both be switched off; once CH3 is off only two are left, so CH2 is locked on
        // while CH3 can be switched on again.
        plot_enabled = plotted == 3 || !c.plot;
      }
    }
    if (QAction* e = element(w.menu_view, 5 + n)) e->setEnabled(plot_enabled);
    // A channel can become the X axis only if it is plotted and another plotted one remains for Y.
    if (QAction* e = element(w.menu_view, 1 + n)) e->setEnabled(plotted >= 2 && c.plot);
  }
}

// Changes the one field or mark behind the entry, then runs the shared steps after the switch:
// menu state, axis labels, redraw and window layout. The limit presets have started a new sweep by
// then.
void Graph::view_menu_clicked(int index) {
  connect_controls();
  frm_ostrel& w = window_;
  switch (index) {
    case 0:
      w.x_axis_channel = -1;
      break;
    case 1:
    case 2:
    case 3:
      w.x_axis_channel = static_cast<int16_t>(index - 1);
      break;
    case 5:
    case 6:
    case 7:
      w.channels[static_cast<size_t>(index - 5)].plot = !w.channels[static_cast<size_t>(index - 5)].plot;
      break;
    case 9:
    case 10:
    case 11:
      w.channels[static_cast<size_t>(index - 9)].display = !w.channels[static_cast<size_t>(index - 9)].display;
      break;
    case kGridEntry:
      if (QAction* grid = element(w.menu_view, kGridEntry)) grid->setChecked(!grid->isChecked());
      break;
    case 15:
      preset_graph_limits(0, graph_centre::about_zero);
      break;
    case 16:
      preset_graph_limits(1, graph_centre::about_zero);
      break;
    case 17:
      preset_graph_limits(1, graph_centre::displayed_value);
      break;
    case 18:
      // Zooming in passes a quarter and zooming out passes 4, so the two factors are each other's
      // inverse.
      preset_graph_limits(0.25f, graph_centre::current_centre);
      break;
    case 19:
      preset_graph_limits(4, graph_centre::current_centre);
      break;
    default:
      return;  // separators; the later entries are the menus' own
  }
  update_view_menu();
  update_axis_labels();
  // Keeps the running sweep and its rows and only draws them again for the new axis or channels.
  reset_graph(true, false);
  layout_main_window();
}

void Graph::layout_main_window() {
  connect_controls();
  ostrel::layout_main_window(window_);
  // Wires controls that have changed during the layout, without waiting for the next sample.
  connect_controls();
}

// ---- Handlers of the graph's controls -----------------------------------------

void Graph::limit_box_got_focus(int index) {
  if (window_.controls_updating) return;
  // Selects up to 100 characters, so typing replaces the old limit.
  if (auto* box = element(window_.txt_graph_limits, static_cast<size_t>(index))) box->setSelection(0, 100);
}

void Graph::limit_box_changed(int index) {
  frm_ostrel& w = window_;
  if (w.controls_updating) return;
  auto* box = element(w.txt_graph_limits, static_cast<size_t>(index));
  if (!box) return;
  // Boxes 0 to 2 hold upper and 3 to 5 lower limits, so index 4 is the lower limit of channel 2.
  channel_trace& c = w.channels[static_cast<size_t>(index % 3)];
  float& limit = index < 3 ? c.upper_limit : c.lower_limit;
  // The limit is a reference into the channel, so a valid entry is stored by this call. A rejected
  // one leaves range, graph and settings as they were.
  if (!library::validate_number_entry(box, limit, library::rule_any)) return;
  // The range is kept as upper less lower limit and must be renewed with either of them. Equal
  // limits give 0, and the channel is then not drawn.
  c.range = c.upper_limit - c.lower_limit;
  reset_graph(true, false);
  save_channel_graph_settings();
}

void Graph::seconds_box_changed() {
  frm_ostrel& w = window_;
  if (w.controls_updating) return;
  float seconds = 0;
  if (!library::check_number_text(w.txt_time->text().toStdString(), seconds, library::rule_any, "").empty() ||
      seconds < 1) {
    // A text that is no number, or one below 1, turns the box red; the graph goes on with the last
    // good length.
    library::set_back_colour(w.txt_time, QColor(255, 0, 0));
    return;
  }
  state_.seconds_per_screen = seconds;
  library::reset_back_colour(w.txt_time);
  library::save_real_setting(kGraphApp, kGraphSection, "Seconds Per Screen", seconds);
  // The sweep keeps its left edge; the reset works out a new right edge from the new length and
  // redraws the rows.
  reset_graph(true, false);
}

void Graph::clear_screen_clicked() {
  // Only leaves a request for plot_sample to act on with its next sample, so the screen does not
  // change at the click. Outside single-screen mode the request also wipes the box and redraws the
  // grid.
  if (window_.cb_single_screen->isChecked()) {
    state_.rescan_requested = true;
  } else {
    state_.clear_requested = true;
  }
}

void Graph::single_screen_clicked() {
  const bool single = window_.cb_single_screen->isChecked();
  window_.btn_clrscrn->setText(single ? "Start S&can" : "&Clear Screen");
  library::save_int_setting(kGraphApp, kGraphSection, "Single Screen", single ? 1 : 0);
}

void Graph::graph_box_pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pixel) {
  frm_ostrel& w = window_;
  // Other modifier bits, such as the keypad's, are masked out. The tests below need an exact
  // match, so Ctrl and Shift together do nothing.
  const Qt::KeyboardModifiers keys =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (keys == Qt::ControlModifier) {
    int16_t& index = state_.graph_back_colour_index;
    if (button == Qt::LeftButton) index = static_cast<int16_t>((index + 1) % 16);
    // Adding 15 modulo 16 steps back by one without going below zero: 3 becomes 2 and 0 becomes
    // 15.
    if (button == Qt::RightButton) index = static_cast<int16_t>((index + 15) % 16);
    apply_colours();
  } else if (keys == Qt::ShiftModifier) {
    w.lb_mouse_data->setText("");
  } else if (keys == Qt::NoModifier) {
    const QSize size = w.pic->canvas().size();
    // Turns the pixel into scale units: on a 10-second screen 500 pixels wide, pixel 125 is 2.5
    // seconds. The height is left as a fraction from the top, since each channel has its own
    // limits.
    const double x = state_.scale_left + pixel.x() / std::max(1, size.width()) * state_.scale_width;
    const double y = pixel.y() / std::max(1, size.height());
    w.lb_mouse_data->setText(QString::fromStdString(mouse_readout(w.channels, w.x_axis_channel, x, y)));
  }
}

}  // namespace ostrel
