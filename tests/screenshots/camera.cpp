/*
 * Turns named window states into tests that leave a picture and a text description of the window.
 * add_states registers a StateTest for each state; its body runs the state with a Camera on the
 * fixture's simulated instrument line and expects one picture. A state calls take_when_shown
 * before it enters its event loop, because the timer started there fires from that loop: it waits
 * for the window to settle, has take write the files and then calls finish, which has to end the
 * loop.
 */
#include "tests/screenshots/camera.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QGuiApplication>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "library/form.h"
#include "library/layout_kit.h"
#include "tests/screenshots/fit_check.h"
#include "tests/support/instrument_fixture.h"

namespace zelm_shots {

namespace {

constexpr int kSettleTicks = 5;   // 20 ms apart: the window has drawn itself
constexpr int kFrameTicks = 50;   // a window without a frame on a desktop
constexpr int kGiveUpMs = 10000;  // a window that never shows fails its state

std::string text_of(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text().left(60).toStdString();
  // A field that hides its input gives no text, so what is typed there stays out of the
  // description.
  if (auto* e = qobject_cast<const QLineEdit*>(w))
    return e->echoMode() == QLineEdit::Normal ? e->text().toStdString() : std::string();
  return {};
}

// A control as the text file names it: its object name when it has one,
// else its class, then its caption or text.
std::string name_of(const QWidget* w) {
  std::string name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
  std::string text = text_of(w);
  // Line breaks become bars, so that a control stays on one line of the file.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = '|';
  return text.empty() ? name : name + " \"" + text + "\"";
}

long twips(int px) { return static_cast<long>(std::lround(library::pixels_to_twips(px))); }

std::string size_text(QSize s) {
  std::ostringstream out;
  out << s.width() << "x" << s.height() << " px  (" << twips(s.width()) << "x" << twips(s.height()) << " twips)";
  return out.str();
}

std::string px_and_twips(QRect r) {
  std::ostringstream out;
  out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " px  (" << twips(r.x()) << ","
      << twips(r.y()) << " " << twips(r.width()) << "x" << twips(r.height()) << " twips)";
  return out.str();
}

// Controls inside containers (group boxes, plain frames) are listed too;
// the inner parts of a control (a list's viewport, its scroll bars) are not.
bool is_container(const QWidget* w) {
  const char* name = w->metaObject()->className();
  // QFrame is compared by exact class name because QLabel and the list views inherit it too and
  // would pass for containers.
  return w->inherits("QGroupBox") || std::string(name) == "QFrame" || std::string(name) == "QWidget";
}

void describe_controls(std::ostream& out, const QWidget* window, const QWidget* parent, int client_top) {
  for (const QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow() || !w->isVisibleTo(window)) continue;
    // Measured from the window at any depth of nesting, less the part above the client area: a
    // control 50 pixels down with a client_top of 24 is listed at 26.
    QRect r(w->mapTo(window, QPoint(0, 0)) - QPoint(0, client_top), w->size());
    out << "  " << std::left << std::setw(34) << name_of(w) << " " << px_and_twips(r) << "\n";
    if (is_container(w)) describe_controls(out, window, w, client_top);
  }
}

class StateTest : public zelm_test::InstrumentFixture {
 public:
  StateTest(std::string name, State state) : name_(std::move(name)), state_(std::move(state)) {}
  void TestBody() override {
    Camera camera(name_, line);
    state_(camera);
    EXPECT_EQ(camera.pictures(), 1) << "a state takes one picture";
  }

 private:
  std::string name_;
  State state_;
};

}  // namespace

std::string output_folder() {
  // A variable set to an empty text counts as unset.
  if (const char* dir = std::getenv("ZELM_SCREENSHOTS_DIR"); dir && *dir) return dir;
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../screenshots").toStdString();
}

// Returns true so that a namespace-scope constant can call it during start-up, before the tests
// run. The factory holds copies of the name and the state, since the vector is gone by the time a
// test is made.
bool add_states(const std::string& subsystem, std::vector<std::pair<std::string, State>> states) {
  for (auto& [name, state] : states) {
    std::string full = subsystem + "." + name;
    ::testing::RegisterTest(subsystem.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [full, state]() -> ::testing::Test* { return new StateTest(full, state); });
  }
  return true;
}

Camera::Camera(std::string name, sim::Instrument& line) : name_(std::move(name)), line_(line) {}
Camera::~Camera() = default;

void Camera::connect() {
  zlink::connect_instrument();
  // A failed assertion returns from connect alone; the state that called it goes on.
  ASSERT_TRUE(zlink::is_connected()) << "the simulated unit did not answer";
}

void Camera::take(QWidget* window) {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // Returning here leaves the picture count unchanged, so the check in TestBody fails as well.
  ASSERT_TRUE(window && window->isVisible()) << name_ << ": the window is not shown";
  const std::string folder = output_folder();
  QDir().mkpath(QString::fromStdString(folder));
  const std::string base = folder + "/" + name_;
  EXPECT_TRUE(window->grab().save(QString::fromStdString(base + ".png"), "PNG")) << base << ".png";
  // On a desktop (not offscreen) the window with its frame and title bar as
  // the window manager draws them, from the screen.
  if (QGuiApplication::platformName() != "offscreen") {
    QScreen* screen = window->screen();
    const QRect frame = window->frameGeometry();
    if (screen) screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(QString::fromStdString(base + ".desktop.png"), "PNG");
  }
  std::ofstream(base + ".txt", std::ios::binary) << describe_window(window);
  ++pictures_;
}

void Camera::take_when_shown(QWidget* window, std::function<void()> finish) {
  // If the window is destroyed during the wait, this pointer turns null and the wait ends as a
  // failure at the time limit instead of touching a dead window.
  QPointer<QWidget> guarded(window);
  take_when_shown([guarded] { return guarded.data(); }, std::move(finish));
}

void Camera::take_when_shown(std::function<QWidget*()> find, std::function<void()> finish) {
  // A new wait replaces the timer of an earlier one, so a camera waits for one window at a time.
  waiting_ = std::make_unique<QTimer>();
  auto settled = std::make_shared<int>(0);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QTimer* timer = waiting_.get();
  QObject::connect(timer, &QTimer::timeout, [this, timer, find, finish, settled, clock] {
    QWidget* window = find();
    if (window && window->isVisible()) {
      // On a desktop the window manager frames the window a little later.
      const bool framed = QGuiApplication::platformName() == "offscreen" ||
                          window->frameGeometry().width() > window->width() || *settled > kFrameTicks;
      // Offscreen the fifth visible tick goes on to the picture. On a desktop a window that gets
      // no frame passes on the 52nd, about one second in, because the count is compared with 50
      // before it is raised.
      if (++*settled < kSettleTicks || !framed) return;
      // The timer repeats, so left running it could take a second picture on a later tick.
      timer->stop();
      take(window);
      finish();
    } else if (clock->elapsed() > kGiveUpMs) {
      timer->stop();
      ADD_FAILURE() << name_ << ": the window did not show";
      // Called after a failure too, since the state would otherwise stay in its event loop.
      finish();
    }
  });
  timer->start(20);
}

std::string describe_window(const QWidget* window) {
  std::ostringstream out;
  const int client_top = library::client_top(window);
  out << "caption: \"" << window->windowTitle().toStdString() << "\"\n";
  out << "outer: " << size_text(window->frameGeometry().size()) << "\n";
  out << "client: " << size_text(window->size() - QSize(0, client_top)) << "\n";
  out << "layout margin in force: " << library::layout_margin() << " twips\n";
  // This is the child that has the focus or would get it, so the window need not be the active
  // one.
  const QWidget* focus = window->focusWidget();
  out << "focus: " << (focus ? name_of(focus) : "none") << "\n";
  if (auto* form = qobject_cast<const library::Form*>(window)) {
    out << "default button: " << (form->default_button() ? name_of(form->default_button()) : "none") << "\n";
    out << "cancel button: " << (form->cancel_button() ? name_of(form->cancel_button()) : "none") << "\n";
  }
  out << fit_line(check_fit(window, name_of));
  out << "controls (left,top width x height in the client area):\n";
  describe_controls(out, window, window, client_top);
  return out.str();
}

}  // namespace zelm_shots
