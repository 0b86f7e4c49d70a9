// The logic I/O dialogs' bit grid: its places from a plan and the row words
// it shows and reads back.
#include "dialogs/bit_grid.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "library/colour.h"
#include "library/layout_kit.h"

namespace dialogs {
namespace {

// A heading gives its text, its first column, a shift to the left and a width: "Logic Inputs"
// starts at column_left(12) - 240 = 4040.
const GridPlan kPlan = {.label_left = 100,
                        .first_top = 500,
                        .label_width = 1000,
                        .label_height = 240,
                        .row_step = 240,
                        .pair_gap = 60,
                        .button_gap = 60,
                        .number_width = 240,
                        .headings = {{"Logic Outputs", 0, 0, 1440}, {"Logic Inputs", 12, 240, 1440}}};

// A pair gap follows every two rows: row 5 is at 500 + 5 * 240 + 2 * 60 = 1820. Column 0 starts
// after label and gap, 100 + 1000 + 60 = 1160, and column 6 at 1160 + 6 * 240 + 120 = 2720.
TEST(BitGridPlan, RowsAndColumnsStandByTheirConstants) {
  struct Row {
    int row;
    double top;
  } rows[] = {{0, 500}, {1, 740}, {2, 1040}, {3, 1280}, {5, 1820}};
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(row_top(kPlan, r.row), r.top) << r.row;
  // A further 120 before columns 6 and 12.
  struct Column {
    int column;
    double left;
  } columns[] = {{0, 1160}, {1, 1400}, {5, 2360}, {6, 2720}, {11, 3920}, {12, 4280}, {15, 5000}};
  for (const Column& c : columns) EXPECT_DOUBLE_EQ(column_left(kPlan, c.column), c.left) << c.column;
  // The numbers start again at 1 after six columns, so 16 columns read as groups of 6, 6 and 4.
  std::string numbers;
  for (int c = 0; c < 16; ++c) numbers += column_number(c);
  EXPECT_EQ(numbers, "1234561234561234");
}

TEST(BitGrid, ShowsWordsAndStatesAndReadsThemBack) {
  QWidget parent;
  BitGrid grid(16);
  std::vector<int> clicks;
  grid.build(&parent, 3, true, [&](int i) { clicks.push_back(i); });
  // Three rows are built but two are laid out, so row 2 must be hidden, and the column numbers and
  // bottom() must follow row 1.
  grid.lay_out(kPlan, 2);
  ASSERT_EQ(grid.buttons.size(), 48u);
  EXPECT_FALSE(grid.button(2, 0)->isVisibleTo(&parent));
  EXPECT_TRUE(grid.button(1, 15)->isVisibleTo(&parent));
  EXPECT_NEAR(library::top(grid.column_numbers[0]), row_top(kPlan, 1) + 240, library::twips_per_pixel());
  EXPECT_NEAR(grid.bottom(), row_top(kPlan, 1) + 480, 1e-9);
  EXPECT_NEAR(grid.right(), column_left(kPlan, 12) - 240 + 1440, 1e-9);
  EXPECT_NEAR(library::left(grid.headings[1]), column_left(kPlan, 12) - 240, library::twips_per_pixel());
  // Headings over neighbouring groups (as in the patterns dialog): each as
  // wide as its text, clear of the next one by a margin.
  {
    GridPlan close = kPlan;
    close.headings = {{"Logic Outputs", 0, 0, 1440}, {"Internal Matrix", 6, 0, 1440}, {"Logic Inputs", 12, 240, 1440}};
    QWidget other;
    BitGrid patterns(16);
    patterns.build(&other, 2, true, [](int) {});
    patterns.lay_out(close, 2);
    ASSERT_EQ(patterns.headings.size(), 3u);
    for (size_t h = 0; h < 3; ++h) {
      const QLabel* heading = patterns.headings[h];
      EXPECT_GE(library::width(heading), library::text_width(heading->font(), heading->text().toStdString()));
      if (h < 2) {
        EXPECT_LT(heading->geometry().right(), patterns.headings[h + 1]->geometry().left()) << h;
      }
    }
  }

  // The leftmost column is bit 0. The words cover no bit, both ends (0x8001), the middle group
  // alone (0x0FC0, bits 6 to 11), all bits and a mixture.
  for (int32_t word : {0x0000, 0x8001, 0x0FC0, 0xFFFF, 0x1234}) {
    grid.show_word(1, word);
    EXPECT_EQ(grid.row_word(1), word) << word;
  }
  grid.show_word(0, 0x0003);
  EXPECT_EQ(grid.row_states(0), "11--------------");
  EXPECT_EQ(library::back_colour(grid.button(0, 1)), QColor(255, 0, 0));
  EXPECT_FALSE(library::painted_flat(grid.button(0, 2)));
  // A short string leaves the remaining columns unset. '0' has a colour of its own but adds
  // nothing to the word: the ones in columns 0 and 3 give 1 + 8 = 0x0009.
  grid.show_states(0, "10-1");
  EXPECT_EQ(grid.row_states(0), "10-1------------");
  EXPECT_EQ(library::back_colour(grid.button(0, 1)), QColor(0, 255, 0));
  EXPECT_EQ(grid.row_word(0), 0x0009);

  grid.button(1, 3)->click();
  // The callback gets one running index, row * 16 + column: 1 * 16 + 3 = 19.
  EXPECT_EQ(clicks, std::vector<int>{19});
  // A second build adds nothing and sets the enabled state of every element.
  grid.build(&parent, 3, false, [](int) {});
  EXPECT_EQ(grid.buttons.size(), 48u);
  EXPECT_FALSE(grid.button(2, 15)->isEnabled());
}

}  // namespace
}  // namespace dialogs
