// Speed of a whole configuration download against the simulated instrument
// over a pseudo-terminal with line pacing at 38400 baud. Each run reports the
// time taken, the line time of every character exchanged (10 bit times each,
// commands and replies) and their ratio, which must stay at or below 1.15:
// the download may spend little beyond what the line itself needs.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/sim_link.h"
#include "link/config_file.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "sim/instrument.h"

namespace {

constexpr int kBaud = 38400;
constexpr double kLimitRatio = 1.15;
double worst_ratio = 0;

// Characters of every line exchanged: the host's lines with their LF, and
// the units' writes as sent.
size_t characters(const std::vector<sim::TraceEntry>& trace) {
  size_t n = 0;
  for (const sim::TraceEntry& e : trace) n += e.bytes.size() + (e.received ? 1 : 0);
  return n;
}

void BM_ConfigDownload(benchmark::State& state) {
  const std::string folder = std::filesystem::temp_directory_path() / ("zelmbench" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  sim::Instrument line;
  line.add_unit('A');
  bench::link_to_simulator(line, kBaud);
  zlink::connect_instrument();
  const std::string file = folder + "/bench.zelm";
  for (auto _ : state) {
    line.clear_trace();
    auto start = std::chrono::steady_clock::now();
    bool written = zlink::save_configuration(file);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!written || !zlink::link_error().empty()) {
      state.SkipWithError("the download failed");
      break;
    }
    double line_seconds = static_cast<double>(characters(line.trace())) * 10.0 / kBaud;
    double ratio = seconds / line_seconds;
    worst_ratio = std::max(worst_ratio, ratio);
    state.SetIterationTime(seconds);
    state.counters["line_s"] = line_seconds;
    state.counters["ratio"] = ratio;
    std::printf("download %.3f s, line time %.3f s, ratio %.3f\n", seconds, line_seconds, ratio);
  }
  zlink::disconnect_instrument();
  line.stop();
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_ConfigDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("worst ratio %.3f (limit %.2f)\n", worst_ratio, kLimitRatio);
  return worst_ratio <= kLimitRatio ? 0 : 1;
}
