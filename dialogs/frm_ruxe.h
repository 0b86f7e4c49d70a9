#pragma once
// The DC current amplifier dialog (RUXE): the input range, a field of the
// channel's calibration flags, and the full scale. The instrument adjusts
// the amplifier once, when the dialog closes, and only when the range or the
// amplifier's gains (judged from the full scale and the scale pair "SC<n>")
// changed while it was open.

#include <QLabel>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/dialog_frame.h"

namespace dialogs {

struct GainPair {
  int16_t g1 = 0;  // positive readings
  int16_t g2 = 0;  // negative readings
};
// The gains from the replies of "FS<n>" and "SC<n>": the full scale divided
// by each of the first two numbers of the pair, plus 0.5, by
// `zlink::round_to_int16`. Nothing when the full scale is not a number or
// the pair does not begin with two finite non-zero numbers.
std::optional<GainPair> current_amp_gain_pair(std::string_view full_scale, std::string_view scale_pair);
// Equal gains; a pair that could not be worked out equals none.
bool same_gains(const std::optional<GainPair>& a, const std::optional<GainPair>& b);

class frm_ruxe : public DialogFrame {
  Q_OBJECT
 public:
  explicit frm_ruxe(QWidget* owner = nullptr);

  QLabel* lb_input_range;
  QListWidget* ls_range;
  QLabel* lb_fullscale;
  library::TextBox* txt_fullscale;
  QLabel* lb_unit;

  // The calibration flags as last written (or as read at load).
  int32_t current_cal_flags() const { return word_; }

 protected:
  void load_controls() override;
  bool may_leave(Leave how) override;

 private:
  std::optional<GainPair> read_gain_pair();
  void range_clicked(int index);
  void full_scale_typed();
  void close_step();

  enum class Closing { open, running, done };
  Closing closing_ = Closing::open;
  std::string cal_flags_text_;  // the "CF<n>" reply at load
  int32_t word_at_load_ = 0;
  int32_t word_ = 0;
  std::optional<GainPair> gains_at_load_;
};

}  // namespace dialogs
