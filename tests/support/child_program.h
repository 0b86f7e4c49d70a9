#pragma once
// Starts a built program of the suite from a test. A sanitized program
// checks for leaks at its end; the system's font and message-bus libraries
// keep allocations of their own to the end, so their leaks are suppressed
// (leaks.supp beside this file) while leak detection stays on for our code,
// whatever the test's own sanitizer options are. Every whole-program test
// starts its children here.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace zelm_test {

// `env` with the sanitizer options for a child: leak detection on, the
// suppression file, and no list of the suppressions used (which would
// stand in the child's standard error).
QProcessEnvironment with_child_sanitizer_options(QProcessEnvironment env);

// Starts `program` with `args` in `process`, its environment `env` (the
// test's own by default) with the sanitizer options above.
void start_child(QProcess& process, const QString& program, const QStringList& args,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// `process`, once started, is killed when the test program ends, however
// it ends (a test program stopped at its time limit runs no destructors).
void end_with_test(QProcess& process);

// Kills a process still running when it goes out of scope (a test that
// stopped half-way).
struct KilledAtEnd {
  QProcess& process;
  ~KilledAtEnd();
};

}  // namespace zelm_test
