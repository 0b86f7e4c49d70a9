#pragma once
// The main window's real-time graph: the three channel traces, the sweep
// and its edges, the graph file "zelmgraphfile.dat" that keeps the plotted
// samples for a replot, the graph settings with their colours, and the
// layout of the main window around the graph box.
//
// The main window owns one Graph and calls these operations; everything else
// of the graph is the graph's own.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace ostrel {

class frm_ostrel;

// How `preset_graph_limits` centres each channel's limits.
enum class graph_centre : int16_t {
  about_zero = 0,       // symmetric about 0 (the View menu's "centre 0")
  current_centre = 1,   // about the centre of the limits in force
  displayed_value = 2,  // about the value the channel shows now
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

  // Graph settings, colours and labels.
  void load_graph_settings();
  void save_channel_graph_settings();
  void apply_graph_style();
  void apply_colours();
  void update_axis_labels();
  void preset_graph_limits(float factor, graph_centre centre);

  // The View menu: its checkmarks from the graph state, and its handler.
  void update_view_menu();

  // The whole layout of the main window.
  void layout_main_window();

 private:
  struct State;
  frm_ostrel& window_;
  std::unique_ptr<State> state_;
};

}  // namespace ostrel
