/*
 * Runs the simulator as a child process and learns what the host sent by reading its trace file.
 * The constructor waits for the first output line, which names the device. The queries read the
 * file afresh on each call, so a later call can see more lines.
 */
#include "tests/support/sim_program.h"

#include <algorithm>
#include <sstream>

#include "tests/support/child_program.h"
#include "tests/support/temp_env.h"

namespace zelm_test {

SimProgram::SimProgram(const QString& program, const std::string& trace, const QStringList& args) : trace_(trace) {
  // Must come before the start, as it sets up what the child does when it is launched.
  end_with_test(process_);
  start_child(process_, program, QStringList{"--trace", QString::fromStdString(trace)} + args);
  if (!process_.waitForStarted(30000)) return;
  // Output may arrive in pieces, so this waits for a whole line; it gives up after 30 seconds of
  // silence or when the program ends.
  while (!process_.canReadLine() && process_.waitForReadyRead(30000)) {
  }
  device_ = QString::fromLatin1(process_.readLine()).trimmed();
}

SimProgram::~SimProgram() {
  if (process_.state() == QProcess::NotRunning) return;
  // The end of its input asks the program to finish; it is killed only if it has not done so
  // within five seconds.
  process_.closeWriteChannel();
  if (process_.waitForFinished(5000)) return;
  process_.kill();
  process_.waitForFinished(5000);
}

std::vector<std::string> SimProgram::received() const { return trace_received(read_file(trace_)); }

long SimProgram::count(const std::string& line) const {
  const std::vector<std::string> lines = received();
  return std::count(lines.begin(), lines.end(), line);
}

bool SimProgram::sent_in_turn(const std::vector<std::vector<std::string>>& groups) const {
  const std::vector<std::string> lines = received();
  auto at = lines.begin();
  for (const std::vector<std::string>& g : groups) {
    at = std::find_first_of(at, lines.end(), g.begin(), g.end());
    if (at == lines.end()) return false;
    // Steps past the match, so that one line cannot serve two groups: for the lines A, B, A the
    // groups {A}, {A} succeed, but {B}, {B} fail.
    ++at;
  }
  return true;
}

std::vector<std::string> trace_received(const std::string& trace) {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    size_t mark = line.find(" < ");
    // The mark is three characters long, so "x < AB" gives "AB".
    if (mark != std::string::npos) lines.push_back(line.substr(mark + 3));
  }
  return lines;
}

}  // namespace zelm_test
