// The front ends saving on a noisy line for a long run: the main window and
// the multi-unit window (three units), offscreen, on the simulator paced at
// 38400 baud, with a line fault put on it every 700 ms in turn (a late
// reply, a backlog through a silence, junk, a changed digit, two replies in
// one read, random text, a flood of unsolicited lines, a silence that
// brings the link's box, answered Retry). Every saved reading is checked
// against the simulator's trace: it must be one reply sent undamaged to its
// own command. Prints, for each front end, the readings compared, the
// cycles (or units of a cycle) missing and the readings damaged, and fails
// when any is damaged.
//
//   fault_soak_bench [--seconds=N]   N seconds for each front end (600)

#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/sim_link.h"
#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "frontend/frm_ostrel.h"
#include "frontend/main_rules.h"
#include "library/files.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/boxes.h"
#include "sim/instrument.h"
#include "sim/soak_check.h"

namespace {

constexpr int kBaud = 38400;
constexpr int kFaultEveryMs = 700;
constexpr double kRoundSeconds = 30;  // the trace is checked and cleared after each round

std::string temporary_folder() {
  char folder[] = "/tmp/fault_soak.XXXXXX";
  return ::mkdtemp(folder) ? folder : "/tmp";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(text.substr(at, end - at));
  return out;
}

// Runs `cycle` for `seconds`, putting the next fault of the table (for a
// unit of `ids` picked at random) on the line every kFaultEveryMs.
void run_with_faults(sim::Instrument& line, const std::string& ids, const std::string& key, int late_ms,
                     double seconds, std::minstd_rand& random, size_t& next_fault, const std::function<void()>& cycle) {
  QElapsedTimer clock;
  clock.start();
  qint64 next_at = 0;
  while (clock.elapsed() < seconds * 1000) {
    if (clock.elapsed() >= next_at) {
      const char unit = ids[random() % ids.size()];
      std::vector<sim::Fault> table = sim::noisy_line_faults(unit, key, late_ms, random);
      line.add_fault(table[next_fault++ % table.size()]);
      next_at += kFaultEveryMs;
    }
    cycle();
  }
  line.clear_faults();
}

void print(const char* name, const sim::SoakFigures& f, int boxes) {
  std::printf("%s: %ld readings compared, %ld missing, %ld damaged (%d link boxes answered Retry)\n", name, f.compared,
              f.missing, f.damaged, boxes);
  for (const std::string& row : f.examples) std::printf("  damaged: %s\n", row.c_str());
}

sim::SoakFigures soak_ostrel(double seconds, const std::string& folder) {
  sim::Instrument line;
  line.add_unit('A');
  bench::link_to_simulator(line, kBaud);
  library::save_setting("Ostrel", "Directories", "Data Directory", folder);
  library::save_setting("Ostrel", "Directories", "Configuration Directory", folder);
  library::save_setting("Ostrel", "Settings", "Save Rate", "0");
  sim::SoakFigures figures;
  {
    ostrel::frm_ostrel w;
    w.form_load_main();
    w.tmr_graphing->stop();
    std::minstd_rand random(26);
    size_t next_fault = 0;
    for (double done = 0; done < seconds; done += kRoundSeconds) {
      line.clear_trace();
      w.save_clicked();
      run_with_faults(line, "A", "EC0", 300, std::min(kRoundSeconds, seconds - done), random, next_fault, [&] {
        w.cycle_busy = true;
        w.poll_cycle();
        w.cycle_busy = false;
      });
      const std::string file = w.csv_path;
      w.save_clicked();
      sim::ReplyMatcher replies(line.trace(), "AEC0", [](const std::string& reply) {
        const size_t comma = reply.find(',');
        if (comma == std::string::npos) return reply;
        const auto counter = ostrel::counter_of(reply.substr(0, comma));
        return (counter ? ostrel::seconds_text(*counter, zlink::tick_rate()) : "?") + reply.substr(comma);
      });
      for (const std::string& row : lines_of(read_file(file))) {
        if (row.empty() || row[0] == '#' || row[0] == '"') continue;
        ++figures.compared;
        if (!replies.take(row)) figures.add_damaged(row);
      }
      figures.missing += static_cast<long>(replies.replies() - replies.taken());
    }
  }
  zlink::disconnect_instrument();
  line.stop();
  return figures;
}

sim::SoakFigures soak_busdeck(double seconds, const std::string& folder) {
  const std::string ids = "ABC";
  sim::Instrument line;
  for (size_t u = 0; u < ids.size(); ++u) {
    sim::Unit& unit = line.add_unit(ids[u]);
    for (int channel = 1; channel <= 3; ++channel)  // the units' readings differ
      unit.set_level(channel, 0.01 * static_cast<double>(u + 1) + 0.001 * channel);
  }
  bench::link_to_simulator(line, kBaud);
  library::save_setting(busdeck::kSettingsApp, busdeck::kDeckSection, busdeck::kRosterKey, ids);
  sim::SoakFigures figures;
  {
    busdeck::frm_485 w;
    w.show_modeless();
    w.able_timer(false);
    std::minstd_rand random(26);
    size_t next_fault = 0;
    for (double done = 0; done < seconds; done += kRoundSeconds) {
      line.clear_trace();
      const std::string file = folder + "/busdeck." + std::to_string(static_cast<int>(done)) + ".csv";
      w.data_file_number = library::open_file(file, library::file_mode_output);
      w.saving = w.continuous_saving = true;
      run_with_faults(line, ids, "DC0", 350, std::min(kRoundSeconds, seconds - done), random, next_fault,
                      [&] { w.poll_bus_cycle(); });
      w.saving = w.continuous_saving = false;
      library::close_file(w.data_file_number);
      w.data_file_number = 0;
      std::vector<sim::ReplyMatcher> replies;
      for (char id : ids)
        replies.emplace_back(line.trace(), std::string(1, id) + "DC0", [](const std::string& r) { return r; });
      for (const std::string& row : lines_of(read_file(file))) {
        const std::vector<std::string> fields = sim::comma_fields(row);
        for (size_t u = 0; u < ids.size() && 3 + 3 * u < fields.size(); ++u) {
          const std::string unit_fields = fields[1 + 3 * u] + "," + fields[2 + 3 * u] + "," + fields[3 + 3 * u];
          if (unit_fields == ",,") {
            ++figures.missing;
            continue;
          }
          ++figures.compared;
          if (!replies[u].take(unit_fields)) figures.add_damaged(std::string(1, ids[u]) + ": " + unit_fields);
        }
      }
    }
  }
  zlink::disconnect_instrument();
  line.stop();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 600;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--seconds=", 0) == 0) seconds = std::atof(argv[i] + 10);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string folder = temporary_folder();
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<std::string> args{"-nologo"};
  library::set_command_line_for_test(&args);
  int boxes = 0;
  platform::set_box_responder([&](const platform::BoxRequest& r) {
    if (r.title != "Model Zelm Error") std::printf("unexpected box: %s\n", r.text.c_str());
    ++boxes;
    return platform::BoxAnswer{platform::kRetry, ""};
  });
  platform::set_beep_hook([] {});

  const sim::SoakFigures o = soak_ostrel(seconds, folder);
  print("ostrel", o, boxes);
  boxes = 0;
  const sim::SoakFigures b = soak_busdeck(seconds, folder);
  print("busdeck (3 units)", b, boxes);
  return o.damaged == 0 && b.damaged == 0 && o.compared > 0 && b.compared > 0 ? 0 : 1;
}
