#include "dialogs/frm_io.h"

#include <algorithm>

#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/words.h"

namespace dialogs {

namespace {

namespace ia = zlink::input_action_row;
namespace oe = zlink::output_event_row;

// Places inside the frames, in twips.
constexpr double kLabelHeight = 300;
constexpr double kRowStep = 300;
constexpr double kButtonGap = 120;
constexpr double kNumberWidth = 240;
constexpr double kButtonWidth = 1515, kButtonHeight = 435;

const std::vector<GridHeading> kInputHeadings = {
    {"Logic Outputs", 0, 0, 1440}, {"Internal Matrix", 6, 0, 1440}, {"Logic Inputs", 12, 120, 1200}};
const std::vector<GridHeading> kOutputHeadings = {{"Logic Outputs", 0, 0, 1440}, {"Internal Matrix", 6, 0, 1440}};

GridPlan plan(double label_width, const std::vector<GridHeading>& headings) {
  return {.label_left = kGridLabelLeft,
          .first_top = kGridFirstTop,
          .label_width = label_width,
          .label_height = kLabelHeight,
          .row_step = kRowStep,
          .pair_gap = 0,
          .button_gap = kButtonGap,
          .number_width = kNumberWidth,
          .headings = headings};
}

}  // namespace

frm_io::frm_io(QWidget* owner)
    : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Logic I/O", .close_box = true, .f12 = false}) {
  setWindowTitle("Logic I/O");
  fr_input_actions = new QGroupBox("Input Actions", this);
  fr_output_events = new QGroupBox("Output Events", this);
  library::set_bounds(btn_next, 0, 0, kButtonHeight, kButtonWidth);
  library::set_bounds(btn_exit, 0, 0, kButtonHeight, kButtonWidth);
}

// The grids are built and laid out before the words are read.
void frm_io::load_controls() {
  input_rows_ = ia::row_count(zlink::current_module_type());
  build_grids();
  size_window();
  read_io_matrix();
  set_tab_order();
}

void frm_io::build_grids() {
  ia_.build(fr_input_actions, static_cast<int>(ia::kActionNames.size()), edits_unlocked(),
            [this](int i) { bit_clicked(ia_, "IA", i); });
  for (size_t r = 0; r < ia::kActionNames.size(); ++r) lb_ia[r]->setText(ia::kActionNames[r]);
  oe_.build(fr_output_events, oe::kRows, edits_unlocked(), [this](int i) { bit_clicked(oe_, "OE", i); });
  // Each odd row is the even row above it with "Not " before it.
  for (size_t r = 0; r < static_cast<size_t>(oe::kRows); r += 2) {
    lb_oe[r]->setText(oe::kEventNames[r]);
    lb_oe[r + 1]->setText("Not " + lb_oe[r]->text());
  }
  const double label_width = row_label_width({&ia_, &oe_});
  ia_.lay_out(plan(label_width, kInputHeadings), input_rows_);
  oe_.lay_out(plan(label_width, kOutputHeadings), oe::kRows);
}

// The frames round their grids, the output frame under the input frame; the
// two buttons right of the output frame.
void frm_io::size_window() {
  const double m = library::layout_margin();
  const double input_numbers_top = ia_.bottom() - kNumberHeight;
  library::set_bounds(fr_input_actions, m, m, input_numbers_top + 1.5 * kNumberHeight, ia_.right() + 3 * m);
  const double output_top = library::top(fr_input_actions) + library::height(fr_input_actions);
  library::set_bounds(fr_output_events, output_top, m, oe_.bottom() + m, oe_.right() + 3 * m);
  const double output_right = library::left(fr_output_events) + library::width(fr_output_events);
  const double frame_width = library::width(this) - library::scale_width(this);
  // Wider where the title bar needs it for the channel's caption.
  setWindowTitle(QString::fromLatin1(zlink::channel_title("Logic I/O")));
  const double client_width =
      std::max(output_right + library::width(btn_exit) + 2 * m, library::caption_scale_width(this));
  library::set_width(this, frame_width + client_width);
  library::set_top(btn_next, output_top + m);
  library::set_left(btn_next, client_width - m - library::width(btn_next));
  library::set_bounds(btn_exit, library::top(btn_next) + library::height(btn_next), library::left(btn_next), 0, 0);
}

void frm_io::read_io_matrix() {
  for (int r = 0; r < input_rows_; ++r) ia_.show_word(r, read_word(zlink::row_command("IA", channel(), r)));
  for (int r = 0; r < oe::kRows; ++r) oe_.show_word(r, read_word(zlink::row_command("OE", channel(), r)));
}

// Input buttons row by row, then the output buttons, then the two buttons.
void frm_io::set_tab_order() {
  std::vector<QWidget*> order(btn_ia.begin(), btn_ia.begin() + input_rows_ * ia_.columns());
  order.insert(order.end(), btn_oe.begin(), btn_oe.end());
  order.push_back(btn_next);
  order.push_back(btn_exit);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Toggles the bit and writes its whole row, rebuilt from the captions.
// Whatever the write's outcome, the button keeps its new state.
void frm_io::bit_clicked(BitGrid& grid, const char* key, int index) {
  if (!loaded_flag()) return;
  library::cycle_button_state(grid.buttons[static_cast<size_t>(index)], "-1");
  const int row = index / grid.columns();
  write(zlink::row_command(key, channel(), row) + library::to_hex(grid.row_word(row), ia::kDigits));
}

}  // namespace dialogs
