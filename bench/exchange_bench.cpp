// Exchange speed of the link against the simulated instrument over a
// pseudo-terminal with line pacing: "EC0" queries back to back at 38400 and
// 115200 baud. Each run reports the exchanges per second, the line's limit
// for the characters exchanged (10 bit times each, command and reply), their
// ratio, and the CPU time per exchange. The program fails when the ratio
// falls short of 0.97 at 38400 baud or of 0.94 at 115200 baud, or when an
// exchange costs more than 100 us of CPU time at either.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/sim_link.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "sim/instrument.h"

namespace {

struct Figures {
  double rate = 0, limit = 0, cpu_us = 0;
};
std::map<int, Figures> g_figures;

void BM_QueryEc0(benchmark::State& state) {
  const int baud = static_cast<int>(state.range(0));
  sim::Instrument line;
  line.add_unit('A');
  bench::link_to_simulator(line, baud);
  if (std::string e = zlink::open_link_port(zlink::link_serial_port()); !e.empty()) {
    state.SkipWithError(e.c_str());
    g_figures[baud].limit = 1;  // no exchanges: the ratio falls short
    return;
  }
  zlink::query("EC0", 0.2f);  // settle the line
  size_t chars = 0;
  for (auto _ : state) {
    std::string reply = zlink::query("EC0", 0.2f);
    if (!zlink::link_error().empty()) {
      state.SkipWithError(zlink::link_error().c_str());
      break;
    }
    chars += 5 + reply.size() + 1;  // "AEC0" LF, the reply and its CR
    benchmark::DoNotOptimize(reply);
  }
  zlink::disconnect_instrument();
  line.stop();
  double per_exchange = state.iterations() ? static_cast<double>(chars) / state.iterations() : 1;
  double limit = baud / 10.0 / per_exchange;
  state.counters["exchanges_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["line_limit_per_s"] = limit;
  state.counters["chars_per_exchange"] = per_exchange;
  g_figures[baud].limit = limit;
}

BENCHMARK(BM_QueryEc0)->Arg(38400)->Arg(115200)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Prints the ratio of each run beside the library's own table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      int baud = std::stoi(r.run_name.args);
      Figures& f = g_figures[baud];
      double real_s = r.GetAdjustedRealTime() / 1e3;  // milliseconds per exchange
      f.rate = 1 / real_s;
      f.cpu_us = r.GetAdjustedCPUTime() * 1e3;
      std::printf("%6d baud: %.1f exchanges/s, line limit %.1f/s, ratio %.3f, CPU %.0f us per exchange\n", baud, f.rate,
                  f.limit, f.rate / f.limit, f.cpu_us);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/zelm-bench-XXXXXX";
  if (mkdtemp(folder)) setenv("XDG_CONFIG_HOME", folder, 1);  // keep the user's link settings
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The share of the line's limit that each rate must reach, and the most
  // CPU time an exchange may cost.
  const std::map<int, double> floors = {{38400, 0.97}, {115200, 0.94}};
  constexpr double kMostCpuUs = 100;
  bool reached = true;
  for (const auto& [baud, floor] : floors) {
    auto f = g_figures.find(baud);
    if (f == g_figures.end() || f->second.limit <= 0) continue;  // not run (a filter left it out)
    double ratio = f->second.rate / f->second.limit;
    std::printf("%6d baud: ratio %.3f (at least %.2f), CPU %.0f us per exchange (at most %.0f)\n", baud, ratio, floor,
                f->second.cpu_us, kMostCpuUs);
    reached = reached && ratio >= floor && f->second.cpu_us <= kMostCpuUs;
  }
  return reached ? 0 : 1;
}
