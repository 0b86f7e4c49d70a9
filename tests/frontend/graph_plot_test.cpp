// The sweep of the real-time graph on synthetic samples: restarts, the
// graph file and its thinning, the pixels drawn, the replot.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <new>

#include "frontend/graph_settings.h"
#include "library/files.h"
#include "library/form.h"
#include "library/colour.h"
#include "link/szelm.h"
#include "tests/frontend/graph_fixture.h"
#include "tests/support/comma_locale.h"

namespace {

using zelm_test::GraphFixture;

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kOld(0, 0, 128);  // what an earlier sweep left in the box

constexpr int32_t kStart = 1000;
// 200 pixels over 10 s at 2000 ticks a second: 100 ticks a pixel column.
int32_t at(int column) { return kStart + 100 * column; }

class GraphPlotTest : public GraphFixture {};

TEST_F(GraphPlotTest, FirstSampleAndACounterGoingBackRestartTheSweepAtTheCounter) {
  sample(5000);
  EXPECT_EQ(state().left_edge, 5000);
  EXPECT_EQ(state().right_edge, 5000 + 20000);
  sample(6000);
  sample(7000);
  EXPECT_EQ(w->points_plotted, 3);
  sample(3000);  // the instrument restarted
  EXPECT_EQ(state().left_edge, 3000);
  EXPECT_EQ(w->points_plotted, 1);
  EXPECT_EQ(file_rows(), std::vector<std::string>{"3000,0,0,0"});
}

TEST_F(GraphPlotTest, TheSweepRestartsPastTheRightEdgeOfTenSeconds) {
  struct Case {
    sim::Edition edition;
    double right_edge_ticks;
  };
  for (const Case& c : {Case{sim::Edition::standard, 20000}, Case{sim::Edition::plus, 78125}}) {
    SCOPED_TRACE(c.right_edge_ticks);
    if (c.edition == sim::Edition::plus) {
      line.add_unit('B', sim::Edition::plus);
      ASSERT_TRUE(zlink::set_unit_id("B"));
      reidentify();
    }
    w->time_counter = kStart;
    graph().reset_graph(false, true);
    sample(kStart + 1);  // not a restart
    ASSERT_EQ(state().left_edge, kStart);
    const auto edge = static_cast<int32_t>(kStart + c.right_edge_ticks);
    sample(edge);  // on the edge: still this sweep
    EXPECT_EQ(state().left_edge, kStart);
    EXPECT_NEAR(state().plot_x, 10, 1e-9);
    sample(edge + 1);
    EXPECT_EQ(state().left_edge, edge + 1);
    EXPECT_EQ(state().plot_x, 0);
    EXPECT_EQ(state().scale_width, 10);
  }
}

TEST_F(GraphPlotTest, LargeCountersKeepTheirExactEdges) {
  // Above 2^24 a 32-bit float rounds: 2^24 + 3 up to 2^24 + 4, which would
  // stand the left edge right of the counter. The edges are compared as
  // whole counts, so that a float edge cannot pass by being rounded alike.
  const int32_t big = (1 << 24) + 3;
  sample(big);
  EXPECT_EQ(static_cast<int64_t>(state().left_edge), int64_t{big});
  sample(big + 1);
  EXPECT_EQ(static_cast<int64_t>(state().left_edge), int64_t{big});
  EXPECT_EQ(w->points_plotted, 2);
}

TEST_F(GraphPlotTest, SingleScreenFreezesAtTheRightEdgeUntilStartScan) {
  w->cb_single_screen->setChecked(true);
  EXPECT_EQ(w->btn_clrscrn->text(), "Start S&can");
  for (int k = 0; k <= 200; k += 10) sample(at(k), {"5", "0", "0"});
  const int plotted = w->points_plotted;
  const size_t rows = file_rows().size();
  const QImage frozen = image();
  sample(at(201), {"-5", "0", "0"});
  sample(at(250), {"-5", "0", "0"});
  EXPECT_EQ(w->points_plotted, plotted);
  EXPECT_EQ(file_rows().size(), rows);
  EXPECT_EQ(image(), frozen);

  w->btn_clrscrn->click();  // Start Scan
  EXPECT_TRUE(state().rescan_requested);
  sample(at(260), {"-5", "0", "0"});
  EXPECT_FALSE(state().rescan_requested);
  EXPECT_EQ(state().left_edge, at(260));
  EXPECT_EQ(w->points_plotted, 1);
  // Not cleared: the old trace still stands further right.
  EXPECT_EQ(image().pixelColor(100, 25), kTrace[0]);
}

TEST_F(GraphPlotTest, ClearScreenClearsTheBoxAndRestarts) {
  for (int k = 0; k <= 100; ++k) sample(at(k), {"5", "0", "0"});
  ASSERT_EQ(image().pixelColor(50, 25), kTrace[0]);
  w->btn_clrscrn->click();
  EXPECT_TRUE(state().clear_requested);
  sample(at(120), {"5", "0", "0"});
  EXPECT_FALSE(state().clear_requested);
  EXPECT_EQ(state().left_edge, at(120));
  EXPECT_EQ(count_colour(kTrace[0]), 0);
  EXPECT_EQ(file_rows().size(), 1u);
}

TEST_F(GraphPlotTest, AButtonMadeAgainIsWiredAtTheNextSampleEvenAtTheSameAddress) {
  sample(at(0));
  delete w->btn_clrscrn;
  w->btn_clrscrn = new library::CommandButton(w.get());
  sample(at(1));
  QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
  EXPECT_TRUE(state().clear_requested);
  sample(at(2));
  ASSERT_FALSE(state().clear_requested);
  // A new button where the old one stood: the list of controls looks the same.
  library::CommandButton* place = w->btn_clrscrn;
  place->~CommandButton();
  new (place) library::CommandButton(w.get());
  sample(at(3));
  QTest::mouseClick(w->btn_clrscrn, Qt::LeftButton);
  EXPECT_TRUE(state().clear_requested);
}

TEST_F(GraphPlotTest, StopGraphingDoesNothingAndRequestsWait) {
  sample(at(0));
  w->cb_stop_graphing->setChecked(true);
  w->btn_clrscrn->click();
  const QImage before = image();
  sample(at(5), {"5", "5", "5"});
  EXPECT_EQ(w->points_plotted, 1);
  EXPECT_TRUE(state().clear_requested);
  EXPECT_EQ(image(), before);
}

TEST_F(GraphPlotTest, TheCursorRunsOnePenWidthAheadOfTheTraceAndTheStripAheadIsErased) {
  sample(at(0));
  w->pic->canvas().fill_box(0, 0, 10, 1, kOld);  // an earlier sweep's drawing
  for (int k = 0; k <= 20; ++k) sample(at(k), {"5", "0", "0"});  // y 0.25: row 25
  // Each sample draws the line from the one before up to its own pixel.
  EXPECT_EQ(image().pixelColor(19, 25), kTrace[0]);
  EXPECT_EQ(count_in_column(21, kRed), 100);  // the whole cursor column
  for (int x = 1; x < 20; ++x) {
    EXPECT_EQ(count_in_column(x, kRed), 0) << x;
    EXPECT_EQ(count_in_column(x, kOld), 0) << x;
  }
  EXPECT_EQ(count_in_column(22, kOld), 100);  // not reached yet

  // A sample within the same pixel column neither moves nor erases.
  sample(at(20) + 50, {"-5", "0", "0"});
  EXPECT_EQ(state().plot_x, 1.0);
  EXPECT_EQ(count_in_column(21, kRed), 100);
  EXPECT_EQ(image().pixelColor(20, 40), kTrace[0]);  // drawn at the same x
}

TEST_F(GraphPlotTest, ASavedRowPutsAGreenTickOnTheBottomEdge) {
  size_box(200, 400);
  sample(at(0));
  sample(at(10), {"0", "0", "0"}, true);
  // From y 1 up to 0.99: the bottom 1% of the box.
  for (int y = 397; y <= 399; ++y) EXPECT_EQ(image().pixelColor(10, y), kGreen) << y;
  EXPECT_EQ(count_colour(kGreen), 3);
}

TEST_F(GraphPlotTest, DontEraseErasesOnceThenNeitherErasesNorDrawsTheCursor) {
  channel(2).range = channel(3).range = 0;  // channel 1 alone
  sample(at(0));
  w->pic->canvas().fill_box(0, 0, 10, 1, kOld);
  for (int k = 1; k <= 5; ++k) sample(at(k), {"5", "0", "0"});
  w->cb_no_erase->setChecked(true);
  sample(at(6), {"5", "0", "0"});  // still erases its strip, draws no cursor
  EXPECT_EQ(count_in_column(6, kRed), 0);
  EXPECT_EQ(count_in_column(6, kOld), 0);
  EXPECT_EQ(count_in_column(7, kRed), 0);
  for (int k = 7; k <= 10; ++k) sample(at(k), {"5", "0", "0"});
  for (int x = 7; x <= 11; ++x) {
    EXPECT_EQ(count_in_column(x, kRed), 0) << x;
    // All but the trace's pixel, which the next sample's line draws.
    EXPECT_EQ(count_in_column(x, kOld), x <= 9 ? 99 : 100) << x;
  }
}

TEST_F(GraphPlotTest, LinesJoinSamplesFromTheSecondSampleAfterARestart) {
  sample(at(0), {"5", "-5", "0"});
  EXPECT_EQ(count_colour(kTrace[0]), 0);
  EXPECT_EQ(count_colour(kTrace[1]), 0);
  sample(at(10), {"5", "-5", "0"});
  EXPECT_EQ(image().pixelColor(0, 25), kTrace[0]);
  EXPECT_EQ(image().pixelColor(9, 25), kTrace[0]);
  EXPECT_EQ(image().pixelColor(5, 75), kTrace[1]);
  EXPECT_EQ(count_in_column(5, kTrace[0]), 1);
}

TEST_F(GraphPlotTest, DotsArePixels) {
  w->cb_style->setChecked(true);
  ASSERT_EQ(state().graph_style, 1);
  sample(at(0));
  sample(at(10), {"5", "0", "-5"});
  EXPECT_EQ(count_colour(kTrace[0]), 1);
  EXPECT_EQ(count_colour(kTrace[1]), 1);
  EXPECT_EQ(count_colour(kTrace[2]), 1);
  EXPECT_EQ(count_in_column(9, kTrace[2]), 1);
}

TEST_F(GraphPlotTest, FarValuesAreLimitedAndARangeOfZeroIsNeverDrawn) {
  channel(3).range = 0;
  sample(at(0), {"1000000", "-1000000", "5"});
  EXPECT_EQ(channel(1).last_y, -10);
  EXPECT_EQ(channel(2).last_y, 11);
  for (int k = 1; k <= 20; ++k) sample(at(k), {"1000000", "-1000000", "5"});
  EXPECT_EQ(count_colour(kTrace[0]), 0);
  EXPECT_EQ(count_colour(kTrace[1]), 0);
  EXPECT_EQ(count_colour(kTrace[2]), 0);
}

TEST_F(GraphPlotTest, AFieldThatIsNoNumberKeepsTheValueAndLeavesTheChannelUndrawn) {
  sample(at(0), {"2", "3", "4"});
  sample(at(10), {"abc", "1e7", "4"});
  EXPECT_EQ(channel(1).value, 2);
  EXPECT_EQ(channel(2).value, 3);
  EXPECT_EQ(count_colour(kTrace[0]), 0);
  EXPECT_EQ(file_rows().back(), std::to_string(at(10)) + ",2,3,4");
}

TEST(GraphRowDue, ThinsTheGraphFileByTheSecondsBoxText) {
  struct Case {
    const char* text;
    int every;
  };
  const Case cases[] = {{"150", 2}, {"250", 2},   {"350", 4}, {"99", 1},
                        {"abc", 1}, {"1e300", 10000}, {"-500", 1}, {"100", 1}};
  for (const Case& c : cases) EXPECT_EQ(ostrel::graph_row_every(c.text), c.every) << c.text;
}

TEST_F(GraphPlotTest, TheFirstSampleAfterARestartIsStoredAndThenEveryFourthUntilTheBoxChanges) {
  quietly_set_text(w->txt_time, "350");
  for (int k = 0; k < 9; ++k) sample(at(k), {std::to_string(k), "0", "0"});
  quietly_set_text(w->txt_time, "150");  // from sample 9 on, every second one
  for (int k = 9; k < 12; ++k) sample(at(k), {std::to_string(k), "0", "0"});
  std::vector<std::string> rows = file_rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], std::to_string(at(0)) + ",0,0,0");
  EXPECT_EQ(rows[1], std::to_string(at(4)) + ",4,0,0");
  EXPECT_EQ(rows[2], std::to_string(at(8)) + ",8,0,0");
  EXPECT_EQ(rows[3], std::to_string(at(10)) + ",10,0,0");
}

TEST_F(GraphPlotTest, AnXYPlotDropsASampleWhoseXIsNoNumber) {
  w->x_axis_channel = 0;
  channel(3).plot = false;
  w->graph.reset_graph(true, true);
  EXPECT_EQ(state().scale_left, -10);
  EXPECT_EQ(state().scale_width, 20);
  EXPECT_FALSE(w->lb_graph_time_beg->isVisibleTo(w.get()));
  sample(at(0), {"0", "5", "5"});
  sample(at(1), {"x", "5", "5"});
  EXPECT_EQ(w->points_plotted, 1);
  EXPECT_EQ(file_rows().size(), 1u);
  sample(at(2), {"5", "-5", "5"});
  // Channel 2 from (0, 0.25) to (5, 0.75): pixels 100..150 of a 200 wide box.
  EXPECT_EQ(image().pixelColor(100, 25), kTrace[1]);
  EXPECT_EQ(image().pixelColor(140, 65), kTrace[1]);
  EXPECT_EQ(count_colour(kTrace[0]), 0);  // X is not drawn
}

TEST_F(GraphPlotTest, AnXChannelWithoutItsModuleTurnsTheGraphBackToTheTimeAxis) {
  w->x_axis_channel = 1;
  channel(2).present = false;
  w->graph.reset_graph(true, true);
  EXPECT_EQ(w->x_axis_channel, -1);
  EXPECT_EQ(state().scale_width, 10);
}

TEST_F(GraphPlotTest, TheXYGridIsDrawnInvertedOnAClearRequest) {
  w->x_axis_channel = 0;
  w->menu_view[13]->setChecked(true);
  w->graph.reset_graph(true, true);
  w->btn_clrscrn->click();
  sample(at(0), {"0", "20", "20"});  // the Y channels far off the top
  // Lines at every tenth of the box, dashed one pixel on, one off.
  const QRgb black = QColor(0, 0, 0).rgb();
  EXPECT_EQ(image().pixelColor(20, 0).rgb(), black);
  EXPECT_EQ(image().pixelColor(20, 1).rgb(), kBack.rgb());
  EXPECT_EQ(image().pixelColor(20, 2).rgb(), black);
  EXPECT_EQ(image().pixelColor(22, 10).rgb(), black);
  EXPECT_EQ(image().pixelColor(23, 10).rgb(), kBack.rgb());
  // Where a horizontal dash crosses a vertical one the pixel is inverted twice.
  EXPECT_EQ(image().pixelColor(20, 10).rgb(), kBack.rgb());
}

TEST_F(GraphPlotTest, AReplotDrawsTheGraphFileAgain) {
  for (int k = 0; k <= 150; ++k) sample(at(k), {std::to_string(k % 10 - 5), "0", "0"});
  w->polling = true;
  w->graph.replot_graph_file();
  EXPECT_TRUE(w->polling);
  EXPECT_EQ(w->loop_state.replot_depth, 0);
  EXPECT_GT(count_colour(kTrace[0]), 150);
  EXPECT_EQ(count_colour(kRed), 0);  // a replot draws no cursor
}

TEST_F(GraphPlotTest, AReplotRequestedDuringItsYieldStartsItOverAndLeavesTheFileForAppending) {
  for (int k = 0; k <= 250; ++k) sample(at(k % 200), {std::to_string(k % 10 - 5), std::to_string(k % 7), "0"});
  w->graph.replot_graph_file();
  const QImage once = image();

  w->polling = true;
  int yields = 0;
  bool paused_during_yield = false;
  QTimer again;
  QObject::connect(&again, &QTimer::timeout, [&] {
    if (w->loop_state.replot_depth == 0) return;
    ++yields;
    paused_during_yield = !w->polling;
    if (yields == 1) w->graph.replot_graph_file();  // does not nest
    EXPECT_EQ(w->loop_state.replot_depth, yields == 1 ? 2 : 1);
  });
  again.start(0);
  w->graph.replot_graph_file();
  again.stop();
  // 251 rows: one yield at row 100, the pass from the start again yields at 100 and 200.
  EXPECT_EQ(yields, 3);
  EXPECT_TRUE(paused_during_yield);
  EXPECT_TRUE(w->polling);
  EXPECT_EQ(w->loop_state.replot_depth, 0);
  EXPECT_EQ(image(), once);

  const size_t rows = file_rows().size();
  sample(at(199) + 1);
  EXPECT_EQ(file_rows().size(), rows + 1);
}

TEST_F(GraphPlotTest, TheGraphFileUsesAPointUnderACommaLocale) {
  zelm_test::CommaLocale comma;
  sample(at(0), {"1.5", "-0.25", "1e-3"});
  library::flush_file(w->graph.state().graph_file_number);
  QFile f(QString::fromStdString(w->graph.graph_file_path()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().toStdString(), std::to_string(at(0)) + ",1.5,-0.25,0.001\r\n");
  channel(1).value = 0;
  w->graph.replot_graph_file();
  EXPECT_EQ(channel(1).value, 1.5f);
  EXPECT_EQ(channel(3).value, 0.001f);
}

TEST_F(GraphPlotTest, ASampleAsksToRepaintOnlyTheStripItChanged) {
  w->show();
  QCoreApplication::processEvents();
  struct Spy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
      return false;
    }
  } spy;
  w->pic->installEventFilter(&spy);
  // The graph repaints at most every 25 ms: each sample's repaint may wait.
  auto wait_for_paint = [&] {
    QElapsedTimer waited;
    waited.start();
    while (spy.painted.isEmpty() && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  sample(at(0));
  wait_for_paint();
  spy.painted = QRegion();
  sample(at(50), {"1", "1", "1"});
  wait_for_paint();
  const QRect r = spy.painted.boundingRect();
  EXPECT_FALSE(r.isEmpty());
  EXPECT_LE(r.width(), 60);
  EXPECT_GE(r.right(), 51);
  w->pic->removeEventFilter(&spy);
}

}  // namespace
