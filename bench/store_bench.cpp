// The settings store with a large file: 8,000 keys in 40 sections beside a
// program's own settings. It prints the time of 10,000 gets and of 1,000
// sets on such a store, then starts the program ostrel (offscreen) against
// the simulated instrument, once with only its own settings and once with
// the 8,000 keys added, and prints the time from its start to its first poll
// ("AEC0" on the line), the best of three starts each. The program fails
// when the large store delays the first poll by more than 1 s.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/settings_store.h"
#include "sim/instrument.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace store = platform::store;

constexpr int kSections = 40;
constexpr int kKeysPerSection = 200;
constexpr int kGets = 10000;
constexpr int kSets = 1000;
constexpr int kStarts = 3;
constexpr double kFirstPollLimit = 60;  // seconds before a start counts as failed

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string own_settings(const std::string& root) {
  return "[Communications]\nPort Number=1\nBaud=38400\nParity-Bits=n,8\nID=A\n"
         "[Directories]\nData Directory=" + root + "/data\nConfiguration Directory=" + root + "/data\n"
         "[Settings]\nSave Rate=0\nEvent Save=False\nLogic I/O Save=False\n";
}

std::string key_name(int n) { return "Extra key " + std::to_string(n); }

std::string extra_keys() {
  std::string text;
  for (int s = 0; s < kSections; ++s) {
    text += "[Extra " + std::to_string(s) + "]\n";
    for (int k = 0; k < kKeysPerSection; ++k)
      text += key_name(s * kKeysPerSection + k) + "=value " + std::to_string(k) + "\n";
  }
  return text;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

// Seconds for `count` calls of `call(i)`.
template <typename Call>
double timed(int count, Call call) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) call(i);
  return seconds_since(start);
}

// Gets and sets on the store in this process; false when a value read is wrong.
bool time_calls(const std::string& root) {
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  write_text(store::file_of("ostrel"), own_settings(root) + extra_keys());
  const int keys = kSections * kKeysPerSection;
  bool right = true;
  const double gets = timed(kGets, [&](int i) {
    const int n = (i * 7919) % keys;
    right &= store::get("ostrel", "Extra " + std::to_string(n / kKeysPerSection), key_name(n), "") ==
             "value " + std::to_string(n % kKeysPerSection);
  });
  const double sets = timed(kSets, [&](int i) {
    const int n = (i * 7919) % keys;
    right &= store::set("ostrel", "Extra " + std::to_string(n / kKeysPerSection), key_name(n), "set " + std::to_string(i));
  });
  right &= store::get("ostrel", "Extra 0", key_name(0), "") == "set 0";
  std::printf("%d gets on a store of %d keys: %.3f s (%.1f us each)\n", kGets, keys, gets, gets * 1e6 / kGets);
  std::printf("%d sets on a store of %d keys: %.3f s (%.1f us each)\n", kSets, keys, sets, sets * 1e6 / kSets);
  if (!right) std::printf("a value read back was wrong\n");
  return right;
}

pid_t start_ostrel(const std::string& port, const std::string& root) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("ZELM_COM1", port.c_str(), 1);
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QEL_NO_NEW_VERSION_CHECK", "1", 1);
  execl(OSTREL_PROGRAM, OSTREL_PROGRAM, "-nologo", static_cast<char*>(nullptr));
  _exit(127);
}

// Seconds from the program's start to its first "AEC0"; nothing when it
// does not poll within the limit.
std::optional<double> first_poll(const std::string& root, const std::string& settings) {
  write_text(root + "/config/qel/ostrel.ini", settings);
  sim::Instrument line;
  line.add_unit('A');
  const std::string port = line.start();
  line.set_baud(38400);
  const Clock::time_point start = Clock::now();
  const pid_t child = start_ostrel(port, root);
  std::optional<double> found;
  while (!found && seconds_since(start) < kFirstPollLimit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const sim::TraceEntry& e : line.trace())
      if (e.received && e.bytes == "AEC0") {
        found = seconds_since(start);
        break;
      }
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  line.stop();
  return found;
}

// The best of a few starts.
std::optional<double> best_first_poll(const std::string& root, const std::string& settings) {
  std::optional<double> best;
  for (int i = 0; i < kStarts; ++i)
    if (std::optional<double> t = first_poll(root, settings); t && (!best || *t < *best)) best = t;
  return best;
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
  char folder[] = "/tmp/store_bench.XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string root = folder;
  std::filesystem::create_directories(root + "/config/qel");
  std::filesystem::create_directories(root + "/data");

  bool ok = time_calls(root);
  const std::optional<double> plain = best_first_poll(root, own_settings(root));
  const std::optional<double> large = best_first_poll(root, own_settings(root) + extra_keys());
  std::filesystem::remove_all(root);

  auto shown = [](const std::optional<double>& t) { return t ? std::to_string(*t) + " s" : std::string("none"); };
  std::printf("ostrel's first poll, own settings only:        %s\n", shown(plain).c_str());
  std::printf("ostrel's first poll, with %d keys added:     %s\n", kSections * kKeysPerSection, shown(large).c_str());
  const bool met = plain && large && *large - *plain <= 1.0;
  std::printf("delay of the first poll by the large store: %s (at most 1 s) %s\n",
              plain && large ? shown(*large - *plain).c_str() : "unknown", met ? "ok" : "MISSED");
  return ok && met ? 0 : 1;
}
