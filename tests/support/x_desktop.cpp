#include "tests/support/x_desktop.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "tests/support/child_program.h"

namespace zelm_test {

namespace {

// Generous limits: the suite also runs beside twice as many CPU hogs as
// the machine has processors.
constexpr int kStartMs = 60000;
constexpr int kToolMs = 30000;

void stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (process.waitForFinished(5000)) return;
  process.kill();
  process.waitForFinished(5000);
}

// A number after `label` in xwininfo's report ("Width: 640").
int field(const QString& report, const QString& label) {
  const QRegularExpression re(QRegularExpression::escape(label) + ":\\s*(-?\\d+)");
  return re.match(report).captured(1).toInt();
}

}  // namespace

bool wait_until(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QThread::msleep(50);
  }
  return true;
}

XDesktop::~XDesktop() {
  stop(window_manager_);
  stop(server_);
}

std::string XDesktop::start() {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) return std::string(tool) + " is not installed";
  // The server picks a free display itself and names it on its output once
  // it takes connections.
  end_with_test(server_);
  end_with_test(window_manager_);
  server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
  if (!server_.waitForStarted(kToolMs)) return "Xvfb did not start";
  QString number;
  wait_until(
      [&] {
        server_.waitForReadyRead(100);
        number += QString::fromLatin1(server_.readAllStandardOutput());
        return number.contains('\n') || server_.state() == QProcess::NotRunning;
      },
      kStartMs);
  if (!number.contains('\n'))
    return "no X server could be started: " + server_.readAllStandardError().left(300).toStdString();
  display_ = ":" + number.trimmed();

  window_manager_.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
  window_manager_.start("openbox", {});
  if (!window_manager_.waitForStarted(kToolMs)) return "openbox did not start";
  const bool managed = wait_until(
      [&] {
        return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id") ||
               window_manager_.state() == QProcess::NotRunning;
      },
      kStartMs);
  if (!managed || window_manager_.state() == QProcess::NotRunning) return "openbox did not take the display";
  return {};
}

// The X keyboard library copies counted names with strndup from buffers
// that hold no terminating zero, which AddressSanitizer's strict string
// checks take for an overflow: a program on the desktop runs without them
// (later options win).
QProcessEnvironment XDesktop::environment(QProcessEnvironment base) const {
  base.insert("DISPLAY", display_);
  base.insert("QT_QPA_PLATFORM", "xcb");
  base.remove("WAYLAND_DISPLAY");
  const QString asan = base.value("ASAN_OPTIONS");
  base.insert("ASAN_OPTIONS", asan.isEmpty() ? "strict_string_checks=0" : asan + ":strict_string_checks=0");
  return base;
}

QString XDesktop::run(const QString& tool, const QStringList& args, bool* ok) {
  QProcess process;
  process.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
  process.start(tool, args);
  const bool finished = process.waitForFinished(kToolMs);
  if (!finished) stop(process);
  if (ok) *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

unsigned long XDesktop::wait_for_window(const QString& name, int ms, const std::function<bool()>& give_up) {
  unsigned long id = 0;
  wait_until(
      [&] {
        id = run("xdotool", {"search", "--onlyvisible", "--name", name}).section('\n', 0, 0).toULong();
        return id != 0 || (give_up && give_up());
      },
      ms);
  return id;
}

bool XDesktop::has_window(const QString& name) {
  return !run("xdotool", {"search", "--onlyvisible", "--name", name}).trimmed().isEmpty();
}

QRect XDesktop::client_area(unsigned long window) {
  const QString report = run("xwininfo", {"-id", QString::number(window)});
  return {field(report, "Absolute upper-left X"), field(report, "Absolute upper-left Y"), field(report, "Width"),
          field(report, "Height")};
}

// The server takes XTEST's motion and button events in order, so the click
// is at the new place. (Waiting for the motion would wait for ever when the
// pointer is already there.)
void XDesktop::click(QPoint at) {
  run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

void XDesktop::key(const QString& keys) { run("xdotool", {"key", keys}); }

void XDesktop::activate(unsigned long window) { run("xdotool", {"windowactivate", "--sync", QString::number(window)}); }

}  // namespace zelm_test
