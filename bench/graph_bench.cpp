// Speed of the main window's real-time graph, offscreen, with a graph box of
// 1600 x 600 pixels and three channels plotted as lines:
//  - the replot of one full sweep (10 s at the 115200-baud poll rate, 3,000
//    rows) against one 60-Hz frame (16.7 ms): at most 0.5;
//  - the replot of 100,000 rows (an X-Y plot after some minutes) against
//    0.5 s: at most 1.0;
//  - one sample with the repaint it causes against one 115200-baud "EC0"
//    exchange (3.2 ms): at most 0.03.
// The program prints the ratios and fails when one is missed.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "frontend/frm_ostrel.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;
constexpr double kReplotBudgetMs = 500;
constexpr double kExchangeMs = 3.2;
constexpr int kSweepRows = 3000;
constexpr int kLongRows = 100000;

std::string g_folder;

std::array<std::string, 3> values_at(int k) {
  const double t = k * 0.0033;
  return {std::to_string(9000 * std::sin(t * 2.1)), std::to_string(7000 * std::cos(t * 3.3)),
          std::to_string(5000 * std::sin(t * 7.7) - 2000)};
}

// The main window with its graph box sized, three plotted channels, lines.
std::unique_ptr<ostrel::frm_ostrel> make_window(bool xy) {
  auto w = std::make_unique<ostrel::frm_ostrel>();
  w->build_channel_displays();
  w->graph.connect_controls();
  for (ostrel::channel_trace& c : w->channels) {
    c.present = c.plot = c.display = true;
    c.upper_limit = 10000;
    c.lower_limit = -10000;
    c.range = 20000;
  }
  w->channels[0].trace_colour = 0xFF0000;
  w->channels[1].trace_colour = 0x00FF00;
  w->channels[2].trace_colour = 0x0000FF;
  w->x_axis_channel = xy ? 0 : -1;
  w->graph.create_graph_file(g_folder);
  w->controls_updating = true;
  w->txt_time->setText("10");
  w->controls_updating = false;
  w->graph.state().graph_style = 0;
  // Below the controls' design places, as the layout keeps them apart.
  w->pic->setGeometry(80, 450, 1600, 600);
  w->resize(1700, 1100);
  w->show();
  QCoreApplication::processEvents();
  w->pic->set_back_colour(Qt::white);
  w->graph.reset_graph(false, true);
  return w;
}

// Fills the graph file with `rows` samples, 300 a second (115200 baud).
void fill(ostrel::frm_ostrel& w, int rows) {
  for (int k = 0; k < rows; ++k) w.graph.plot_sample(1000 + (k * 2000) / 300, values_at(k), false);
}

std::map<std::string, double> g_ms;  // milliseconds per iteration, by benchmark

void BM_Replot(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto w = make_window(rows > kSweepRows);
  fill(*w, rows);
  for (auto _ : state) {
    w->graph.replot_graph_file();
    QCoreApplication::processEvents();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_Replot)->Arg(kSweepRows)->Arg(kLongRows)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlotSample(benchmark::State& state) {
  auto w = make_window(false);
  // The window repaints its graph at most every 33 ms, taking the samples
  // of that time along; here every sample repaints, the dearest case.
  w->pic->canvas().set_repaint_interval(std::chrono::milliseconds(0));
  int k = 0;
  for (auto _ : state) {
    w->graph.plot_sample(1000 + (k * 2000) / 300, values_at(k), k % 50 == 0);
    QCoreApplication::processEvents();  // the repaint the sample asked for
    ++k;
  }
}
BENCHMARK(BM_PlotSample)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

class MsReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      double per = r.GetAdjustedRealTime();
      if (r.time_unit == benchmark::kMicrosecond) per /= 1000;
      g_ms[r.benchmark_name()] = per;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char config[] = "/tmp/zelm-bench-XXXXXX";
  if (mkdtemp(config)) setenv("XDG_CONFIG_HOME", config, 1);  // keep the user's settings
  g_folder = config;
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  MsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  struct Limit {
    const char* name;
    const char* what;
    double reference_ms;
    double most;
  };
  const Limit limits[] = {
      {"BM_Replot/3000/real_time", "replot of one sweep (3,000 rows) / one 60-Hz frame", kFrameMs, 0.5},
      {"BM_Replot/100000/real_time", "replot of 100,000 rows / 0.5 s", kReplotBudgetMs, 1.0},
      {"BM_PlotSample/min_time:2.000/real_time", "one sample with its repaint / one EC0 exchange", kExchangeMs, 0.03},
  };
  bool held = true;
  for (const Limit& l : limits) {
    auto f = g_ms.find(l.name);
    if (f == g_ms.end()) continue;  // left out by a filter
    const double ratio = f->second / l.reference_ms;
    std::printf("%s: %.4f (at most %.2f)\n", l.what, ratio, l.most);
    held = held && ratio <= l.most;
  }
  return held ? 0 : 1;
}
