#include "dialogs/frm_anachn.h"

#include "dialogs/shared_state.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "link/words.h"

namespace dialogs {

namespace {
constexpr int kOutputs = 2;
constexpr int kChannels = 3;
constexpr double kFrameLeft[kOutputs] = {120, 2160};
constexpr double kFrameTop = 180, kFrameWidth = 1755, kFrameHeight = 1695;
constexpr double kOptionLeft = 120, kOptionWidth = 1515, kOptionHeight = 315;
constexpr double kOptionTops[kChannels] = {300, 750, 1200};

std::string output_key(int output) { return "A" + std::to_string(output + 1); }
}  // namespace

frm_anachn::frm_anachn(QWidget* owner) : DialogFrame(owner, {.per_channel = false, .close_box = false, .f12 = false}) {
  setWindowTitle("Channels driving the Analog Outputs");
  for (int output = 0; output < kOutputs; ++output) {
    auto* frame = new QGroupBox(QString("Analog Output %1").arg(output + 1), this);
    library::set_bounds(frame, kFrameTop, kFrameLeft[output], kFrameHeight, kFrameWidth);
    fr_ana.push_back(frame);
    for (int c = 0; c < kChannels; ++c) {
      auto* option = new QRadioButton(frame);
      library::set_bounds(option, kOptionTops[c], kOptionLeft, kOptionHeight, kOptionWidth);
      rb_chn1.push_back(option);
    }
    on_option_selected(output_group(output), [this, output](int c) { source_chosen(output * kChannels + c); });
  }
  add_editing(rb_chn1);
  library::set_bounds(btn_exit, 1980, 2580, 375, 1335);
  library::set_width(this, 3990);
  library::set_height(this, 2430);
}

std::vector<QRadioButton*> frm_anachn::output_group(int output) const {
  auto first = rb_chn1.begin() + output * kChannels;
  return {first, first + kChannels};
}

void frm_anachn::load_controls() {
  for (int c = 0; c < kChannels; ++c) {
    bool fitted = read("TY" + std::to_string(c + 1)) != zlink::module_code::kNone;
    for (int output = 0; output < kOutputs; ++output) {
      QRadioButton* option = rb_chn1[static_cast<size_t>(output * kChannels + c)];
      option->setText(QString("Channel %1").arg(c + 1));
      option->setEnabled(fitted && edits_unlocked());
    }
  }
  for (int output = 0; output < kOutputs; ++output) read_source(output);
}

// The driving channel in either reply form (two hex digits, or the record
// of a "+" unit); a value without an option of this output selects nothing.
void frm_anachn::read_source(int output) {
  std::optional<int> channel = zlink::record::analog_output_channel(read(output_key(output)));
  select_option(output_group(output), channel.value_or(-1));
}

void frm_anachn::source_chosen(int element) {
  if (!loaded_flag() || !edits_unlocked()) return;
  int output = element / kChannels;
  write(output_key(output) + library::to_hex(element % kChannels, 2));
  dialogs::analog_adjust_pending = true;
  dialogs::config_modified = true;
}

}  // namespace dialogs
