/*
 * Reduces raw key and mouse events to one answer per physical press. new_press sends events by
 * type to the key and mouse methods, which compare them with the remembered held state and times.
 * Once a callback is set, a timed release waits in a single-shot timer until a press cancels it,
 * another event ends it or the time runs out. One release can wait at a time, so a new one first
 * settles the old.
 */
#include "library/physical_press.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace library {

PhysicalPress::PhysicalPress() {
  release_wait_.setSingleShot(true);
  QObject::connect(&release_wait_, &QTimer::timeout, [this] { ended_(waiting_key_); });
}

void PhysicalPress::on_key_press_ended(std::function<void(int)> ended) { ended_ = std::move(ended); }

void PhysicalPress::end_waiting_release() {
  if (!release_wait_.isActive()) return;
  // Stopped before the callback runs, so a callback that comes back into this object finds no
  // release waiting.
  release_wait_.stop();
  ended_(waiting_key_);
}

bool PhysicalPress::key_pressed(int key, unsigned long time, bool auto_repeat) {
  Key& k = keys_[key];
  // A release and a press both at 500 form a repeat; a press at 530 is new. Time 0 is excluded
  // because it would match the initial released_at.
  const bool repeat = auto_repeat || k.held || (time != 0 && time == k.released_at);
  if (repeat && key == waiting_key_)
    release_wait_.stop();  // the release was the first half of a repeat pair
  else
    end_waiting_release();
  k.held = true;
  return !repeat;
}

void PhysicalPress::key_released(int key, unsigned long time, bool auto_repeat) {
  if (auto_repeat) return;  // a marked repeat: the key is still down
  end_waiting_release();
  Key& k = keys_[key];
  k.held = false;
  k.released_at = time;
  if (!ended_) return;
  if (time == 0) {
    ended_(key);
    return;
  }
  waiting_key_ = key;
  release_wait_.start(kRepeatPairMs);
}

bool PhysicalPress::mouse_pressed(unsigned long time) {
  end_waiting_release();
  const bool copy = mouse_seen_ && time != 0 && time == mouse_pressed_at_;
  mouse_seen_ = true;
  mouse_pressed_at_ = time;
  return !copy;
}

void PhysicalPress::forget_keys() {
  // released_at stays, so a press at the time of the last release still counts as a repeat.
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
