#pragma once
// The main window against the simulator, with its channel displays built,
// a graph box of a known size, and the graph file in the test's folder;
// samples go straight to the graph.

#include <QImage>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frm_ostrel.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace zelm_test {

class GraphFixture : public InstrumentFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  ostrel::Graph& graph() { return w->graph; }
  ostrel::graph_state& state() { return w->graph.state(); }
  ostrel::channel_trace& channel(int n) { return w->channels[static_cast<size_t>(n - 1)]; }
  const QImage& image() const { return w->pic->canvas().image(); }

  // A graph box of `width` x `height` pixels, on the time axis, then restarted.
  void size_box(int width, int height);
  // Sets a control's text with the change handlers held off.
  void quietly_set_text(QLineEdit* box, const std::string& text);
  void sample(int32_t counter, const std::array<std::string, 3>& values = {"0", "0", "0"}, bool saved = false);
  // The graph file's rows as they stand now.
  std::vector<std::string> file_rows() const;
  // Pixels in column `x` of the graph box that have `colour`.
  int count_in_column(int x, const QColor& colour) const;
  int count_colour(const QColor& colour) const;

  // Channels 1..3 are plotted with limits 10 .. -10 in these colours.
  static const QColor kTrace[3];
  static const QColor kBack;

  ScriptedBoxes boxes;
  std::unique_ptr<ostrel::frm_ostrel> w;
};

}  // namespace zelm_test
