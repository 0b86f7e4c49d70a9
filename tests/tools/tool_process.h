#pragma once
// A built tool run as a whole program against zelmsim on a pseudo-terminal:
// the simulator's trace and byte log, the tool's exit status and output.

#include <QProcessEnvironment>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/sim_program.h"  // trace_received

namespace zelm_test {

struct ToolResult {
  int status = -1;  // -1: did not end in time, or crashed
  bool timed_out = false;  // still running when its time was up
  std::string standard_error;
};

class SimulatorProcess {
 public:
  // Starts zelmsim with `args`, its trace and byte log in `folder`.
  SimulatorProcess(const std::string& folder, const std::vector<std::string>& args = {});
  ~SimulatorProcess();
  const std::string& device() const { return device_; }
  // Ends the simulator (its input closes) and returns its trace file.
  std::string finish();
  std::string trace() const;
  std::string received_bytes() const;

 private:
  struct Impl;
  Impl* impl_;
  std::string device_, trace_path_, bytes_path_;
};

// Runs the program with its settings, home and temporary folder under
// `folder` and COM1 on `device`, in the current folder `cwd`.
ToolResult run_tool(const std::string& exe, const std::vector<std::string>& args, const std::string& folder,
                    const std::string& device, const std::string& cwd, int timeout_ms = 20000);

// As run_tool for a program that runs until it is stopped: it is stopped
// (status -1) once `enough` holds, checked every 50 ms, or after `limit_ms`
// (timed_out), so that a slow machine only takes longer.
ToolResult run_tool_until(const std::string& exe, const std::vector<std::string>& args, const std::string& folder,
                          const std::string& device, const std::string& cwd, const std::function<bool()>& enough,
                          int limit_ms = 30000);

// The lines of a text; a CR before each LF is dropped.
std::vector<std::string> text_lines(const std::string& text);

}  // namespace zelm_test
