#include "tools/outsweep/frm_outsweep.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <cerrno>

#include "library/files.h"
#include "library/folders.h"
#include "library/gib.h"
#include "library/layout_kit.h"
#include "library/number_format.h"
#include "library/number_text.h"
#include "library/program_info.h"
#include "link/config_file.h"
#include "link/connection.h"
#include "link/frm_key.h"
#include "link/modelzelm.h"
#include "platform/boxes.h"
#include "platform/clock.h"
#include "platform/end_program.h"
#include "platform/file_system.h"

namespace tools::outsweep {

namespace {

// The commands that take over channel 3 and both outputs, in order.
struct SetUpCommand {
  const char* command;
  float time_out;
};
const SetUpCommand kSetUp[] = {
    {"CF31A000000", 0.2f},                  // channel 3 calculated, type 26 (user-defined RPN)
    {"@B3410000000000000000000000", 0.5f},  // its RPN string "A": the value is constant A
    {"FS35", 0.2f},                         // full scale 5
    {"A102", 0.2f},                         // analog output 1 driven by channel 3
    {"A202", 0.2f},                         // analog output 2 too
    {"CL3A", 10.0f},                        // recompute channel 3
};

constexpr float kLevelTimeOut = 0.2f;
constexpr float kAdjustTimeOut = 30.0f;
constexpr int kNoteStyle = library::mb_non_modal;

// Layout, in twips.
constexpr double kButtonHeight = 255;  // one option button
constexpr double kFirstButtonTop = 300;
constexpr double kButtonLeft = 120;
constexpr double kButtonWidth = 2295;
constexpr double kCommandHeight = 375;
constexpr double kCommandWidth = 1215;

// A note without buttons, shown while the run goes on.
void show_note(const std::string& text, double seconds) {
  library::show_message_box(text, "OK", kNoteStyle, "", "Courier New", seconds, 8, 36);
}

std::string kept_file_text(const std::string& path) { return "It is kept in \"" + path + "\"."; }

// Takes the second press of a double click away from a level button: Qt
// would take it for a press of its own, and one gesture would send the
// level twice.
class SingleClicks : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    return event->type() == QEvent::MouseButtonDblClick || QObject::eventFilter(watched, event);
  }
};

}  // namespace

float output_level(int i) { return static_cast<float>(10 - i) / 2.0f; }

std::string level_caption(float level) {
  if (level == 0) return "0.0 volts";
  return library::format_number(level, "#0.0") + " or " + library::format_number(2.0 * level, "#0.0") + " volts";
}

std::string level_command(float level) { return "CC3A" + library::number_text(level); }

std::string unique_temp_file(const std::string& name, const std::string& extension, const QDateTime& when) {
  const std::string folder = library::temp_dir();
  if (folder.empty()) return "";
  const std::string stamp = when.toString("yyyyMMddHHmmss").toStdString();
  for (long n = 0;; ++n) {
    std::string candidate = folder + "/" + name + "-" + stamp + "-" + std::to_string(n) + extension;
    int error = platform::create_exclusive(candidate);
    if (error == 0) return candidate;
    if (error != EEXIST) return "";
  }
}

frm_outsweep::frm_outsweep(QWidget* owner) : library::Form(owner) {
  setWindowTitle("Analog Output Stepper");
  library::set_font(this, "MS Sans Serif", 8.25, 0);
  set_control_box(true);
  Frame1 = new QGroupBox("Volts", this);
  rb_val.push_back(new QRadioButton(Frame1));
  btn_key = new library::CommandButton(this);
  btn_key->setText("Keypad");
  btn_exit = new library::CommandButton(this);
  btn_exit->setText("E&xit");
  Timer1 = new QTimer(this);
  Timer1->setInterval(50);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &frm_outsweep::run_stepper);
  connect(btn_exit, &QPushButton::clicked, this, [this] { stepper_state = kEnd; });
  connect(btn_key, &QPushButton::clicked, this, [this] { stepper_state = kKeypad; });
}

frm_outsweep::~frm_outsweep() { platform::unregister_closer(this); }

void frm_outsweep::form_load() {
  Timer1->stop();
  setEnabled(false);
  lay_out();
  zlink::connect_instrument();
  platform::timeBeginPeriod(1);
  temp_config_path = unique_temp_file(library::executable_name(), ".zelm");
  if (temp_config_path.empty()) {
    give_up("No temporary file could be made for the Zelm configuration\r\n(temporary folder: \"" +
            library::temp_dir() + "\").\r\nNothing was changed.");
    return;
  }
  Timer1->start();
}

void frm_outsweep::lay_out() {
  const double m = library::layout_margin();
  auto* single_clicks = new SingleClicks(this);
  for (int i = 0; i < kLevelCount; ++i) {
    if (i > 0) rb_val.push_back(new QRadioButton(Frame1));
    QRadioButton* rb = rb_val[static_cast<size_t>(i)];
    library::set_bounds(rb, kFirstButtonTop + i * kButtonHeight, kButtonLeft, kButtonHeight, kButtonWidth);
    output_levels[static_cast<size_t>(i)] = output_level(i);
    rb->setText(QString::fromLatin1(level_caption(output_levels[static_cast<size_t>(i)])));
    rb->show();
    rb->installEventFilter(single_clicks);
    connect(rb, &QRadioButton::clicked, this, [this, i] { stepper_state = kSetLevel + i; });
  }
  const double inner_height = kFirstButtonTop + kLevelCount * kButtonHeight + 3 * m;
  library::set_bounds(Frame1, m, m, inner_height - 2 * m, kButtonLeft + kButtonWidth + m);
  const double middle = library::top(Frame1) + kFirstButtonTop + 10 * kButtonHeight + kButtonHeight / 2;
  const double buttons_left = library::left(Frame1) + library::width(Frame1) + 2 * m;
  library::set_bounds(btn_exit, middle - kCommandHeight / 2, buttons_left, kCommandHeight, kCommandWidth);
  library::set_bounds(btn_key, library::top(btn_exit) - m - kCommandHeight, buttons_left, kCommandHeight,
                      kCommandWidth);
  library::set_width(this, library::width(this) - library::scale_width(this) + buttons_left + kCommandWidth + 2 * m);
  library::set_height(this, library::height(this) - library::scale_height(this) + inner_height);
  library::centre_on_screen(this);
}

void frm_outsweep::enable_stepper_controls(bool on) {
  setEnabled(on);
  btn_exit->setEnabled(on);
  btn_key->setEnabled(on);
}

void frm_outsweep::run_stepper() {
  Timer1->stop();
  if (set_up()) serve_loop();
}

// Saves the configuration, then takes over channel 3 and the outputs. A
// save that failed changes nothing on the instrument and ends the program.
bool frm_outsweep::set_up() {
  enable_stepper_controls(false);
  show_note("Configuring the Zelm...", 2.0);
  bool saved = zlink::save_configuration(temp_config_path) && zlink::link_error().empty();
  if (!saved) {
    library::close_message_box();
    const std::string why = zlink::link_error();
    library::delete_file(temp_config_path);
    give_up("The Zelm configuration could not be saved, so nothing was changed." +
            (why.empty() ? std::string() : "\r\n" + why));
    return false;
  }
  // From here on the file is the user's only copy of the configuration
  // until a clean restore: a program ended on the way (Abort in a failure
  // box) names it before it ends.
  platform::register_closer(this, [path = temp_config_path] {
    platform::report_failure("The Zelm configuration was not restored.\r\n" + kept_file_text(path));
  });
  for (const SetUpCommand& c : kSetUp) zlink::send_expect_ok(c.command, c.time_out);
  library::close_message_box();
  show_note("Adjusting the analog outputs...", 31.0);
  zlink::query_responsive("RS", kAdjustTimeOut);
  library::close_message_box();
  setEnabled(true);
  enable_stepper_controls(true);
  rb_val[10]->setFocus();
  return true;
}

void frm_outsweep::serve_loop() {
  stepper_state = kIdle;
  for (;;) {
    while (stepper_state == kIdle) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (stepper_state == kEnd) {
      close();  // the close request with the end state: the restore
      return;
    }
    if (stepper_state == kKeypad) {
      show_keypad();
    } else if (stepper_state >= kSetLevel && stepper_state < kSetLevel + kLevelCount) {
      set_level(stepper_state - kSetLevel);
    } else {
      stepper_state = kIdle;
    }
  }
}

void frm_outsweep::show_keypad() {
  enable_stepper_controls(false);
  {
    zlink::frm_key keypad(this);
    keypad.show_modal();
  }
  end_step();
}

void frm_outsweep::set_level(int i) {
  enable_stepper_controls(false);
  zlink::send_expect_ok(level_command(output_levels[static_cast<size_t>(i)]), kLevelTimeOut);
  end_step();
}

// Clicks and keys made while the command ran wait in the window system's
// queue; served while the controls are still disabled, they are dropped, so
// they send nothing once the controls are enabled. A close request among
// them is kept: the loop then ends.
void frm_outsweep::end_step() {
  QCoreApplication::processEvents();
  if (stepper_state != kEnd) stepper_state = kIdle;
  enable_stepper_controls(true);
}

// A close while the loop runs (the close box) is Exit: the loop ends, and
// closes the window itself in the end state.
bool frm_outsweep::close_requested() {
  if (stepper_state != kEnd) {
    stepper_state = kEnd;
    return false;
  }
  restore();
  return true;
}

// Uploads the saved configuration; the file goes only after a clean
// restore, else it stays where the user is told.
void frm_outsweep::restore() {
  show_note("Restoring Zelm Configuration...", 3.0);
  enable_stepper_controls(false);
  const std::string result = zlink::upload_configuration(temp_config_path);
  const bool clean = result.empty() && zlink::link_error().empty();
  zlink::disconnect_instrument();
  if (clean) library::delete_file(temp_config_path);
  library::close_message_box();
  platform::unregister_closer(this);
  if (clean) return;
  status_ = 1;
  std::string text = "The Zelm configuration was not restored.";
  if (!result.empty() && result.rfind("The channels stored", 0) != 0) text += "\r\n" + result;
  platform::report_failure(text + "\r\n" + kept_file_text(temp_config_path));
}

// Ends the program before anything was changed on the instrument.
void frm_outsweep::give_up(const std::string& text) {
  status_ = 1;
  platform::report_failure(text);
  zlink::disconnect_instrument();
  stepper_state = kEnd;
  unload();
}

int run() {
  frm_outsweep w;
  w.show_modal();
  return w.exit_status();
}

}  // namespace tools::outsweep
