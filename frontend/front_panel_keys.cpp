// The main window's direct actions on the instrument: the front-panel key
// buttons, the Test box, the logic-I/O override boxes and the mouse presses
// on the channel data labels.
//
// The CAL buttons act on the raw mouse press and release (any button) and on
// key events, not on the button's pressed/released signals: those fire again
// when a held button is disabled, as each send does. They and the Test box
// tell physical presses and releases from the platform's repeats by the
// events' times (library/physical_press), so a held space bar sends the CAL
// signal once and its release once.

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <memory>

#include "frontend/frm_ostrel.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/physical_press.h"
#include "library/settings.h"
#include "link/modelzelm.h"
#include "link/passwordzelm.h"

namespace ostrel {

namespace {

constexpr float kKeyTimeOut = 0.2f;

// The letter whose place in the alphabet is the number ("A" for 0).
std::string letter(int number) { return std::string(1, static_cast<char>('A' + number)); }

// Hands the raw events of one control to the window's handlers.
class RawEvents : public QObject {
 public:
  using Handler = std::function<bool(QEvent*)>;
  RawEvents(QObject* control, Handler handler) : QObject(control), handler_(std::move(handler)) {
    control->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override { return handler_(event); }

 private:
  Handler handler_;
};

// A mouse press, the second press of a double click included.
bool is_press(const QEvent* event) {
  return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

// A key that types a character (not Tab, which moves the focus on).
bool types_character(QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty() || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return false;
  return text.at(0).unicode() >= 32 || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Escape;
}

}  // namespace

void frm_ostrel::set_test_mode(bool wanted) {
  if (wanted == test_mode) return;
  zlink::send_expect_ok(wanted ? "T1" : "T0", kKeyTimeOut);
}

void frm_ostrel::connect_front_panel() {
  const char* const tips[] = {"Apply a +CAL signal to all channels",
                              "Apply a -CAL signal to all channels",
                              "",
                              "Simulate the 'TARE' key on the Zelm",
                              "Simulate the 'HOLD' key on the Zelm",
                              "Simulate the 'RESET' key on the Zelm"};
  for (int e = 0; e < static_cast<int>(btn_key.size()); ++e) {
    library::CommandButton* button = btn_key[static_cast<size_t>(e)];
    if (!button) continue;
    library::set_tool_tip(button, tips[e]);
    connect(button, &QPushButton::clicked, this, [this, e] { key_clicked(e); });
    if (e > 1) continue;
    // A held key or button switches the signal on once and off once,
    // whatever the platform's auto-repeat and double clicks add to it.
    auto presses = std::make_shared<library::PhysicalPress>();
    presses->on_key_press_ended([this, e](int) { key_up(e); });
    new RawEvents(button, [this, e, presses](QEvent* event) {
      const bool fresh = presses->new_press(event);
      if (is_press(event) && fresh) key_down(e);
      if (event->type() == QEvent::MouseButtonRelease) key_up(e);
      if (event->type() == QEvent::KeyPress && fresh && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
        key_down(e);
      return false;
    });
  }

  library::set_tool_tip(cb_test, "Enter/Exit Test Mode");
  // One physical press or click changes the test mode once, whatever the
  // platform's auto-repeat and double clicks add to it.
  auto presses = std::make_shared<library::PhysicalPress>();
  new RawEvents(cb_test, [this, presses](QEvent* event) {
    const bool fresh = presses->new_press(event);
    if (is_press(event) && fresh) test_box_pressed(false);
    if (event->type() == QEvent::KeyPress && types_character(static_cast<QKeyEvent*>(event))) {
      if (fresh) test_box_pressed(true);
      return true;  // the typed character is discarded
    }
    return false;
  });

  for (int i = 0; i < static_cast<int>(pic_io.size()); ++i) {
    auto pressed = std::make_shared<bool>(false);
    new RawEvents(pic_io[static_cast<size_t>(i)], [this, i, pressed](QEvent* event) {
      if (event->type() == QEvent::MouseButtonPress) *pressed = true;
      if (event->type() == QEvent::MouseButtonRelease && *pressed) {
        *pressed = false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (pic_io[static_cast<size_t>(i)]->rect().contains(mouse->position().toPoint())) io_box_clicked(i);
      }
      return false;
    });
  }

  for (int i = 0; i < static_cast<int>(lb_data_data.size()); ++i) {
    new RawEvents(lb_data_data[static_cast<size_t>(i)], [this, i](QEvent* event) {
      if (!is_press(event)) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      data_label_pressed(i, mouse->button(), mouse->modifiers());
      return false;
    });
  }
  if (!lb_data_data.empty())
    library::set_tool_tip(lb_data_data[0], "Data for CH1. Ctrl +Mousebutton changes background color");
}

// ---- Key buttons ------------------------------------------------------------

void frm_ostrel::key_clicked(int element) {
  if (element < 3) return;  // the CAL buttons act on press and release
  set_polling(polling_pause);
  set_content_enabled(false);
  zlink::send_expect_ok("KY" + letter(element), kKeyTimeOut);
  set_content_enabled(true);
  set_polling(polling_resume);
}

void frm_ostrel::key_down(int element) {
  set_polling(polling_pause);
  set_content_enabled(false);
  zlink::send_expect_ok("AS" + letter(element + 1), kKeyTimeOut);
  set_content_enabled(true);
  set_polling(polling_resume);
}

void frm_ostrel::key_up(int) {
  set_polling(polling_pause);
  set_content_enabled(false);
  zlink::send_expect_ok("ASA", kKeyTimeOut);
  set_content_enabled(true);
  set_polling(polling_resume);
}

// ---- Test box -----------------------------------------------------------------

void frm_ostrel::test_box_pressed(bool by_key) {
  int16_t& presses = by_key ? loop_state.test_key_presses : loop_state.test_mouse_presses;
  ++presses;
  if (presses == 1) {
    set_polling(polling_save_and_pause);
    const bool checked = cb_test->isChecked();
    set_test_mode(!checked);
    set_polling(polling_restore);
  }
  --presses;
}

// ---- Logic-I/O override boxes ---------------------------------------------------

void frm_ostrel::io_box_clicked(int index) {
  if (!zlink::edit_menus_unlocked()) return;
  if (index < 12) override_mask ^= 1 << index;
  set_polling(polling_pause);
  set_content_enabled(false);
  zlink::send_expect_ok("IO" + library::to_hex(override_mask, 4), kKeyTimeOut);
  set_content_enabled(true);
  set_polling(polling_resume);
}

// ---- Channel data labels ----------------------------------------------------------

void frm_ostrel::data_label_pressed(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (index < 0 || index > 2) return;
  set_polling(polling_save_and_pause);
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (held == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) && button == Qt::RightButton) {
    zlink::enter_tech_code(true);
    graph.apply_colours();
  } else {
    const int step = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 15 : 0;
    channel_trace& channel = channels[static_cast<size_t>(index)];
    if (held == Qt::ControlModifier) {
      channel.trace_colour_index = static_cast<int16_t>((channel.trace_colour_index + step) % 16);
      graph.apply_colours();
    } else if (held == Qt::AltModifier) {
      channel.text_colour_index = static_cast<int16_t>((channel.text_colour_index + step) % 16);
      graph.apply_colours();
    }
    display_type = static_cast<int16_t>(cmb_displayed_type->currentIndex());
  }
  set_polling(polling_restore);
  library::save_setting("Ostrel", "Graphing Settings", "Data Type", std::to_string(display_type));
}

}  // namespace ostrel
