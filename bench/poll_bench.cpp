// The main front end's acquisition loop against the simulated instrument
// paced at 38400 baud: the program ostrel runs as a child (offscreen, saving
// every cycle) on the simulator's pseudo-terminal, and this program watches
// the line's trace and the child's /proc figures. It prints, and fails when
// one misses its mark:
//   - poll cycles per second ("AEC0" in the trace) against the line's bound
//     (3840 - e) / c, c the characters of one EC0 exchange and e those of the
//     250-ms extras per second, both counted in the trace: at least 0.95;
//   - the child's processor time over wall time while it polls: at most 0.03;
//   - its resident memory at 60 s and at the end (300 s): under 80 MB, the
//     second at most 1 MB above the first;
//   - with the simulator silent and the failure box up, processor time over
//     wall time for 20 s: at most 0.01. The box stays up only on a display
//     (offscreen, a box nobody can answer gives up and ostrel ends): with
//     DISPLAY set ostrel runs there, else this figure is not measured.
// `--long=N` ends the run at N seconds in place of 300 (a quicker look; N of
// at least 70).

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/instrument.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kLineChars = 38400 / 10.0;  // characters a second, 10 bit times each
constexpr double kSettle = 10;               // seconds after the start before figures count
constexpr double kFirstMemory = 60;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void sleep_until(Clock::time_point start, double seconds) {
  std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds)));
}

// Processor seconds (user and system) of a process.
double cpu_seconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Resident memory in MB.
double resident_mb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

struct LineFigures {
  double cycles_per_s = 0;
  double ec0_chars = 0;     // c
  double extra_chars = 0;   // e, a second
  double bound = 0;
};

// The trace between two times: EC0 exchanges and every other exchange.
LineFigures count_line(const std::vector<sim::TraceEntry>& trace, double from, double to) {
  long cycles = 0;
  double ec0 = 0, other = 0;
  bool last_was_ec0 = false;
  for (const sim::TraceEntry& e : trace) {
    if (e.seconds < from || e.seconds >= to) continue;
    if (e.received) {
      last_was_ec0 = e.bytes == "AEC0";
      (last_was_ec0 ? ec0 : other) += static_cast<double>(e.bytes.size() + 1);  // and its line feed
      if (last_was_ec0) ++cycles;
    } else {
      (last_was_ec0 ? ec0 : other) += static_cast<double>(e.bytes.size());
    }
  }
  LineFigures f;
  const double span = to - from;
  f.cycles_per_s = static_cast<double>(cycles) / span;
  f.ec0_chars = cycles ? ec0 / static_cast<double>(cycles) : 1;
  f.extra_chars = other / span;
  f.bound = (kLineChars - f.extra_chars) / f.ec0_chars;
  return f;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

bool on_display() {
  const char* display = ::getenv("DISPLAY");
  return display && *display;
}

pid_t start_child(const std::string& port, const std::string& root, int seconds) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("ZELM_COM1", port.c_str(), 1);
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  if (!on_display()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QEL_NO_NEW_VERSION_CHECK", "1", 1);
  const std::string switch_text = "--seconds=" + std::to_string(seconds);
  execl(OSTREL_PROGRAM, OSTREL_PROGRAM, "-nologo", switch_text.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

bool report(const char* what, double value, const char* mark, bool met) {
  std::printf("%-52s %10.3f   %s %s\n", what, value, mark, met ? "ok" : "MISSED");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  double end_seconds = 300;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--long=", 0) == 0) end_seconds = std::max(70.0, std::stod(arg.substr(7)));
  }

  char folder[] = "/tmp/poll_bench.XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string root = folder;
  std::filesystem::create_directories(root + "/config/qel");
  std::filesystem::create_directories(root + "/data");
  write_text(root + "/config/qel/ostrel.ini",
             "[Communications]\nPort Number=1\nBaud=38400\nParity-Bits=n,8\nID=A\n"
             "[Directories]\nData Directory=" + root + "/data\nConfiguration Directory=" + root + "/data\n"
             "[Settings]\nSave Rate=0\nEvent Save=False\nLogic I/O Save=False\n");

  sim::Instrument line;
  line.add_unit('A');
  const std::string port = line.start();
  line.set_baud(38400);
  const Clock::time_point start = Clock::now();
  const pid_t child = start_child(port, root, static_cast<int>(end_seconds) + 120);

  sleep_until(start, kSettle);
  const double cpu_begin = cpu_seconds(child);
  const double wall_begin = seconds_since(start);
  sleep_until(start, kFirstMemory);
  const double cpu_ratio = (cpu_seconds(child) - cpu_begin) / (seconds_since(start) - wall_begin);
  const double memory_first = resident_mb(child);
  const LineFigures figures = count_line(line.trace(), kSettle, kFirstMemory);
  sleep_until(start, end_seconds);
  const double memory_end = resident_mb(child);

  int status = 0;
  const bool polled_through = waitpid(child, &status, WNOHANG) == 0;
  // Silence: the cycle's retries run out and the failure box stays up.
  line.add_fault(sim::Fault(sim::FaultKind::silent));
  sleep_until(start, end_seconds + 5);
  const double idle_cpu_begin = cpu_seconds(child);
  const double idle_wall_begin = seconds_since(start);
  sleep_until(start, end_seconds + 25);
  const double idle_ratio = (cpu_seconds(child) - idle_cpu_begin) / (seconds_since(start) - idle_wall_begin);

  const bool still_running = waitpid(child, &status, WNOHANG) == 0;
  kill(child, SIGTERM);
  waitpid(child, &status, 0);
  line.stop();
  std::filesystem::remove_all(root);

  std::printf("EC0 exchange: %.1f characters; extras: %.1f characters a second; bound %.1f cycles a second\n",
              figures.ec0_chars, figures.extra_chars, figures.bound);
  std::printf("cycles: %.1f a second\n", figures.cycles_per_s);
  bool ok = polled_through && (still_running || !on_display());
  if (!polled_through) std::printf("ostrel ended while polling\n");
  if (polled_through && !still_running && on_display()) std::printf("ostrel ended before the silent phase\n");
  ok &= report("cycles a second / bound", figures.cycles_per_s / figures.bound, ">= 0.95", figures.cycles_per_s / figures.bound >= 0.95);
  ok &= report("processor / wall while polling", cpu_ratio, "<= 0.03", cpu_ratio <= 0.03);
  ok &= report("resident MB at 60 s", memory_first, "< 80", memory_first < 80);
  char label[64];
  std::snprintf(label, sizeof label, "resident MB at %.0f s", end_seconds);
  ok &= report(label, memory_end, "< 80, <= first + 1",
               memory_end < 80 && memory_end <= memory_first + 1);
  if (on_display())
    ok &= report("processor / wall, silent with the failure box up", idle_ratio, "<= 0.01", idle_ratio <= 0.01);
  else
    std::printf("processor / wall, silent with the failure box up: not measured (no DISPLAY)\n");
  return ok ? 0 : 1;
}
