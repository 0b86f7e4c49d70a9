#include "library/physical_press.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace library {

bool PhysicalPress::key_pressed(int key, unsigned long time, bool auto_repeat) {
  Key& k = keys_[key];
  const bool repeat = auto_repeat || k.held || (time != 0 && time == k.released_at);
  k.held = true;
  return !repeat;
}

void PhysicalPress::key_released(int key, unsigned long time, bool auto_repeat) {
  if (auto_repeat) return;  // a marked repeat: the key is still down
  Key& k = keys_[key];
  k.held = false;
  k.released_at = time;
}

bool PhysicalPress::mouse_pressed(unsigned long time) {
  const bool copy = mouse_seen_ && time != 0 && time == mouse_pressed_at_;
  mouse_seen_ = true;
  mouse_pressed_at_ = time;
  return !copy;
}

void PhysicalPress::forget_keys() {
  for (auto& [key, k] : keys_) k.held = false;
}

bool PhysicalPress::new_press(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      const auto* key = static_cast<const QKeyEvent*>(event);
      return key_pressed(key->key(), key->timestamp(), key->isAutoRepeat());
    }
    case QEvent::KeyRelease: {
      const auto* key = static_cast<const QKeyEvent*>(event);
      key_released(key->key(), key->timestamp(), key->isAutoRepeat());
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return mouse_pressed(static_cast<const QMouseEvent*>(event)->timestamp());
    case QEvent::FocusOut:
      forget_keys();
      return false;
    default:
      return false;
  }
}

}  // namespace library
