// The main window's graph with a sweep of synthetic samples: on the time
// axis, and as an X-Y plot with its grid.
#include <QAction>
#include <cmath>
#include <cstdlib>
#include <string>

#include "frontend/frm_ostrel.h"
#include "tests/screenshots/camera.h"

namespace {

using zelm_shots::Camera;

// Builds the graph step by step without running the window's normal start-up, then feeds it
// samples directly, so the picture needs no event loop or timing.
void graph(Camera& camera, bool xy) {
  camera.connect();
  ostrel::frm_ostrel w;
  w.build_channel_displays();
  w.graph.create_graph_file(std::getenv("HOME"));
  w.x_axis_channel = xy ? 0 : -1;
  // The flag is raised only around the layout call and lowered before the menu and axes are
  // updated.
  w.controls_updating = true;
  w.graph.layout_main_window();
  w.controls_updating = false;
  w.menu_view[13]->setChecked(xy);
  w.graph.update_view_menu();
  w.graph.update_axis_labels();
  w.graph.reset_graph(true, true);
  w.btn_clrscrn->click();
  // The 1500 samples run t from 0 to 7.495 while the first argument goes from 2000 to 16990. The
  // third value swings between -5000 and 1000, and the last argument is true for every hundredth
  // sample, 15 times in all.
  for (int k = 0; k < 1500; ++k) {
    const double t = k * 0.005;
    w.graph.plot_sample(2000 + k * 10,
                        {std::to_string(8000 * std::sin(t * 2)), std::to_string(6000 * std::cos(t * 3)),
                         std::to_string(3000 * std::sin(t * 7) - 2000)},
                        k % 100 == 0);
  }
  camera.take(&w);
  w.graph.delete_graph_file();
}

const bool registered = zelm_shots::add_states("frontend", {
                                                               {"graph_sweep", [](Camera& c) { graph(c, false); }},
                                                               {"graph_xy", [](Camera& c) { graph(c, true); }},
                                                           });

}  // namespace
