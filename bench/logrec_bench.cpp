// The data recorder against the simulated instrument at 115200 baud, the
// output at the line's own limit (records back to back): 10 s in XC1 (the
// most records a second) and 10 s in YC0 (the longest records). Each mode
// prints the records the simulator sent (and those it could not put on the
// line because the host did not read), the records kept byte for byte in the
// raw file, their ratio (which must be 1.0), and the CPU time of the
// recording thread per record (at most 30 us). The program fails when a
// mode misses either.

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "library/gib.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/settings_store.h"
#include "sim/instrument.h"
#include "tools/logrec/frm_logrec.h"

namespace {

constexpr int kBaud = 115200;
constexpr int kRecordMs = 10000;
constexpr double kMostCpuUsPerRecord = 30;

double thread_cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

bool is_record(const std::string& b) {
  if (b.size() < 2 || b.back() != '\r') return false;
  return std::all_of(b.begin(), b.end() - 1, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ','; });
}

// One recording run; true when every record sent was kept.
bool record_mode(const std::string& folder, const char* mode, bool time, bool chn1, bool chn2) {
  const std::string data = folder + "/" + mode;
  std::filesystem::create_directories(data);
  platform::store::set("Ostrel", "Directories", "Data Directory", data);
  platform::store::set("Ostrel", "Logrec", "TIME", time ? "1" : "0");
  platform::store::set("Ostrel", "Logrec", "CHN1", chn1 ? "1" : "0");
  platform::store::set("Ostrel", "Logrec", "CHN2", chn2 ? "1" : "0");
  platform::store::set("Ostrel", "Logrec", "Message", "");
  sim::Instrument line;
  sim::Unit& unit = line.add_unit('A');
  unit.set_stream_rate(sim::line_limit_rate);
  ::setenv("ZELM_COM1", line.start().c_str(), 1);
  line.set_baud(kBaud);
  double cpu = 0;
  std::string raw_path;
  {
    tools::logrec::frm_logrec w;
    w.show_modeless();
    w.tmr_display->stop();
    double cpu_start = 0;
    QTimer::singleShot(0, &w, [&] { cpu_start = thread_cpu_seconds(); });
    QTimer::singleShot(kRecordMs, &w, [&] {
      cpu = thread_cpu_seconds() - cpu_start;
      w.btn_exit->click();
    });
    w.record();
    raw_path = w.raw_file_path;
  }
  line.stop();
  std::string sent;
  for (const sim::TraceEntry& e : line.trace())
    if (!e.received && is_record(e.bytes)) sent += e.bytes;
  std::string kept;
  if (std::FILE* f = std::fopen(raw_path.c_str(), "rb")) {
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) kept.append(buf, n);
    std::fclose(f);
  }
  if (kept != sent) {
    size_t at = static_cast<size_t>(std::mismatch(kept.begin(), kept.begin() + static_cast<long>(std::min(kept.size(), sent.size())), sent.begin()).first - kept.begin());
    std::printf("  differ at %zu of %zu/%zu: kept \"%s\" sent \"%s\"\n", at, kept.size(), sent.size(),
                kept.substr(at > 40 ? at - 40 : 0, 80).c_str(), sent.substr(at > 40 ? at - 40 : 0, 80).c_str());
  }
  const sim::StreamCounts counts = unit.stream_counts();
  const long kept_records = kept == sent ? static_cast<long>(std::count(kept.begin(), kept.end(), '\r')) : 0;
  const double ratio = counts.sent + counts.dropped > 0
                           ? static_cast<double>(kept_records) / static_cast<double>(counts.sent + counts.dropped)
                           : 0;
  const double cpu_us = counts.sent > 0 ? cpu * 1e6 / static_cast<double>(counts.sent) : 0.0;
  std::printf("%s: records sent %ld (not put on the line: %ld), kept byte for byte %ld, ratio %.4f, "
              "CPU %.2f us per record (at most %.0f)\n",
              mode, counts.sent, counts.dropped, kept_records, ratio, cpu_us, kMostCpuUsPerRecord);
  return counts.sent > 0 && ratio == 1.0 && cpu_us <= kMostCpuUsPerRecord;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const std::string folder = std::filesystem::temp_directory_path() / ("logrecbench" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  library::set_message_box_responder([](const library::MessageBoxRequest& r) {
    std::printf("  (box) %s\n", r.prompt.c_str());
    return 0;
  });
  zlink::set_port_number(1);
  zlink::set_baud(std::to_string(kBaud));
  zlink::set_parity_bits("n,8");
  zlink::set_unit_id("A");
  bool ok = record_mode(folder, "XC1", false, true, false);
  ok = record_mode(folder, "YC0", true, true, true) && ok;
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
