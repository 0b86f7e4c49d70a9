#pragma once
// Pictures of the suite's windows. Each subsystem has a file here that lists
// its windows' usual states; `screenshots` shows each state offscreen and
// writes <subsystem>.<state>.png and a .txt beside it (outer and client size,
// every visible control's place in pixels and twips, the focus, the default
// and cancel buttons, and whether everything fits: see fit_check.h) into
// $ZELM_SCREENSHOTS_DIR (default: build/screenshots). Run on a desktop
// (QT_QPA_PLATFORM=xcb) it also writes <subsystem>.<state>.desktop.png: the
// window with the frame and title bar its window manager gave it.
//
// A state is a function that builds the window in that state and hands it to
// the camera. It runs as a test of its own: a temporary home and settings
// store, the simulated unit "A" on COM1 (connect when the window needs the
// instrument), and every box unscripted by the state fails it.
//
//   const bool registered = zelm_shots::add_states("link", {
//       {"frm_id", [](zelm_shots::Camera& camera) {
//          zlink::frm_id w;
//          camera.take_when_shown(&w, [&] { w.unload(); });
//          w.show_modal();
//        }},
//   });

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/instrument.h"

class QWidget;

namespace zelm_shots {

class Camera {
 public:
  Camera(std::string name, sim::Instrument& line);
  ~Camera();

  // The simulated line with unit "A" (display lines, faults, ...).
  sim::Instrument& line() { return line_; }
  // Connects the link to unit "A".
  void connect();

  // Pictures a window shown without a loop of its own, once pending events ran.
  void take(QWidget* window);
  // For a window that runs its own loop (a modal showing, a polling loop):
  // pictures it once it is visible and settled, then calls `finish`, which
  // must end that loop. Call it before showing the window.
  void take_when_shown(QWidget* window, std::function<void()> finish);
  // The same for a window that the code under test creates: `find` returns
  // it (or nullptr while it is not up).
  void take_when_shown(std::function<QWidget*()> find, std::function<void()> finish);

  int pictures() const { return pictures_; }

 private:
  std::string name_;
  sim::Instrument& line_;
  std::unique_ptr<QTimer> waiting_;
  int pictures_ = 0;
};

using State = std::function<void(Camera&)>;

// Registers a subsystem's window states (from a static initialiser: the
// result is true). A state's name is a word of letters, digits and "_".
bool add_states(const std::string& subsystem, std::vector<std::pair<std::string, State>> states);

// The folder the pictures go to.
std::string output_folder();

// The text that describes a window beside its picture.
std::string describe_window(const QWidget* window);

}  // namespace zelm_shots
