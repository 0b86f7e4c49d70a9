#include "dialogs/frm_chn.h"

#include <array>

#include "library/colour.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/number_format.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/numeric.h"
#include "link/technician.h"
#include "link/words.h"

namespace dialogs {

namespace {

namespace lc = zlink::limit_control_byte;
namespace ck = zlink::key_display_byte;

constexpr int kFilterEntries = 11;  // 0.1 Hz up to the module's top entry
constexpr int kTopFilter = kFilterEntries - 1;
constexpr int kPlainResolutions = 4;
constexpr int kTechResolutions = 7;  // then "None"
constexpr int kResolutionDigits = 4;
constexpr int kPatternDigits = 6;
constexpr int kUnitsLength = 5;
constexpr int32_t kFilterMessageStyle = library::mb_scheme_red;

const std::array<const char*, kTopFilter> kFilterNames = {"0.1Hz", "0.2Hz", "0.5Hz", "1 Hz",  "2 Hz",
                                                          "5 Hz",  "10 Hz", "20 Hz", "50 Hz", "100 Hz"};

// The check boxes: caption, the word (LC or CK) and the bit each stands for.
struct Flag {
  const char* caption;
  bool limit_control;
  int32_t bit;
};
const std::array<Flag, 8> kFlags = {{
    {"Latch &High Limit", true, lc::kLatchHigh},
    {"Latch &Low Limit", true, lc::kLatchLow},
    {"&Absolute limits", true, lc::kAbsolute},
    {"&Tare key doesn't tare", false, ck::kTareDisabled},
    {"&Reset doesn't clear tare", false, ck::kResetKeepsTare},
    {"Don't &flash backlight on limit violation", true, lc::kNoFlash},
    {"&Max/min on raw data", false, ck::kRawMaxMin},
    {"Reset key resets &Counter", false, ck::kResetCounter},
}};
constexpr size_t kRawMaxMinBox = 6;
constexpr size_t kResetCounterBox = 7;

// The number boxes by element: label element, caption, key and rule.
struct Limit {
  size_t label;
  const char* caption;
  const char* key;
  int32_t rule;
};
const std::array<Limit, 4> kLimits = {{
    {0, "High Limit", "HL", library::rule_any},
    {2, "Low Limit", "LL", library::rule_any},
    {1, "High Hysteresis", "HH", library::rule_at_least_0},
    {3, "Low Hysteresis", "LH", library::rule_at_least_0},
}};

// Places in twips: left, top, width, height.
struct Place {
  double left, top, width, height;
};
constexpr Place kLabelPlaces[4] = {{0, 540, 960, 315}, {2340, 540, 1680, 315}, {0, 900, 960, 315},
                                   {2340, 900, 1680, 315}};
constexpr Place kInputPlaces[4] = {{1020, 540, 1215, 315}, {1020, 900, 1215, 315}, {4080, 540, 1215, 315},
                                   {4080, 900, 1215, 315}};
constexpr double kFlagLeft = 5400, kFlagTop = 540, kFlagStep = 360, kFlagWidth = 3660, kFlagHeight = 315;
constexpr double kOptionLeft = 120, kOptionTop = 300, kOptionStep = 300, kOptionWidth = 1995, kOptionHeight = 255;

void place(QWidget* w, const Place& p) { library::set_bounds(w, p.top, p.left, p.height, p.width); }

std::string latin1(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

std::string top_filter_name(const std::string& module) {
  if (module == zlink::module_code::kFomy || module == zlink::module_code::kWepi) return "NONE";
  if (module == zlink::module_code::kRont) return "1000 Hz";
  return "200 Hz";
}

std::string units_text(const std::string& typed) {
  std::string text;
  for (char c : typed)
    if (c >= ' ' && c <= '~' && text.size() < kUnitsLength) text += c;
  return text;
}

frm_chn::frm_chn(QWidget* owner)
    : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Settings", .close_box = true, .f12 = false}) {
  setWindowTitle("Channel Setup");
  lb_box.resize(kLimits.size());
  txt_input.resize(kLimits.size());
  for (size_t i = 0; i < kLimits.size(); ++i) {
    const Limit& limit = kLimits[i];
    QLabel*& label = lb_box[limit.label];
    label = new QLabel(limit.caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);  // beside its box, clear of the window's edge
    place(label, kLabelPlaces[limit.label]);
    txt_input[i] = new library::TextBox(this);
    place(txt_input[i], kInputPlaces[i]);
    add_number_box(txt_input[i], {.key = limit.key, .rule = limit.rule, .check_while_typing = true});
  }
  Label4 = new QLabel("Units", this);
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  place(Label4, {2340, 180, 1680, 315});
  txt_unit = new library::TextBox(this);
  txt_unit->setMaxLength(kUnitsLength);
  txt_unit->set_select_on_focus(true);
  place(txt_unit, {4080, 180, 1215, 315});
  add_editing(txt_unit);
  connect(txt_unit, &library::TextBox::lost_focus, this, &frm_chn::write_units);

  fr_limit_data = new QGroupBox("&Data for limit checking", this);
  place(fr_limit_data, {120, 1440, 2235, 1935});
  for (size_t i = 0; i < lc::kLimitDataNames.size(); ++i) {
    auto* option = new QRadioButton(lc::kLimitDataNames[i], fr_limit_data);
    place(option, {kOptionLeft, kOptionTop + kOptionStep * static_cast<double>(i), kOptionWidth, kOptionHeight});
    rb_limit_data.push_back(option);
  }
  add_editing(rb_limit_data);
  on_option_selected(rb_limit_data, [this](int) {
    if (loaded_flag()) write_limit_and_key_flags();
  });

  lb_filter = new QLabel("Filter", this);
  place(lb_filter, {2520, 1260, 1095, 240});
  ls_filter = new QListWidget(this);
  place(ls_filter, {2520, 1500, 1095, 2700});
  add_editing(ls_filter);
  // No loaded test: the load's own selection writes the filter back.
  on_entry_selected(ls_filter, [this](int index) { write_filter(index); });

  lb_display = new QLabel("Display Resolution", this);
  lb_display->setWordWrap(true);
  place(lb_display, {3900, 1320, 1155, 480});
  ls_display = new QListWidget(this);
  place(ls_display, {3900, 1800, 1155, 1020});
  add_editing(ls_display);
  on_entry_selected(ls_display, [this](int) {
    if (loaded_flag()) write_limit_and_key_flags();
  });

  for (size_t i = 0; i < kFlags.size(); ++i) {
    auto* box = new QCheckBox(kFlags[i].caption, this);
    place(box, {kFlagLeft, kFlagTop + kFlagStep * static_cast<double>(i), kFlagWidth, kFlagHeight});
    connect(box, &QCheckBox::toggled, this, [this] {
      if (loaded_flag()) write_limit_and_key_flags();
    });
    cb_stuff.push_back(box);
  }
  add_editing(cb_stuff);

  place(btn_next, {6000, 3480, 1515, 435});
  place(btn_exit, {7560, 3480, 1515, 435});
  library::set_width(this, 9180);
  library::set_height(this, 4500);
}

void frm_chn::load_controls() {
  const bool filtered = channel() != 3;
  ls_filter->setVisible(filtered);
  lb_filter->setVisible(filtered);
  cb_stuff[kRawMaxMinBox]->setVisible(filtered);
  cb_stuff[kResetCounterBox]->setVisible(zlink::current_module_type() == zlink::module_code::kWepi);

  fill_filter_list();
  fill_display_list();
  for (size_t i = 0; i < kLimits.size(); ++i)
    txt_input[i]->setText(QString::fromLatin1(read(channel_key(kLimits[i].key))));
  std::string units = read(channel_key("UN"));
  while (!units.empty() && units.back() == ' ') units.pop_back();
  txt_unit->setText(QString::fromLatin1(units));
  read_limit_control();
  read_key_display();
  if (filtered) read_filter();
}

void frm_chn::fill_filter_list() {
  ls_filter->clear();
  for (const char* name : kFilterNames) ls_filter->addItem(name);
  ls_filter->addItem(QString::fromLatin1(top_filter_name(read(channel_key("TY")))));
}

void frm_chn::fill_display_list() {
  ls_display->clear();
  auto full_scale = static_cast<float>(library::parse_number(read(channel_key("FS"))).value_or(0));
  const bool technician = zlink::tech_bit2();
  const int entries = technician ? kTechResolutions : kPlainResolutions;
  const std::string pattern = library::number_format_pattern(full_scale, kPatternDigits, false);
  for (int i = 0; i < entries; ++i) {
    double step = zlink::display_resolution(full_scale, static_cast<int16_t>(i), kResolutionDigits);
    ls_display->addItem(QString::fromLatin1(library::format_number(step, pattern)));
  }
  if (technician) {
    ls_display->addItem("None");
    library::set_back_colour(ls_display, library::bgr_colour(zlink::tech_key_colour()));
  }
  select_entry(ls_display, -1);
}

void frm_chn::read_limit_control() {
  lc_read_ = read_word(channel_key("LC"));
  for (size_t i = 0; i < kFlags.size(); ++i)
    if (kFlags[i].limit_control) cb_stuff[i]->setChecked((lc_read_ & kFlags[i].bit) != 0);
  select_option(rb_limit_data, zlink::field_get(lc_read_, lc::kLimitData));
}

void frm_chn::read_key_display() {
  ck_read_ = read_word(channel_key("CK"));
  for (size_t i = 0; i < kFlags.size(); ++i)
    if (!kFlags[i].limit_control) cb_stuff[i]->setChecked((ck_read_ & kFlags[i].bit) != 0);
  select_entry(ls_display, ck::resolution_index(ck_read_));
}

void frm_chn::read_filter() {
  int32_t filter = read_word(channel_key("FL"));
  if (filter < 0 || filter >= kFilterEntries) {
    library::show_message_box("Filter Setting (" + library::int_text(filter) +
                                  ") out of range!\r\nDefaulting to highest filter setting",
                              "OK", kFilterMessageStyle, "", "Courier New", 0, 8, 36);
    filter = kTopFilter;
  }
  select_entry(ls_filter, filter);
}

void frm_chn::lay_out() {
  const int rows = zlink::tech_bit3() || zlink::tech_bit2() ? 9 : 5;
  library::set_height(ls_display, library::height(ls_filter) * rows / kFilterEntries);
}

// Both words, LC first. A field whose value had no entry (limit data 5 to
// 7, a resolution beyond the list) goes back as it was read.
void frm_chn::write_limit_and_key_flags() {
  int32_t limit = 0, key = 0;
  for (size_t i = 0; i < kFlags.size(); ++i)
    (kFlags[i].limit_control ? limit : key) += library::value_if_checked(cb_stuff[i], kFlags[i].bit);
  limit += put_field_or_kept(selected_option(rb_limit_data), lc_read_, lc::kLimitData);
  key += put_field_or_kept(selected_entry(ls_display), ck_read_, ck::kResolution);
  write(channel_key("LC") + library::to_hex(limit, lc::kDigits));
  write(channel_key("CK") + library::to_hex(key, ck::kDigits));
}

void frm_chn::write_filter(int index) { write(channel_key("FL") + library::to_hex(index, 2)); }

void frm_chn::write_units() {
  write(zlink::units_command(channel(), units_text(latin1(txt_unit->text()))));
}

}  // namespace dialogs
