#include "frontend/graph.h"

namespace ostrel {

// The graph's own state; filled in with the graph.
struct Graph::State {
  std::string graph_file_path;
};

Graph::Graph(frm_ostrel& window) : window_(window), state_(std::make_unique<State>()) {}
Graph::~Graph() = default;

void Graph::create_graph_file(const std::string&) {}
void Graph::delete_graph_file() {}
const std::string& Graph::graph_file_path() const { return state_->graph_file_path; }
void Graph::plot_sample(int32_t, const std::array<std::string, 3>&, bool) {}
void Graph::reset_graph(bool, bool) {}
void Graph::replot_graph_file() {}
void Graph::draw_grid() {}
void Graph::load_graph_settings() {}
void Graph::save_channel_graph_settings() {}
void Graph::apply_graph_style() {}
void Graph::apply_colours() {}
void Graph::update_axis_labels() {}
void Graph::preset_graph_limits(float, graph_centre) {}
void Graph::update_view_menu() {}
void Graph::layout_main_window() {}

}  // namespace ostrel
