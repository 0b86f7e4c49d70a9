#pragma once
// The bit grids of the logic I/O dialogs: one small button per bit of a row
// word (bit c in column c), a label before each row, headings over the
// column groups and the column numbers under the last row in use. A button's
// caption is the bit's state and its colour follows the caption; both are
// set only through `library::cycle_button_state`.
//
//   BitGrid grid(16);
//   grid.build(frame, 11, edits_unlocked(), [this](int i) { clicked(i); });
//   grid.lay_out(kPlan, rows_in_use);     // places, hides the rows not in use
//   grid.show_word(r, word);              // "1" on red, "-" on the face
//   int32_t w = grid.row_word(r);         // bit c when button c shows "1"

#include <QLabel>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/form.h"

namespace dialogs {

inline constexpr double kBitButton = 240;  // every grid button is 240 x 240 twips
inline constexpr double kGroupGap = 120;   // a further gap before columns 6 and 12
inline constexpr int kGroupColumns = 6;
inline constexpr double kHeadingHeight = 240;
inline constexpr double kNumberHeight = 240;
// Where a dialog's grids start inside their frames: the row labels' left
// edge, and the first row below the frame's caption and the headings.
inline constexpr double kGridLabelLeft = 120;
inline constexpr double kGridFirstTop = 540;

// A heading over a group of columns.
struct GridHeading {
  const char* text;
  int column;    // the group's first column
  double shift;  // twips further left than that column
  double width;
};

// Where a grid's pieces stand, in twips inside its frame.
struct GridPlan {
  double label_left = 0;
  double first_top = 0;  // top of row 0
  double label_width = 0;
  double label_height = 0;
  double row_step = 0;      // from one row's top to the next
  double pair_gap = 0;      // further space after every second row
  double button_gap = 0;    // from a label's right edge to the row's first button
  double number_width = 0;  // the column numbers' width
  std::vector<GridHeading> headings;
};

// The top of row r, and the left of column c.
double row_top(const GridPlan& plan, int row);
double column_left(const GridPlan& plan, int column);
// The number under column c: (c mod 6) + 1.
std::string column_number(int column);

class BitGrid;
// A width for the row labels of `grids` that holds the widest of their
// captions, and one layout margin.
double row_label_width(std::initializer_list<const BitGrid*> grids);

class BitGrid {
 public:
  explicit BitGrid(int columns) : columns_(columns) {}

  // Creates, on `parent`, what the grid does not have yet of `rows` rows:
  // the buttons (enabled as `enabled`, each element like element 0), the
  // row labels, the headings and the column numbers. A click on button i
  // calls `clicked`(i).
  void build(QWidget* parent, int rows, bool enabled, const std::function<void(int)>& clicked);
  // Places everything by `plan`; rows from `rows_in_use` on are hidden.
  void lay_out(const GridPlan& plan, int rows_in_use);

  int columns() const { return columns_; }
  int rows_built() const { return static_cast<int>(row_labels.size()); }
  // The column numbers' bottom and the rightmost heading's right edge.
  double bottom() const { return bottom_; }
  double right() const { return right_; }

  library::CommandButton* button(int row, int column) const {
    return buttons[static_cast<size_t>(row * columns_ + column)];
  }
  // One state character for each button of a row ("1" red, "0" green, else
  // the face), and the row's captions in column order.
  void show_states(int row, const std::string& states);
  std::string row_states(int row) const;
  // A row word: "1" where its bit is set, "-" where it is clear.
  void show_word(int row, int32_t word);
  int32_t row_word(int row) const;

  std::vector<library::CommandButton*> buttons;  // index row x columns + column
  std::vector<QLabel*> row_labels;
  std::vector<QLabel*> headings;
  std::vector<QLabel*> column_numbers;

 private:
  int columns_;
  QWidget* parent_ = nullptr;
  double bottom_ = 0;
  double right_ = 0;
};

}  // namespace dialogs
