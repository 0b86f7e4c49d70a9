#pragma once
// The built zelmsim as a program on a pseudo-terminal, for the
// whole-program tests: started with a trace file, its device read from its
// first line, ended (its input closed, else killed) when it goes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace zelm_test {

class SimProgram {
 public:
  // Starts `program` with `args` and its trace in the file `trace`.
  SimProgram(const QString& program, const std::string& trace, const QStringList& args = {});
  ~SimProgram();
  SimProgram(const SimProgram&) = delete;
  SimProgram& operator=(const SimProgram&) = delete;

  // The pseudo-terminal it serves; empty when it did not start.
  const QString& device() const { return device_; }
  // The lines the host sent so far.
  std::vector<std::string> received() const;
  // How often the host sent `line`.
  long count(const std::string& line) const;
  // Whether the host sent a line of each group in turn, each after one of
  // the group before.
  bool sent_in_turn(const std::vector<std::vector<std::string>>& groups) const;

 private:
  QProcess process_;
  std::string trace_;
  QString device_;
};

// The lines the host sent, as a trace file's text shows them ("<" entries).
std::vector<std::string> trace_received(const std::string& trace);

}  // namespace zelm_test
