/*
 * Builds the FOMY calibration window and carries its settings to and from one channel. The
 * constructor wires the controls to their writes; load_controls() then fills them from the FS, CC,
 * UN and CF readings. A number box writes its own value and then asks for a recompute, while a
 * change of a flag, option or input type sends the whole CF word, put together from copy_ and the
 * present state of those controls. The firmware version decides whether the transducer value is
 * read from the channel or taken from the full scale.
 */
#include "dialogs/frm_fomy.h"

#include <array>

#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/text_values.h"
#include "link/connection.h"
#include "link/numeric.h"
#include "link/words.h"

namespace dialogs {

namespace {

namespace cf = zlink::cal_flags;

constexpr float kRecomputeTimeOut = 0.5f;

// Places in twips: left, top, width, height.
struct Place {
  double left, top, width, height;
};
// set_bounds() takes top, left, height, width, so the fields of Place, which start with left, are
// reordered here.
void place(QWidget* w, const Place& p) { library::set_bounds(w, p.top, p.left, p.height, p.width); }

// The three columns: caption, box and units label, by element of the arrays.
struct Column {
  const char* caption;
  double left;
  const char* key;  // of the box's write
  int row;          // constant letter of the key, -1 for none
  const char* tool_tip;
  bool right_aligned;
};
// The element order is that of txt_value, not the order on screen: element 1, the frequency,
// stands rightmost at 3540 and element 2, the value, in the middle at 1800. load_controls() and
// full_scale_written() use these numbers directly, so reordering the table breaks them.
const std::array<Column, 3> kColumns = {{
    {"Full Scale", 120, "FS", -1, "", true},
    {"Xdcr Frequency", 3540, "CC", 0, "The frequency in Hz, that corresponds to the \"Xdcr Value\"", false},
    {"Xdcr Value", 1800, "CC", 1, "An convienient value in engineering unit to calibrate the Xdcr at", true},
}};
// The units labels by element: below the full scale, the value, the frequency.
constexpr std::array<double, 3> kUnitLefts = {120, 1800, 3540};
constexpr double kColumnWidth = 1455, kRowHeight = 360;
constexpr double kCaptionTop = 120, kBoxTop = 420, kUnitTop = 780;

const std::array<const char*, 2> kFlagCaptions = {"Inverted Polarity", "Filtered "};
const std::array<const char*, 2> kLowestCaptions = {"1% of FS", "0.01% of FS"};

// Calibration constant B exists above this firmware; at or below the
// layout gate the value box follows the full scale.
bool reads_transducer_value() {
  return zlink::version_above(zlink::instrument_version(), zlink::gate::frequency_fixup);
}
// The gate here is frequency_layout, not the frequency_fixup of reads_transducer_value(), so
// neither test can stand in for the other's negation.
bool value_follows_full_scale() {
  return !zlink::version_above(zlink::instrument_version(), zlink::gate::frequency_layout);
}

}  // namespace

int32_t fomy_word(int32_t copy, bool inverted, bool filtered, int input_type, bool lowest_001) {
  // Adding works like OR only while the parts share no bits; a bit present both in kFomyKept and
  // in a flag would carry into the bit above it.
  return (copy & cf::kFomyKept) + library::value_if(inverted, cf::kFomyInverted) +
         library::value_if(filtered, cf::kFomyFiltered) + put_field_or_kept(input_type, copy, cf::kFomyInputType) +
         library::value_if(lowest_001, cf::kFomyLowest);
}

frm_fomy::frm_fomy(QWidget* owner)
    : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Calibrate", .close_box = true, .f12 = true}) {
  setWindowTitle("Calibrate FOMY");
  lb_value.resize(kColumns.size());
  txt_value.resize(kColumns.size());
  for (size_t i = 0; i < kColumns.size(); ++i) {
    const Column& c = kColumns[i];
    lb_value[i] = new QLabel(c.caption, this);
    lb_value[i]->setAlignment(Qt::AlignCenter);
    place(lb_value[i], {c.left, kCaptionTop, kColumnWidth, kRowHeight});
    txt_value[i] = new library::TextBox(this);
    if (c.right_aligned) txt_value[i]->setAlignment(Qt::AlignRight);
    library::set_tool_tip(txt_value[i], c.tool_tip);
    place(txt_value[i], {c.left, kBoxTop, kColumnWidth, kRowHeight});
  }
  // Unit label 1 belongs to box 2 and unit label 2 to box 1, because kUnitLefts runs from left to
  // right.
  for (size_t i = 0; i < kUnitLefts.size(); ++i) {
    lb_unit.push_back(new QLabel(this));
    lb_unit[i]->setAlignment(Qt::AlignCenter);
    place(lb_unit[i], {kUnitLefts[i], kUnitTop, kColumnWidth, kRowHeight});
  }
  lb_unit[2]->setText("Hz");
  lb_eq = new QLabel("=", this);
  lb_eq->setAlignment(Qt::AlignCenter);
  place(lb_eq, {3300, 420, 195, 360});
  add_number_box(txt_value[0],
                 {.key = "FS", .rule = library::rule_above_0, .after_write = [this](float) { full_scale_written(); }});
  for (size_t i = 1; i < kColumns.size(); ++i)
    add_number_box(txt_value[i], {.key = kColumns[i].key,
                                  .rule = library::rule_above_0,
                                  .row = kColumns[i].row,
                                  .after_write = [this](float) { recompute(); }});

  for (size_t i = 0; i < kFlagCaptions.size(); ++i) {
    auto* box = new QCheckBox(kFlagCaptions[i], this);
    place(box, {120, 1440 + 405 * static_cast<double>(i), 1815, 375});
    // The handler does not ask which control changed and rereads them all, since they share one
    // word.
    connect(box, &QCheckBox::toggled, this, [this] { write_frequency_input_flags(); });
    cb_flag.push_back(box);
  }
  add_editing(cb_flag);

  lb_threshold = new QLabel("Input Type", this);
  lb_threshold->setAlignment(Qt::AlignCenter);
  place(lb_threshold, {2100, 1440, 1755, 255});
  ls_threshold = new QListWidget(this);
  place(ls_threshold, {2100, 1680, 1755, 1740});
  add_editing(ls_threshold);
  on_entry_selected(ls_threshold, [this](int) { write_frequency_input_flags(); });

  fr_zero_return = new QGroupBox("Lowest Freq.", this);
  place(fr_zero_return, {180, 2280, 1695, 1155});
  for (size_t i = 0; i < kLowestCaptions.size(); ++i) {
    auto* option = new QRadioButton(kLowestCaptions[i], fr_zero_return);
    place(option, {120, 300 + 420 * static_cast<double>(i), 1515, 300});
    rb_zero_return.push_back(option);
  }
  add_editing(rb_zero_return);
  on_option_selected(rb_zero_return, [this](int) { write_frequency_input_flags(); });

  place(btn_next, {540, 3600, 1575, 435});
  place(btn_exit, {2280, 3600, 1575, 435});
  library::set_width(this, 5295);
  library::set_height(this, 4200);
}

void frm_fomy::load_controls() {
  // The names must be in the list before read_flags() selects one; clearing first keeps a repeated
  // load from adding them twice.
  ls_threshold->clear();
  for (const char* name : cf::kFomyInputNames) ls_threshold->addItem(name);
  txt_value[0]->setText(QString::fromLatin1(read(channel_key("FS"))));
  txt_value[1]->setText(QString::fromLatin1(read(channel_key("CC") + "A")));
  if (reads_transducer_value()) {
    txt_value[2]->setText(QString::fromLatin1(read(channel_key("CC") + "B")));
  } else {
    txt_value[2]->setText(txt_value[0]->text());
    txt_value[2]->setEnabled(false);
  }
  const QString units = QString::fromLatin1(read(channel_key("UN")));
  lb_unit[0]->setText(units);
  lb_unit[1]->setText(units);
  read_flags();
}

void frm_fomy::read_flags() {
  copy_ = read_word(channel_key("CF"));
  // setChecked() emits toggled when the state changes and so reaches the write handler; its
  // loaded_flag() test keeps a half-filled dialog from being sent.
  cb_flag[0]->setChecked((copy_ & cf::kFomyInverted) != 0);
  cb_flag[1]->setChecked((copy_ & cf::kFomyFiltered) != 0);
  select_option(rb_zero_return, (copy_ & cf::kFomyLowest) != 0 ? 1 : 0);
  select_entry(ls_threshold, zlink::field_get(copy_, cf::kFomyInputType));
}

void frm_fomy::write_frequency_input_flags() {
  if (!loaded_flag()) return;
  // The new word becomes the base of the next one, so an input type kept for lack of a list
  // selection survives repeated writes.
  copy_ = fomy_word(copy_, cb_flag[0]->isChecked(), cb_flag[1]->isChecked(), selected_entry(ls_threshold),
                    rb_zero_return[1]->isChecked());
  write(channel_key("CF") + library::to_hex(copy_, cf::kDigits));
  recompute();
}

void frm_fomy::recompute() { write(channel_key("CL") + "A", kRecomputeTimeOut); }

void frm_fomy::full_scale_written() {
  // Box 2 copies the text of the full scale box, as at load, so both show the same digits.
  if (value_follows_full_scale()) txt_value[2]->setText(txt_value[0]->text());
  recompute();
}

}  // namespace dialogs
