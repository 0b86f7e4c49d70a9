#pragma once
// Acts on a window that the code under test shows modally (and so waits
// for): the first visible top-level window of type W, once it is up (polled
// every 10 ms while the modal window's loop runs). It gives up with a test
// failure after `limit_ms`, so that a test never hangs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace zelm_test {

template <class W>
void when_shown(std::function<void(W*)> act, int limit_ms = 10000) {
  auto* timer = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, act, waited, limit_ms] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* window = dynamic_cast<W*>(w);
      if (!window || !window->isVisible()) continue;
      timer->stop();
      timer->deleteLater();
      act(window);
      return;
    }
    if ((*waited += 10) > limit_ms) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the expected window never showed";
    }
  });
  timer->start();
}

}  // namespace zelm_test
