/*
 * Builds grids of bit buttons, places them by a plan and converts between row words and button
 * captions. `build` comes first, since `lay_out` uses the widgets and the parent it leaves behind;
 * `lay_out` can then run again with another plan or row count. The captions are the only store of
 * the bits: `show_word` and `show_states` set them, and `row_word` and `row_states` read them
 * back.
 */
#include "dialogs/bit_grid.h"

#include <QLabel>
#include <algorithm>
#include <vector>

#include "library/layout_kit.h"
#include "link/numeric.h"

namespace dialogs {

namespace {
// A heading's text width, to the next whole pixel.
double text_room(const QLabel* heading) {
  return library::text_width(heading->font(), heading->text().toStdString()) + library::pixels_to_twips(1);
}
}  // namespace

double row_top(const GridPlan& plan, int row) {
  // The integer division adds one gap per finished pair: row 5 lies five steps and two gaps below
  // row 0.
  return plan.first_top + plan.row_step * row + plan.pair_gap * (row / 2);
}

double column_left(const GridPlan& plan, int column) {
  double left = plan.label_left + plan.label_width + plan.button_gap + kBitButton * column;
  // Column 7 starts 7 x 240 + 120 = 1800 twips right of column 0.
  return left + kGroupGap * (column / kGroupColumns);
}

std::string column_number(int column) { return std::to_string(column % kGroupColumns + 1); }

double row_label_width(std::initializer_list<const BitGrid*> grids) {
  double widest = 0;
  for (const BitGrid* grid : grids)
    for (const QLabel* label : grid->row_labels)
      widest = std::max(widest, library::text_width(label->font(), label->text().toLatin1().toStdString()));
  return widest + library::layout_margin();
}

void BitGrid::build(QWidget* parent, int rows, bool enabled, const std::function<void(int)>& clicked) {
  // Starting at the rows already built makes a repeated call add only the missing ones; older
  // buttons keep the handler they were made with.
  for (int r = rows_built(); r < rows; ++r) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // level with the row's buttons
    row_labels.push_back(label);
    for (int c = 0; c < columns_; ++c) {
      auto* b = new library::CommandButton(parent);
      b->setAutoDefault(false);
      // Taken before the push, so it equals row x columns + column, the order `button` relies on.
      const int index = static_cast<int>(buttons.size());
      // The handler is captured by copy, because the reference passed in may be gone when a click
      // arrives.
      QObject::connect(b, &QPushButton::clicked, b, [clicked, index] { clicked(index); });
      buttons.push_back(b);
    }
  }
  for (int c = static_cast<int>(column_numbers.size()); c < columns_; ++c) {
    auto* number = new QLabel(QString::fromLatin1(column_number(c)), parent);
    number->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column_numbers.push_back(number);
  }
  // Covers the buttons of earlier calls too, so a repeated call can change their state.
  for (library::CommandButton* b : buttons) b->setEnabled(enabled);
  parent_ = parent;
}

void BitGrid::lay_out(const GridPlan& plan, int rows_in_use) {
  for (int r = 0; r < rows_built(); ++r) {
    const bool used = r < rows_in_use;
    const double top = row_top(plan, r);
    QLabel* label = row_labels[static_cast<size_t>(r)];
    library::set_bounds(label, top, plan.label_left, plan.label_height, plan.label_width);
    label->setVisible(used);
    for (int c = 0; c < columns_; ++c) {
      library::CommandButton* b = button(r, c);
      library::set_bounds(b, top, column_left(plan, c), kBitButton, kBitButton);
      b->setVisible(used);
    }
  }
  // Expects at least one row in use; the numbers move up when rows are hidden.
  const double numbers_top = row_top(plan, rows_in_use - 1) + plan.label_height;
  for (int c = 0; c < columns_; ++c) {
    double centre = column_left(plan, c) + kBitButton / 2;
    library::set_bounds(column_numbers[static_cast<size_t>(c)], numbers_top, centre - plan.number_width / 2,
                        kNumberHeight, plan.number_width);
  }
  bottom_ = numbers_top + kNumberHeight;
  right_ = 0;
  // Each heading over its first column (or shifted left as planned), never
  // over the text of the heading before, and as wide as planned unless that
  // reaches the next heading.
  std::vector<double> lefts;
  // All left edges are settled first, because a heading's width depends on where the next one
  // starts.
  for (size_t h = 0; h < plan.headings.size(); ++h) {
    const GridHeading& g = plan.headings[h];
    // Headings are created here, at the first layout that needs them, on the parent kept by
    // `build`.
    if (h >= headings.size()) headings.push_back(new QLabel(parent_));
    headings[h]->setText(g.text);
    double left = column_left(plan, g.column) - g.shift;
    if (h > 0) left = std::max(left, lefts.back() + text_room(headings[h - 1]) + plan.button_gap);
    lefts.push_back(left);
  }
  for (size_t h = 0; h < plan.headings.size(); ++h) {
    const GridHeading& g = plan.headings[h];
    double width = g.width;
    // A planned 1500 is cut to 1200 when the next heading starts 1200 further right, and a plan
    // narrower than the text grows to fit it. The last heading keeps its planned width.
    if (h + 1 < lefts.size()) width = std::max(std::min(width, lefts[h + 1] - lefts[h]), text_room(headings[h]));
    library::set_bounds(headings[h], plan.first_top - kHeadingHeight, lefts[h], kHeadingHeight, width);
    right_ = std::max(right_, lefts[h] + g.width);  // the frames keep the planned room
  }
}

void BitGrid::show_states(int row, const std::string& states) {
  // A string shorter than the row leaves the remaining buttons as they were; extra characters are
  // ignored.
  for (int c = 0; c < columns_ && c < static_cast<int>(states.size()); ++c)
    library::cycle_button_state(button(row, c), std::string(1, states[static_cast<size_t>(c)]));
}

std::string BitGrid::row_states(int row) const {
  std::string states;
  for (int c = 0; c < columns_; ++c) states += button(row, c)->text().toLatin1().toStdString();
  return states;
}

void BitGrid::show_word(int row, int32_t word) {
  std::string states;
  // Column 0 is the lowest bit: word 5 in six columns shows "1-1---".
  for (int c = 0; c < columns_; ++c) states += (word & zlink::shift_bits(1, c)) ? '1' : '-';
  show_states(row, states);
}

int32_t BitGrid::row_word(int row) const {
  int32_t word = 0;
  // A "0" caption counts as clear just like "-"; `row_states` keeps the two apart.
  for (int c = 0; c < columns_; ++c)
    if (button(row, c)->text() == "1") word |= zlink::shift_bits(1, c);
  return word;
}

}  // namespace dialogs
