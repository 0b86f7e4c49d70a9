#pragma once
// Tells one physical press of a key or a mouse button from the copies that
// the window system adds while it is held or as it is delivered: auto-repeat
// that the platform marks, auto-repeat that the X server sends as a release
// and a press at the same moment (which a platform does not always mark),
// and a press delivered twice with the same time (a press and the double
// click made of it). Times are the events' own times in milliseconds; 0
// means the platform gave none.

#include <QEvent>
#include <map>

namespace library {

class PhysicalPress {
 public:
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

 private:
  struct Key {
    bool held = false;
    unsigned long released_at = 0;
  };
  std::map<int, Key> keys_;
  bool mouse_seen_ = false;
  unsigned long mouse_pressed_at_ = 0;
};

}  // namespace library
