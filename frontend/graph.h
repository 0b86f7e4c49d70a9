#pragma once
// The main window's real-time graph: the three channel traces, the sweep
// and its edges, the graph file "zelmgraphfile.dat" that keeps the plotted
// samples for a replot, the graph settings with their colours, and the
// layout of the main window around the graph box.
//
// The main window owns one Graph and calls these operations; everything else
// of the graph is the graph's own.

#include <QObject>
#include <QPointF>
#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "frontend/graph_settings.h"

namespace ostrel {

class frm_ostrel;

// The graph's own state. The counter edges and x are kept in double: a
// 32-bit float rounds counters above 2^24 and would stand the left edge
// above the counter that set it.
struct graph_state {
  float seconds_per_screen = 10;  // seconds across the time axis
  double left_edge = 0;           // counter at the left edge of the time axis
  double right_edge = 0;          // counter at which the sweep restarts
  double plot_x = 0;              // x of the last plotted point
  double pixel_width = 0;         // one pixel in graph x units
  double pen_width = 0;           // the drawing width (1 pixel) in x units
  int16_t graph_style = 1;        // 0 lines, 1 dots
  std::string graph_file_path;
  int graph_file_number = 0;
  bool clear_requested = false;
  bool rescan_requested = false;
  int16_t graph_back_colour_index = 15;
  bool last_no_erase = false;  // "Don't erase" at the last advance of plot_x
  // The horizontal scale in force: its left edge and its width.
  double scale_left = 0;
  double scale_width = 10;
};

class Graph {
 public:
  explicit Graph(frm_ostrel& window);
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Start-up and shut-down of the graph file in the data folder: created
  // empty at start-up, closed and deleted at shut-down; moved by Save Options.
  void create_graph_file(const std::string& data_folder);
  void delete_graph_file();
  const std::string& graph_file_path() const;

  // One poll cycle's sample: the 32-bit counter of the current-data reply,
  // its three value texts as received, and whether the cycle wrote a CSV row.
  void plot_sample(int32_t counter, const std::array<std::string, 3>& values, bool row_saved);
  void reset_graph(bool take_requests, bool restart);
  void replot_graph_file();
  void draw_grid();
  // After the layout has given the graph box a new size: the scale in force
  // over the new size, and the graph drawn again from the graph file.
  void box_resized();

  // Graph settings, colours and labels.
  void load_graph_settings();
  void save_channel_graph_settings();
  void apply_graph_style();
  void apply_colours();
  void update_axis_labels();
  void preset_graph_limits(float factor, graph_centre centre);

  // The View menu: its checkmarks from the graph state, and its handler
  // for the axis, plot, display, grid and limit entries (0..19).
  void update_view_menu();
  void view_menu_clicked(int index);

  // The whole layout of the main window.
  void layout_main_window();

  graph_state& state() { return state_; }
  const graph_state& state() const { return state_; }

  // The handlers of the graph's controls, connected to the window's controls
  // on the first operation after the window has built them (and again for
  // control-array elements created later).
  void connect_controls();
  void limit_box_changed(int index);
  void limit_box_got_focus(int index);
  void seconds_box_changed();
  void clear_screen_clicked();
  void single_screen_clicked();
  // A press on the graph box at `pixel` (inside its drawing).
  void graph_box_pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF pixel);

 private:
  void reopen_graph_file(int32_t mode);
  void close_graph_file();
  void draw_ticks();
  bool xy_plot() const;
  // The scale of the axis in force on the graph box, and one pixel in it.
  void apply_scale(double left, double width);
  void apply_axis_scale();
  void measure_pixel();
  // A channel's y for a value: 0 at the upper limit, 1 at the lower, limited
  // to -10 .. 11.
  static float y_of(const channel_trace& channel);
  void draw_point(const channel_trace& channel, double x_from, double x, float y, bool line_from);
  std::string graph_file_row() const;
  // The controls that wire_controls connects, in its order.
  void list_controls(std::vector<QObject*>& controls) const;
  void wire_controls();
  // graph_row_every of the seconds box's text now.
  int64_t graph_row_every_now();

  frm_ostrel& window_;
  graph_state state_;
  // The wired controls: the graph limit boxes and View menu entries up to
  // these counts, and the single controls.
  static constexpr size_t kLimitBoxes = 6, kViewEntries = 20;
  // The controls whose signals are connected (each leaves when it is
  // destroyed), the list of controls at the last wiring and now, and whether
  // a wired one has gone since; the guard ends the watch with this object.
  std::unordered_set<QObject*> wired_;
  std::vector<QObject*> wired_controls_, controls_now_;
  bool wiring_stale_ = true;
  QObject wiring_guard_;
  // The seconds box's text last parsed for the graph file's rows, and its m
  // (1 for the empty text it starts with).
  QString row_every_text_;
  int64_t row_every_ = 1;
};

}  // namespace ostrel
