#include "dialogs/frm_ruxe.h"

#include <QApplication>
#include <cmath>
#include <vector>

#include "dialogs/shared_state.h"
#include "library/colour.h"
#include "library/gib.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "library/wait.h"
#include "link/connection.h"
#include "link/numeric.h"
#include "link/words.h"

namespace dialogs {

namespace {

namespace cf = zlink::cal_flags;

constexpr int32_t kRefusedColour = 0x0000FF;  // red
constexpr int kScaleParts = 10;

// Places in twips: left, top, width, height.
struct Place {
  double left, top, width, height;
};
constexpr Place kRangeTitlePlace = {120, 60, 1395, 195};
constexpr Place kRangePlace = {120, 300, 1395, 1020};
constexpr Place kFullScaleTitlePlace = {1620, 60, 1335, 195};
constexpr Place kFullScalePlace = {1620, 300, 1335, 345};
constexpr Place kUnitPlace = {3000, 300, 1335, 255};
constexpr Place kNextPlace = {1680, 1320, 1575, 375};
constexpr Place kExitPlace = {3360, 1320, 975, 375};
constexpr double kDesignWidth = 4425, kDesignHeight = 1755;

void place(QWidget* w, const Place& p) { library::set_bounds(w, p.top, p.left, p.height, p.width); }

// A finite non-zero number in single precision.
std::optional<float> divisor(const std::string& text) {
  std::optional<double> v = library::parse_number(text);
  if (!v) return std::nullopt;
  auto f = static_cast<float>(*v);
  if (!std::isfinite(f) || f == 0) return std::nullopt;
  return f;
}

int16_t gain(float full_scale, float scale) {
  return static_cast<int16_t>(zlink::round_to_int16(static_cast<double>(full_scale / scale) + 0.5));
}

}  // namespace

std::optional<GainPair> current_amp_gain_pair(std::string_view full_scale, std::string_view scale_pair) {
  std::optional<double> fs = library::parse_number(full_scale);
  if (!fs || !std::isfinite(static_cast<float>(*fs))) return std::nullopt;
  std::vector<std::string> parts(kScaleParts + 1);
  if (library::split_text(std::string(scale_pair), ",", parts) < 2) return std::nullopt;
  std::optional<float> p1 = divisor(parts[0]), p2 = divisor(parts[1]);
  if (!p1 || !p2) return std::nullopt;
  const auto f = static_cast<float>(*fs);
  return GainPair{gain(f, *p1), gain(f, *p2)};
}

bool same_gains(const std::optional<GainPair>& a, const std::optional<GainPair>& b) {
  return a && b && a->g1 == b->g1 && a->g2 == b->g2;
}

frm_ruxe::frm_ruxe(QWidget* owner)
    : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Calibrate", .close_box = true, .f12 = false}) {
  setWindowTitle("none");
  lb_input_range = new QLabel("Input Range", this);
  lb_input_range->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  place(lb_input_range, kRangeTitlePlace);
  ls_range = new QListWidget(this);
  place(ls_range, kRangePlace);
  add_editing(ls_range);
  on_entry_selected(ls_range, [this](int index) { range_clicked(index); });
  lb_fullscale = new QLabel("Full Scale", this);
  lb_fullscale->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  place(lb_fullscale, kFullScaleTitlePlace);
  txt_fullscale = new library::TextBox(this);
  place(txt_fullscale, kFullScalePlace);
  add_editing(txt_fullscale);
  connect(txt_fullscale, &QLineEdit::textChanged, this, &frm_ruxe::full_scale_typed);
  lb_unit = new QLabel(this);
  place(lb_unit, kUnitPlace);
  place(btn_next, kNextPlace);
  place(btn_exit, kExitPlace);
  library::set_width(this, kDesignWidth);
  library::set_height(this, kDesignHeight);
}

void frm_ruxe::load_controls() {
  closing_ = Closing::open;
  cal_flags_text_ = read(channel_key("CF"));
  gains_at_load_ = read_gain_pair();
  ls_range->clear();
  for (const char* name : cf::kRuxeRangeNames) ls_range->addItem(name);
  lb_unit->setText(QString::fromLatin1(read(channel_key("UN"))));
  word_at_load_ = library::hex_to_long(cal_flags_text_);
  word_ = word_at_load_;
  // A range field of 4 to 7 has no entry: the list shows none.
  select_entry(ls_range, zlink::field_get(word_, cf::kRuxeRange));
  txt_fullscale->setText(QString::fromLatin1(read(channel_key("FS"))));
}

std::optional<GainPair> frm_ruxe::read_gain_pair() {
  std::string full_scale = read(channel_key("FS"));
  return current_amp_gain_pair(full_scale, read(channel_key("SC")));
}

// The range replaces bits 24-26; bit 27 is written as 0, the rest kept.
void frm_ruxe::range_clicked(int index) {
  if (!loaded_flag()) return;
  word_ = zlink::field_put(index, cf::kRuxeRange) + (word_ & cf::kRuxeKept);
  write(channel_key("CF") + library::to_hex(word_, cf::kDigits));
}

// Judged on every change: a full scale above 0 and at most 1,000,000 is
// written at once as its number text; any other text turns the box red and
// writes nothing, so that a text on its way to a valid one ("0." on the way
// to "0.5") never reaches the instrument.
void frm_ruxe::full_scale_typed() {
  float value = 0;
  const std::string text = txt_fullscale->text().toLatin1().toStdString();
  const bool passed = library::check_number_text(text, value, library::rule_above_0, "").empty();
  library::set_back_colour(
      txt_fullscale, passed ? QApplication::palette().color(QPalette::Base) : library::bgr_colour(kRefusedColour));
  if (passed && loaded_flag()) write(channel_key("FS") + library::single_text(value));
}

// Every way out runs the close step once and then closes; a request made
// while the step runs waits for it.
bool frm_ruxe::may_leave(Leave) {
  if (closing_ == Closing::running) return false;
  if (closing_ == Closing::open) {
    closing_ = Closing::running;
    close_step();
    closing_ = Closing::done;
  }
  return true;
}

// The amplifier is adjusted when the range or the gains changed, and the
// analog outputs are readjusted after the dialog when the gains it ends
// with differ from those it opened with. While the Edit menus are locked
// nothing is adjusted.
void frm_ruxe::close_step() {
  const std::optional<GainPair> gains = read_gain_pair();
  if (!edits_unlocked()) return;
  if (word_at_load_ == word_ && same_gains(gains, gains_at_load_)) return;
  library::show_wait_box("Adjusting The RUXE", "Please Wait while the RUXE is adjusted", channel_key("CL") + "A");
  if (!same_gains(read_gain_pair(), gains_at_load_)) dialogs::analog_adjust_pending = true;
}

}  // namespace dialogs
