// The kept drawing of picture boxes: whole-pixel boxes and hairlines, the
// inverting mode, and batches that share one painter and one repaint.

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include "library/canvas.h"

namespace {

const QColor kWhite(255, 255, 255);
const QColor kInk(0, 0, 255);

struct Box {
  Box() {
    box.setGeometry(0, 0, 20, 10);
    box.canvas().resize(QSize(20, 10));
    box.set_back_colour(kWhite);
    box.canvas().clear();
    box.canvas().set_scale(0, 0, 20, 10);  // one unit a pixel
  }
  int inked() {
    int n = 0;
    const QImage& im = box.canvas().image();
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) n += im.pixelColor(x, y) == kInk;
    return n;
  }
  library::PictureBox box;
};

TEST(Canvas, HairlinesStopBeforeTheirLastPixelAndBoxesCoverAtLeastOne) {
  struct Case {
    double x1, y1, x2, y2;
    int pixels;
  };
  const Case lines[] = {{2, 3, 7, 3, 5}, {7, 3, 2, 3, 5}, {4, 4, 4, 4, 1}, {0, 0, 5, 5, 5}, {3, -50, 3, 50, 10}};
  for (const Case& c : lines) {
    Box b;
    b.box.canvas().hairline(c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(b.inked(), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  const Case boxes[] = {{2, 3, 5, 6, 9}, {5, 6, 2, 3, 9}, {4, 4, 4, 4, 1}, {4, 0, 4, 10, 10}, {-5, -5, 100, 100, 200}};
  for (const Case& c : boxes) {
    Box b;
    b.box.canvas().fill_box(c.x1, c.y1, c.x2, c.y2, kInk);
    EXPECT_EQ(b.inked(), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST(Canvas, InvertingTwiceRestoresThePixels) {
  Box b;
  b.box.canvas().fill_box(0, 0, 10, 10, kInk);
  const QImage before = b.box.canvas().image();
  b.box.canvas().set_invert(true);
  b.box.canvas().hairline(0, 5, 20, 5, kInk);
  EXPECT_EQ(b.box.canvas().image().pixelColor(3, 5), QColor(255, 255, 0));
  EXPECT_EQ(b.box.canvas().image().pixelColor(13, 5), QColor(0, 0, 0));
  b.box.canvas().hairline(0, 5, 20, 5, kInk);
  b.box.canvas().set_invert(false);
  EXPECT_EQ(b.box.canvas().image(), before);
}

TEST(Canvas, ABatchRepaintsOnceWhatChanged) {
  struct Spy : QObject {
    int paints = 0;
    QRect area;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        ++paints;
        area |= static_cast<QPaintEvent*>(e)->rect();
      }
      return false;
    }
  };
  Box b;
  b.box.show();
  QApplication::processEvents();
  Spy spy;
  b.box.installEventFilter(&spy);
  {
    library::Canvas::Batch batch(b.box.canvas());
    b.box.canvas().hairline(2, 2, 2, 6, kInk);
    b.box.canvas().fill_box(3, 2, 4, 6, kInk);
    b.box.canvas().line(2, 7, 4, 7, kInk, 1);  // a painter drawing joins the batch
    QApplication::processEvents();
    EXPECT_EQ(spy.paints, 0);
  }
  QApplication::processEvents();
  EXPECT_EQ(spy.paints, 1);
  EXPECT_TRUE(spy.area.contains(QRect(2, 2, 2, 5)));
  EXPECT_LE(spy.area.width(), 8);
  b.box.removeEventFilter(&spy);
}

// A shown box repainted at most once in `interval`, with the region of
// each paint it gets.
struct SpiedBox : QObject {
  explicit SpiedBox(int interval_ms) {
    b.box.show();
    QApplication::processEvents();
    b.box.canvas().set_repaint_interval(std::chrono::milliseconds(interval_ms));
    b.box.installEventFilter(this);
  }
  ~SpiedBox() override { b.box.removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) paints.push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }
  Box b;
  std::vector<QRegion> paints;
};

// With a repaint interval, changes made within it after a repaint wait for
// it to pass and are repainted together, once.
TEST(Canvas, ChangesWithinTheRepaintIntervalAreRepaintedTogether) {
  constexpr int kInterval = 500;
  SpiedBox spy(kInterval);
  Box& b = spy.b;
  auto paint_with = [&](QPoint p, QElapsedTimer& clock) {
    while (clock.elapsed() < 20000) {
      for (const QRegion& r : spy.paints)
        if (r.contains(p)) return true;
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
  };
  QElapsedTimer clock;
  clock.start();
  b.box.canvas().fill_box(1, 1, 2, 2, kInk);
  ASSERT_TRUE(paint_with(QPoint(1, 1), clock));
  const size_t before = spy.paints.size();
  b.box.canvas().fill_box(5, 1, 6, 2, kInk);
  b.box.canvas().fill_box(9, 1, 10, 2, kInk);
  QApplication::processEvents();
  if (clock.elapsed() < kInterval - 100) EXPECT_EQ(spy.paints.size(), before);  // held
  ASSERT_TRUE(paint_with(QPoint(5, 1), clock));
  EXPECT_GE(clock.elapsed(), kInterval);  // no sooner than the interval after the first change
  EXPECT_EQ(spy.paints.size(), before + 1);
  EXPECT_TRUE(spy.paints.back().contains(QPoint(9, 1)));
}

// A change made after the owner was asked to repaint, but before it has
// painted, goes into that paint: the paint copies the image as it is then,
// so a change held back for later would show half of a drawing (a graph's
// cursor erased where it was and not yet shown where it went).
TEST(Canvas, AChangeBeforeTheAskedRepaintGoesWithIt) {
  constexpr int kInterval = 200;
  SpiedBox spy(kInterval);
  Box& b = spy.b;
  QElapsedTimer clock;
  clock.start();  // the last repaint was asked before this
  while (clock.elapsed() < kInterval) QApplication::processEvents(QEventLoop::AllEvents, 5);
  const size_t before = spy.paints.size();
  b.box.canvas().fill_box(1, 1, 2, 2, kInk);  // asked at once: the interval has passed
  b.box.canvas().fill_box(5, 1, 6, 2, kInk);  // before that paint
  while (spy.paints.size() == before && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_GT(spy.paints.size(), before);
  EXPECT_TRUE(spy.paints[before].contains(QPoint(1, 1)));
  EXPECT_TRUE(spy.paints[before].contains(QPoint(5, 1)));
}

}  // namespace
