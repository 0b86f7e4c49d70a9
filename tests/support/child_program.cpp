/*
 * Gives a child process its sanitizer options and starts it, and has two ways to end it: a kernel
 * signal for when the test program dies, and a destructor for when a scope is left.
 */
#include "tests/support/child_program.h"

#include <sys/prctl.h>

#include <csignal>

namespace zelm_test {

namespace {

// Appends `options` to the sanitizer option list `name`; later options win.
void append_options(QProcessEnvironment& env, const QString& name, const QString& options) {
  const QString before = env.value(name);
  // With "detect_leaks=0" already set, the value becomes "detect_leaks=0:detect_leaks=1", so the
  // child still checks for leaks.
  env.insert(name, before.isEmpty() ? options : before + ":" + options);
}

}  // namespace

QProcessEnvironment with_child_sanitizer_options(QProcessEnvironment env) {
  append_options(env, "ASAN_OPTIONS", "detect_leaks=1");
  append_options(env, "LSAN_OPTIONS", QString("suppressions=%1:print_suppressions=0").arg(ZELM_LEAK_SUPPRESSIONS));
  return env;
}

void start_child(QProcess& process, const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  process.setProcessEnvironment(with_child_sanitizer_options(env));
  process.start(program, args);
}

void end_with_test(QProcess& process) {
  // The modifier runs in the child just before the program is executed, so it must be set before
  // the process starts.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

KilledAtEnd::~KilledAtEnd() {
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  process.waitForFinished(10000);
}

}  // namespace zelm_test
