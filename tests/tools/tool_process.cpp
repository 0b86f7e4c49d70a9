/*
 * Runs the simulator and the built tools as child processes for the tests. The simulator is
 * started first and names its device on its first output line; a test hands that device to a tool,
 * which sees it as COM1. Each tool gets its home, settings and temporary files under a folder
 * chosen by the test, and runs until it ends, reaches its time limit or has done enough. The
 * simulator's trace and raw bytes go to files, which are read back on request.
 */
#include "tests/tools/tool_process.h"

#include <QElapsedTimer>
#include <QProcess>
#include <sstream>

#include "tests/support/child_program.h"
#include "tests/support/temp_env.h"

namespace zelm_test {

struct SimulatorProcess::Impl {
  QProcess process;
};

SimulatorProcess::SimulatorProcess(const std::string& folder, const std::vector<std::string>& args)
    : impl_(new Impl), trace_path_(folder + "/sim.trace"), bytes_path_(folder + "/sim.bytes") {
  QStringList list{"--trace", QString::fromStdString(trace_path_), "--bytes", QString::fromStdString(bytes_path_)};
  for (const std::string& a : args) list << QString::fromStdString(a);
  start_child(impl_->process, ZELMSIM_EXE, list);
  // On a failed start device_ stays empty, and finish() finds no running process to end.
  if (!impl_->process.waitForStarted(5000)) return;
  // Waits for a whole line, allowing 5 seconds for each further piece of output. The loop also
  // ends when the simulator exits or stays silent that long.
  while (!impl_->process.canReadLine() && impl_->process.waitForReadyRead(5000)) {
  }
  device_ = impl_->process.readLine().trimmed().toStdString();
}

SimulatorProcess::~SimulatorProcess() {
  finish();
  delete impl_;
}

// Closing the simulator's input asks it to end, and it is killed only if it is still running 5
// seconds later. The trace is read after that, so nothing more is being added to it. A second
// call, such as the destructor's, skips straight to reading.
std::string SimulatorProcess::finish() {
  if (impl_->process.state() != QProcess::NotRunning) {
    impl_->process.closeWriteChannel();
    if (!impl_->process.waitForFinished(5000)) {
      impl_->process.kill();
      impl_->process.waitForFinished(5000);
    }
  }
  return trace();
}

std::string SimulatorProcess::trace() const { return read_file(trace_path_); }
std::string SimulatorProcess::received_bytes() const { return read_file(bytes_path_); }

namespace {

// Starts the program with its settings, home and temporary folder under
// `folder` and COM1 on `device`.
bool start_tool(QProcess& tool, const std::string& exe, const std::vector<std::string>& args, const std::string& folder,
                const std::string& device, const std::string& cwd) {
  // Starts from the test's own environment, so paths and library settings carry over, and replaces
  // only the entries below. The "offscreen" platform lets the tool open windows without a display.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", QString::fromStdString(folder + "/home"));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(folder + "/config"));
  env.insert("TMPDIR", QString::fromStdString(folder + "/tmp"));
  env.insert("ZELM_COM1", QString::fromStdString(device));
  tool.setWorkingDirectory(QString::fromStdString(cwd));
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  start_child(tool, QString::fromStdString(exe), list, env);
  return tool.waitForStarted(5000);
}

void stop(QProcess& tool) {
  tool.kill();
  tool.waitForFinished(5000);
}

ToolResult ended(QProcess& tool) {
  ToolResult result;
  // The exit code means something only after a normal exit, so a crash is reported as -1.
  result.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  result.standard_error = tool.readAllStandardError().toStdString();
  return result;
}

}  // namespace

ToolResult run_tool(const std::string& exe, const std::vector<std::string>& args, const std::string& folder,
                    const std::string& device, const std::string& cwd, int timeout_ms) {
  QProcess tool;
  ToolResult result;
  if (!start_tool(tool, exe, args, folder, device, cwd)) return result;
  if (!tool.waitForFinished(timeout_ms)) {
    // A run stopped at the limit has no exit code of its own, so status keeps its default and
    // timed_out tells the two apart.
    result.timed_out = true;
    stop(tool);
    return result;
  }
  return ended(tool);
}

ToolResult run_tool_until(const std::string& exe, const std::vector<std::string>& args, const std::string& folder,
                          const std::string& device, const std::string& cwd, const std::function<bool()>& enough,
                          int limit_ms) {
  QProcess tool;
  ToolResult result;
  if (!start_tool(tool, exe, args, folder, device, cwd)) return result;
  QElapsedTimer clock;
  clock.start();
  // Each pass waits up to 50 ms for the tool to end by itself, then asks enough(). With a limit of
  // 1000 ms, the first check past 1000 stops the tool, but if enough() is true on that very check
  // the run does not count as timed out.
  while (!tool.waitForFinished(50)) {
    const bool done = enough();
    if (done || clock.elapsed() > limit_ms) {
      stop(tool);
      result.timed_out = !done;
      result.standard_error = tool.readAllStandardError().toStdString();
      return result;
    }
  }
  return ended(tool);
}

// Takes both line endings: "a\r\n\r\nb\n" gives "a", "" and "b". Empty lines are kept, a final
// newline adds no extra line, and empty text gives no lines.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zelm_test
