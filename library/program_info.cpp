/*
 * Supplies the suite's version, the executable's name and the arguments as one string.
 * command_line prefers the list set for tests and otherwise asks the Qt application, giving an
 * empty text when neither exists.
 */
#include "library/program_info.h"

#include <QCoreApplication>
#include <optional>

#include "library/number_text.h"
#include "platform/process.h"

namespace library {

namespace {
constexpr VersionRecord kSuiteVersion{4, 200, 0, "Copyright (C) 2026 the Zelm Series developers"};
// An optional, so that an empty test list (no arguments) differs from no replacement.
std::optional<std::vector<std::string>> test_args;
}  // namespace

const VersionRecord& suite_version() { return kSuiteVersion; }

std::string version_text() {
  const VersionRecord& v = suite_version();
  return int_text(v.major) + "." + int_text(v.minor) + "." + int_text(v.revision);
}

std::string command_line() {
  std::vector<std::string> args;
  if (test_args) {
    args = *test_args;
  } else if (QCoreApplication::instance()) {
    const QStringList all = QCoreApplication::arguments();
    // Starts at 1 to leave out the program itself; characters outside Latin-1 do not survive the
    // conversion.
    for (qsizetype i = 1; i < all.size(); ++i) args.push_back(all[i].toLatin1().toStdString());
  }
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + args[i];
  return out;
}

std::string executable_name() { return platform::program_file_name(); }

void set_command_line_for_test(const std::vector<std::string>* args) {
  if (args) {
    test_args = *args;
  } else {
    test_args.reset();
  }
}

}  // namespace library
