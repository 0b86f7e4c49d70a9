// zelmsim: simulated Model Zelm units on a pseudo-terminal. The first output
// line is the device path; the program serves until its input closes or it
// gets SIGINT or SIGTERM.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "sim/instrument.h"
#include "sim/options.h"

namespace {

volatile sig_atomic_t signalled = 0;

void on_signal(int) { signalled = 1; }

// Waits until stdin reaches its end, a signal arrives or the line is lost.
void serve_until_done(const sim::Instrument& line) {
  bool watch_stdin = true;
  while (!signalled && line.serving()) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n = ::poll(&p, watch_stdin ? 1 : 0, 200);
    if (n < 0 && errno != EINTR) return;
    if (n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
      char buf[256];
      ssize_t got = (p.revents & POLLNVAL) ? 0 : ::read(STDIN_FILENO, buf, sizeof buf);
      if (got <= 0) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  sim::Options options;
  std::string error;
  if (!sim::parse_options(args, options, error)) {
    std::fprintf(stderr, "zelmsim: %s\n\n%s", error.c_str(), sim::usage_text);
    return 2;
  }
  if (options.help) {
    std::fputs(sim::usage_text, stdout);
    return 0;
  }
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  try {
    sim::Instrument line;
    if (!sim::apply_options(options, line, error)) {
      std::fprintf(stderr, "zelmsim: %s\n", error.c_str());
      return 2;
    }
    std::string path = line.start();
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    serve_until_done(line);
    line.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zelmsim: %s\n", e.what());
    return 1;
  }
  return 0;
}
