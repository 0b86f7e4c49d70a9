#pragma once
// Tells one physical press of a key or a mouse button from the copies that
// the window system adds while it is held or as it is delivered: auto-repeat
// that the platform marks, auto-repeat that the X server sends as a release
// and a press at the same moment (which a platform does not always mark),
// and a press delivered twice with the same time (a press and the double
// click made of it). Times are the events' own times in milliseconds; 0
// means the platform gave none.
//
// Where a control acts on the end of a key press too, the release of such a
// repeat pair must not count either: with `on_key_press_ended`, a release
// with a time ends the press only when no press of the same key at that time
// follows within a short wait (a press of another key, or of the mouse, ends
// it at once, before that press counts); a release without a time ends it
// at once.

#include <QEvent>
#include <QTimer>
#include <functional>
#include <map>

namespace library {

class PhysicalPress {
 public:
  PhysicalPress();

  // A key press: true when it begins a new physical press of `key`.
  bool key_pressed(int key, unsigned long time, bool auto_repeat);
  void key_released(int key, unsigned long time, bool auto_repeat);
  // A mouse press or double click: true when it is a new physical press.
  bool mouse_pressed(unsigned long time);
  // The keys' releases went elsewhere (the focus left): none is held.
  void forget_keys();

  // The same for an event of a control (key and mouse presses and
  // releases); true only for the press that begins a physical press.
  bool new_press(const QEvent* event);

  // `ended` is called with the key when a physical key press ends.
  void on_key_press_ended(std::function<void(int key)> ended);

  // How long a timed release waits for the press of its repeat pair. The
  // X server sends the two at the same moment; the wait only bounds a
  // delivery that split them.
  static constexpr int kRepeatPairMs = 100;

 private:
  struct Key {
    bool held = false;
    unsigned long released_at = 0;
  };
  // A release that waits ends its press now.
  void end_waiting_release();

  std::map<int, Key> keys_;
  bool mouse_seen_ = false;
  unsigned long mouse_pressed_at_ = 0;
  std::function<void(int)> ended_;
  QTimer release_wait_;
  int waiting_key_ = 0;
};

}  // namespace library
