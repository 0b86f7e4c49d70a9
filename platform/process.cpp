/*
 * Runs a child program to its end while events go on being served, and finds the folder and file
 * name of the running executable. A hook can stand in for the runner and an override for the
 * folder; both are static and last as long as the process.
 */
#include "platform/process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <utility>

#include "platform/clock.h"

namespace platform {

namespace {
ProcessHook& hook() {
  static ProcessHook h;
  return h;
}
}  // namespace

ProcessResult run_and_wait(const std::string& program, const std::vector<std::string>& args) {
  if (auto& h = hook()) return h(program, args);
  ProcessResult result;
  QProcess proc;
  QStringList list;
  for (const auto& a : args) list << QString::fromLatin1(a);
  proc.setProcessChannelMode(QProcess::ForwardedChannels);
  proc.start(QString::fromLatin1(program), list);
  if (!proc.waitForStarted(10000)) {
    result.error = proc.errorString().toLatin1().toStdString();
    return result;
  }
  result.started = true;
  // Each wait lasts at most 20 ms, so do_events gets a turn that often. A false return can also
  // mean the child has already ended, which the state check catches.
  while (!proc.waitForFinished(20)) {
    if (proc.state() == QProcess::NotRunning) break;
    do_events();
  }
  // A crashed child has no meaningful exit code and is reported as -1.
  result.exit_code = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
  return result;
}

void set_process_hook(ProcessHook h) { hook() = std::move(h); }

static std::string& program_folder_override() {
  static std::string folder;
  return folder;
}

void set_program_folder_for_test(const std::string& folder) { program_folder_override() = folder; }

std::string program_folder() {
  if (!program_folder_override().empty()) return program_folder_override();
  if (QCoreApplication::instance())
    return QCoreApplication::applicationDirPath().toLatin1().toStdString();
  // Dropping the last component turns "/opt/x/prog" into "/opt/x".
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2).toStdString();
}

std::string program_file_name() {
  if (QCoreApplication::instance())
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLatin1().toStdString();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', -1).toLatin1().toStdString();
}

}  // namespace platform
