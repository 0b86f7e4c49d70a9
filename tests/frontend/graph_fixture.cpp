/*
 * Builds the main window on the base fixture's connection and gives all three channels the same
 * scale and a box of fixed size, so a test can work out which pixel a value lands on. SetUp must
 * finish before a test feeds samples, since they go straight into the window's graph. Results are
 * then read back from the canvas image and from the graph file.
 */
#include "tests/frontend/graph_fixture.h"

#include <QFile>

#include "library/colour.h"
#include "library/files.h"
#include "link/profile.h"

namespace zelm_test {

const QColor GraphFixture::kTrace[3] = {QColor(0, 0, 255), QColor(255, 0, 255), QColor(0, 128, 0)};
const QColor GraphFixture::kBack(255, 255, 255);

void GraphFixture::SetUp() {
  InstrumentFixture::SetUp();
  // No graph test is about time-outs: a slow answer on a loaded machine
  // must not become a time-out box.
  zlink::set_least_reply_wait(kGenerousReplyWait);
  connect();
  w = std::make_unique<ostrel::frm_ostrel>();
  w->build_channel_displays();
  w->graph.connect_controls();
  for (int n = 1; n <= 3; ++n) {
    ostrel::channel_trace& c = channel(n);
    c.present = c.plot = c.display = true;
    c.upper_limit = 10;
    c.lower_limit = -10;
    // Written by hand because setting the limits as plain fields does not derive it: 10 - (-10) =
    // 20, so a value of 5 lies (10 - 5) / 20 = 0.25 down the box.
    c.range = 20;
    c.trace_colour = library::colour_bgr(kTrace[n - 1]);
    c.number_format = "0.00";
  }
  w->graph.create_graph_file(root());
  w->pic->set_back_colour(kBack);
  quietly_set_text(w->txt_time, "10");
  state().seconds_per_screen = 10;
  state().graph_style = 0;
  size_box(200, 100);
}

void GraphFixture::TearDown() {
  w.reset();
  InstrumentFixture::TearDown();
}

void GraphFixture::size_box(int width, int height) {
  w->pic->setGeometry(w->pic->x(), w->pic->y(), width, height);
  w->pic->canvas().resize(QSize(width, height));
  w->pic->canvas().clear();
  // Keeps the control handlers quiet during the restart; the flag ends up false whatever it was
  // before.
  w->controls_updating = true;
  w->graph.reset_graph(false, true);
  w->controls_updating = false;
}

void GraphFixture::quietly_set_text(QLineEdit* box, const std::string& text) {
  const bool was = w->controls_updating;
  w->controls_updating = true;
  box->setText(QString::fromStdString(text));
  w->controls_updating = was;
}

void GraphFixture::sample(int32_t counter, const std::array<std::string, 3>& values, bool saved) {
  w->graph.plot_sample(counter, values, saved);
}

std::vector<std::string> GraphFixture::file_rows() const {
  library::flush_file(w->graph.state().graph_file_number);  // the store keeps its rows in a buffer
  QFile f(QString::fromStdString(w->graph.graph_file_path()));
  std::vector<std::string> rows;
  if (!f.open(QIODevice::ReadOnly)) return rows;
  const QByteArray all = f.readAll();
  // The text after the last line break is an empty piece, so empty rows are dropped; a file that
  // cannot be opened also gives no rows.
  for (const QByteArray& line : all.split('\n')) {
    std::string row = line.toStdString();
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

int GraphFixture::count_in_column(int x, const QColor& colour) const {
  int found = 0;
  for (int y = 0; y < image().height(); ++y) {
    if (image().pixelColor(x, y).rgb() == colour.rgb()) ++found;
  }
  return found;
}

int GraphFixture::count_colour(const QColor& colour) const {
  int found = 0;
  for (int x = 0; x < image().width(); ++x) found += count_in_column(x, colour);
  return found;
}

}  // namespace zelm_test
