#include "dialogs/frm_patt.h"

#include <string>

#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/words.h"

namespace dialogs {

namespace {

namespace pw = zlink::pattern_word;

// Places inside the frames, in twips.
constexpr double kLabelHeight = 240;
constexpr double kDefinitionStep = 300;
constexpr double kOutputStep = 240;
constexpr double kPairGap = 60;
constexpr double kNumberWidth = 240;
constexpr double kExitWidth = 975, kExitHeight = 435;

const std::vector<GridHeading> kDefinitionHeadings = {
    {"Logic Outputs", 0, 0, 1440}, {"Internal Matrix", 6, 0, 1440}, {"Logic Inputs", 12, 240, 1440}};
const std::vector<GridHeading> kOutputHeadings = {{"Logic Outputs", 0, 0, 1440}, {"Internal Matrix", 6, 0, 1440}};

GridPlan plan(double label_width, double row_step, double pair_gap, const std::vector<GridHeading>& headings) {
  return {.label_left = kGridLabelLeft,
          .first_top = kGridFirstTop,
          .label_width = label_width,
          .label_height = kLabelHeight,
          .row_step = row_step,
          .pair_gap = pair_gap,
          .button_gap = library::layout_margin(),
          .number_width = kNumberWidth,
          .headings = headings};
}

size_t word_index(int pattern, int word) { return static_cast<size_t>(pw::kWordsPerPattern * pattern + word); }

}  // namespace

frm_patt::frm_patt(QWidget* owner) : DialogFrame(owner, {.per_channel = false, .close_box = false, .f12 = false}) {
  setWindowTitle("System Patterns");
  fr_pd = new QGroupBox(this);
  fr_po = new QGroupBox(this);
  library::set_bounds(btn_exit, 0, 0, kExitHeight, kExitWidth);
}

void frm_patt::load_controls() {
  patterns_ = pw::pattern_count(zlink::instrument_version());
  state_machine_ = (read_word("SS") & zlink::system_options_word::kStateMachine) != 0;
  setWindowTitle("System Logic I/O");
  fr_pd->setTitle(state_machine_ ? "Define Patterns" : "Pattern Definitions");
  fr_po->setTitle(state_machine_ ? "State Outputs" : "Pattern Outputs");
  read_patterns();
  build_grids();
  size_window();
  set_tab_order();
  show_patterns();
}

void frm_patt::read_patterns() {
  words_.assign(static_cast<size_t>(pw::kWordsPerPattern * patterns_), 0);
  for (size_t i = 0; i < words_.size(); ++i)
    words_[i] = read_word(zlink::system_row_command("SP", static_cast<int>(i)));
}

void frm_patt::build_grids() {
  pd_.build(fr_pd, patterns_, edits_unlocked(), [this](int i) { definition_clicked(i); });
  po_.build(fr_po, 2 * patterns_, edits_unlocked(), [this](int i) { output_clicked(i); });
  set_captions();
  const double label_width = row_label_width({&pd_, &po_});
  pd_.lay_out(plan(label_width, kDefinitionStep, 0, kDefinitionHeadings), patterns_);
  po_.lay_out(plan(label_width, kOutputStep, kPairGap, kOutputHeadings), 2 * patterns_);
}

// "Pattern1"; "Pattern1 OUT" (or "State1 OUT") and "Not " before it.
void frm_patt::set_captions() {
  const std::string output_word = state_machine_ ? "State" : "Pattern";
  for (int k = 0; k < patterns_; ++k) {
    const std::string number = std::to_string(k + 1);
    lb_pd[static_cast<size_t>(k)]->setText(QString::fromLatin1("Pattern" + number));
    QLabel* matched = lb_po[static_cast<size_t>(2 * k)];
    matched->setText(QString::fromLatin1(output_word + number + " OUT"));
    lb_po[static_cast<size_t>(2 * k + 1)]->setText("Not " + matched->text());
  }
}

// Each frame ends one margin below its column numbers and reaches three
// margins past its rightmost heading; Exit in the bottom right corner.
void frm_patt::size_window() {
  const double m = library::layout_margin();
  library::set_bounds(fr_pd, m, m, pd_.bottom() + m, pd_.right() + 3 * m);
  const double output_top = library::top(fr_pd) + library::height(fr_pd);
  library::set_bounds(fr_po, output_top, m, po_.bottom() + m, po_.right() + 3 * m);
  const double client_width = library::left(fr_pd) + library::width(fr_pd) + m;
  const double frame_width = library::width(this) - library::scale_width(this);
  library::set_width(this, frame_width + client_width);
  const double output_bottom = output_top + library::height(fr_po);
  library::set_top(btn_exit, output_bottom - library::height(btn_exit));
  library::set_left(btn_exit, client_width - m - library::width(btn_exit));
}

// Exit first, then the definition buttons, then the output buttons.
void frm_patt::set_tab_order() {
  std::vector<QWidget*> order{btn_exit};
  order.insert(order.end(), btn_pd.begin(), btn_pd.begin() + 16 * patterns_);
  order.insert(order.end(), btn_po.begin(), btn_po.begin() + 24 * patterns_);
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void frm_patt::show_patterns() {
  for (int r = 0; r < 2 * patterns_; ++r) po_.show_word(r, words_[word_index(r / 2, pw::kOutputsMatched + r % 2)]);
  for (int k = 0; k < patterns_; ++k) {
    std::string states;
    for (int c = 0; c < pd_.columns(); ++c)
      states += pw::bit_state(words_[word_index(k, pw::kMatch)], words_[word_index(k, pw::kCare)], c);
    pd_.show_states(k, states);
  }
}

// Every word is rebuilt from the buttons: a match bit only under a care bit,
// output bits 0 to 11 only.
void frm_patt::collect_patterns() {
  for (int k = 0; k < patterns_; ++k) {
    pw::words_from_states(pd_.row_states(k), words_[word_index(k, pw::kMatch)], words_[word_index(k, pw::kCare)]);
    words_[word_index(k, pw::kOutputsMatched)] = po_.row_word(2 * k);
    words_[word_index(k, pw::kOutputsUnmatched)] = po_.row_word(2 * k + 1);
  }
}

// All 4N words in order, changed or not; a refused word's Cancel goes on to
// the next. While the Edit menus are locked nothing is written: the words
// would only come back normalised, or after an ignored read partly made up.
void frm_patt::write_patterns() {
  if (!loaded_flag() || !edits_unlocked()) return;
  collect_patterns();
  for (size_t i = 0; i < words_.size(); ++i)
    write(zlink::system_row_command("SP", static_cast<int>(i)) + library::to_hex(words_[i], pw::kDigits));
}

// Exit writes the patterns, then the dialog closes. Nothing else closes it.
bool frm_patt::may_leave(Leave how) {
  if (how == Leave::exit) write_patterns();
  return how == Leave::exit;
}

void frm_patt::definition_clicked(int index) {
  if (loaded_flag()) library::cycle_button_state(btn_pd[static_cast<size_t>(index)], "0-1");
}

void frm_patt::output_clicked(int index) {
  if (loaded_flag()) library::cycle_button_state(btn_po[static_cast<size_t>(index)], "-1");
}

}  // namespace dialogs
