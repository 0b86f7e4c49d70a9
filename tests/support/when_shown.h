#pragma once
// Acts on a window that the code under test shows modally (and so waits
// for): the first visible top-level window of type W, once it is up.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zelm_test {

template <class W>
void when_shown(std::function<void(W*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* window = dynamic_cast<W*>(w);
      if (!window || !window->isVisible()) continue;
      timer->stop();
      timer->deleteLater();
      act(window);
      return;
    }
  });
  timer->start();
}

}  // namespace zelm_test
