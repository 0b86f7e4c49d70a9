#pragma once
// A real X desktop for the whole-program tests of the front ends: Xvfb on a
// free display with the openbox window manager; the real pointer and
// keyboard driven by xdotool (XTEST), so that a program gets its input as
// from a user; windows found by name with xdotool and measured with
// xwininfo. Whatever happens, the destructor stops the window manager and
// the server; a test stops the programs it started on the desktop first.

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>

namespace zelm_test {

class XDesktop {
 public:
  XDesktop() = default;
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;
  ~XDesktop();

  // Starts the server and the window manager. Empty when the desktop is up;
  // otherwise why not (a tool missing, no server started), for a skip.
  std::string start();

  // `base` with this desktop's display and the X platform for Qt.
  QProcessEnvironment environment(QProcessEnvironment base) const;

  // The id of the first visible window whose name matches the regular
  // expression `name`, as soon as there is one; 0 when none came within
  // `ms` or `give_up` held meanwhile (the program ended, say).
  unsigned long wait_for_window(const QString& name, int ms, const std::function<bool()>& give_up = nullptr);
  // Whether a visible window's name matches `name` now.
  bool has_window(const QString& name);
  // The window's client area on the screen (its frame left out).
  QRect client_area(unsigned long window);

  // The pointer moves to `at` on the screen and clicks the left button.
  void click(QPoint at);
  // The keys (xdotool's names, "shift+F1") typed to the focused window.
  void key(const QString& keys);
  // The window is raised and given the input focus, as a click on it does.
  void activate(unsigned long window);

 private:
  // Runs a tool on the display; its standard output, or empty on failure.
  QString run(const QString& tool, const QStringList& args, bool* ok = nullptr);

  QProcess server_;
  QProcess window_manager_;
  QString display_;
};

// Polls `done` every 50 ms until it holds or `ms` have passed.
bool wait_until(const std::function<bool()>& done, int ms);

}  // namespace zelm_test
