#include "tests/tools/tool_process.h"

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
  if (!impl_->process.waitForStarted(5000)) return;
  while (!impl_->process.canReadLine() && impl_->process.waitForReadyRead(5000)) {
  }
  device_ = impl_->process.readLine().trimmed().toStdString();
}

SimulatorProcess::~SimulatorProcess() {
  finish();
  delete impl_;
}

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

ToolResult run_tool(const std::string& exe, const std::vector<std::string>& args, const std::string& folder,
                    const std::string& device, const std::string& cwd, int timeout_ms) {
  QProcess tool;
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
  ToolResult result;
  if (!tool.waitForStarted(5000)) return result;
  if (!tool.waitForFinished(timeout_ms)) {
    result.timed_out = true;
    tool.kill();
    tool.waitForFinished(5000);
    return result;
  }
  result.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  result.standard_error = tool.readAllStandardError().toStdString();
  return result;
}

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> trace_received(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    size_t mark = line.find(" < ");
    if (mark != std::string::npos) lines.push_back(line.substr(mark + 3));
  }
  return lines;
}

}  // namespace zelm_test
