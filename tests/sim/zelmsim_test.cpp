// The zelmsim program, started from the build's bin folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/sim/host_line.h"

// Runs zelmsim as a child process and checks it from outside: its options, its pseudo-terminal,
// its trace file and its exit status. Program spawns the child with the test's own environment and
// keeps the parent's ends of two pipes. A test that talks to a unit first reads the terminal's
// path from the child's output and opens a HostLine on it. The child is then ended by closing its
// input or by a signal, and its exit status is collected.
extern char** environ;

namespace {

using sim_test::HostLine;

// zelmsim with its standard input and output on pipes.
class Program {
 public:
  explicit Program(std::vector<std::string> args) {
    // The program is looked for beside the running test binary, so the working directory does not
    // matter.
    std::string exe = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zelmsim").string();
    args.insert(args.begin(), exe);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // A child that kept its own copy of in[1] would never see its input end when the parent closes
    // it.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until posix_spawn
    // returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Program() {
    close_input();
    if (stdout_ >= 0) ::close(stdout_);
    // A single check without waiting: a child that has already ended is reaped by it, and one
    // still running is killed and then reaped.
    if (pid_ > 0 && exit_code(0) == -1) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  std::string first_line(int ms = 5000) {
    std::string line;
    // Reading one byte at a time leaves whatever follows the line in the pipe. The time limit
    // starts afresh for each byte; if nothing comes, the result is empty.
    while (line.empty() || line.back() != '\n') {
      pollfd p{stdout_, POLLIN, 0};
      if (::poll(&p, 1, ms) <= 0) break;
      char c;
      if (::read(stdout_, &c, 1) != 1) break;
      line += c;
    }
    if (!line.empty()) line.pop_back();
    return line;
  }
  void close_input() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }
  void signal(int sig) { ::kill(pid_, sig); }
  // The exit status within `ms` milliseconds, -1 while it still runs.
  int exit_code(int ms) {
    // The child is checked before the time is, so 0 still gives one check, and 25 gives checks at
    // about 0, 10, 20 and 30 ms.
    for (int waited = 0;; waited += 10) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // Once reaped, the number may pass to another process; -1 keeps the destructor from
        // killing that one.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (waited >= ms) return -1;
      ::usleep(10000);
    }
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
};

TEST(Zelmsim, PrintsThePathServesAndEndsWhenItsInputCloses) {
  Program sim({"--unit", "A", "--unit", "Q:plus:SOPT,NONE,CALC", "--identity", "A=Model Z30A v6.2"});
  std::string path = sim.first_line();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  {
    HostLine host(path);
    EXPECT_EQ(host.ask("AVR\n"), "Model Z30A v6.2");
    EXPECT_EQ(host.ask("QVR\n"), "Model Z32+ v1.05");
    EXPECT_EQ(host.ask("QTY1\n"), "SOPT");
  }
  sim.close_input();
  EXPECT_EQ(sim.exit_code(3000), 0);
}

TEST(Zelmsim, TraceFileHoldsEveryLineWithItsTime) {
  const std::string file = "/tmp/zelmsim-trace-" + std::to_string(::getpid()) + ".txt";
  {
    Program sim({"--trace", file});
    HostLine host(sim.first_line());
    EXPECT_EQ(host.ask("AVR\n"), "Model Z32A v7.5");
    EXPECT_EQ(host.ask("AHL1\t5\n"), "!V");
    sim.close_input();
    EXPECT_EQ(sim.exit_code(3000), 0);
  }
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::remove(file.c_str());
  // Each row keeps the blank after its time. Tab and CR are written as two-character escapes, and
  // a received command is shown without its line end.
  const std::vector<std::string> expected = {" < AVR", " > Model Z32A v7.5\\r", " < AHL1\\t5", " > !V\\r"};
  ASSERT_EQ(lines.size(), expected.size());
  double last = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t blank = lines[i].find(' ');
    ASSERT_NE(blank, std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].substr(blank), expected[i]);
    const double t = std::stod(lines[i].substr(0, blank));  // seconds since the start
    EXPECT_GE(t, last) << lines[i];
    last = t;
  }
}

TEST(Zelmsim, EndsOnTerminationSignal) {
  Program sim({"--fault", "silent,key=VR", "--baud", "9600"});
  HostLine host(sim.first_line());
  EXPECT_EQ(host.ask("AVR\n", 100), "");
  EXPECT_EQ(host.ask("ACT\n"), "32");
  sim.signal(SIGTERM);
  // 0 means the program ended itself on the signal; death by an unhandled SIGTERM would give 128 +
  // 15 = 143.
  EXPECT_EQ(sim.exit_code(3000), 0);
}

TEST(Zelmsim, RefusesBadOptions) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--unit", "AB"}, {"--unit", "A:RONK,WEPI"}, {"--unit", "A:RONK,WEPI,XXXX"}, {"--baud", "fast"},
           {"--fault", "sulk"}, {"--identity", "Z=Model"}, {"--unit", "A", "--unit", "A"}, {"--frobnicate"},
           {"--trace", "/nonexistent-folder/t.txt"}}) {
    Program sim(args);
    // The input pipe is still open here, so the exit comes from the refused option and not from
    // the end of input.
    EXPECT_EQ(sim.exit_code(3000), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
  }
}

TEST(Zelmsim, HelpListsTheOptions) {
  Program sim({"--help"});
  EXPECT_EQ(sim.first_line(), "Usage: zelmsim [options]");
  EXPECT_EQ(sim.exit_code(3000), 0);
}

}  // namespace
