// Poll rate of the multi-unit front end: its main window, offscreen, polls
// four simulated units on one line over a pseudo-terminal paced at 38400
// baud for a few seconds. The program prints the cycles per second, the
// line's bound for the characters a cycle exchanges (baud / 10 / characters
// per cycle, both directions, from the simulator's trace) and their ratio,
// and the processor time of the window's thread over wall time while it
// polls. It fails when the ratio falls short of 0.95 or the processor share
// exceeds 0.04.

#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/sim_link.h"
#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "sim/instrument.h"

namespace {

constexpr int kBaud = 38400;
constexpr double kMeasureSeconds = 4;
constexpr double kRequiredRatio = 0.95;
constexpr double kMostProcessorShare = 0.04;

// The event loop, as the program runs it, for a time.
void serve_events_for(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

double thread_cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A settings store and home of the run's own.
void use_temporary_home() {
  char folder[] = "/tmp/busdeck_bench.XXXXXX";
  if (::mkdtemp(folder) == nullptr) return;
  setenv("HOME", folder, 1);
  setenv("XDG_CONFIG_HOME", folder, 1);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  use_temporary_home();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<std::string> args{"-nologo"};
  library::set_command_line_for_test(&args);

  sim::Instrument line;
  for (char id : std::string("ABCD")) line.add_unit(id);
  bench::link_to_simulator(line, kBaud);
  library::save_setting(busdeck::kSettingsApp, busdeck::kDeckSection, busdeck::kRosterKey, "ABCD");

  busdeck::frm_485 window;
  window.show_modeless();
  serve_events_for(0.5);  // the loop is under way

  line.clear_trace();
  const double cpu_begin = thread_cpu_seconds();
  QElapsedTimer wall;
  wall.start();
  serve_events_for(kMeasureSeconds);
  const double processor_share = (thread_cpu_seconds() - cpu_begin) / (static_cast<double>(wall.elapsed()) / 1000);
  const std::vector<sim::TraceEntry> trace = line.trace();

  // Cycles between the first and the last "ADC0" of the trace; characters
  // of every line in both directions in that time.
  double first = -1, last = -1;
  int cycles = 0;
  for (const sim::TraceEntry& e : trace) {
    if (!e.received || e.bytes != "ADC0") continue;
    if (first < 0) first = e.seconds;
    last = e.seconds;
    ++cycles;
  }
  size_t chars = 0;
  for (const sim::TraceEntry& e : trace)
    if (e.seconds >= first && e.seconds < last) chars += e.bytes.size() + (e.received ? 1 : 0);  // the LF
  --cycles;  // whole cycles between the first and the last
  if (cycles <= 0 || last <= first) {
    std::printf("no poll cycles measured\n");
    return 1;
  }
  const double rate = cycles / (last - first);
  const double per_cycle = static_cast<double>(chars) / cycles;
  const double bound = kBaud / 10.0 / per_cycle;
  const double ratio = rate / bound;
  std::printf("busdeck poll, 4 units at %d baud: %.2f cycles/s, %.1f characters a cycle, line bound %.2f cycles/s, "
              "ratio %.3f (required %.2f)\n",
              kBaud, rate, per_cycle, bound, ratio, kRequiredRatio);
  std::printf("processor / wall while polling %.3f (at most %.2f)\n", processor_share, kMostProcessorShare);
  zlink::disconnect_instrument();
  line.stop();
  return ratio >= kRequiredRatio && processor_share <= kMostProcessorShare ? 0 : 1;
}
