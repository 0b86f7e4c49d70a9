/*
 * Runs the calibration of one channel of an amplifier or LVDT module. Loading keeps the channel's
 * settings as the texts read, then fills two lists and four value rows from them. The chosen
 * calibration type is turned into layout flags, and cal_fields() derives from these which rows,
 * units, captions and buttons appear. A change after loading marks steps in pending_cal_steps_, a
 * calibration answered with "OK" clears its own, and leaving with marks left offers to send the
 * kept texts back. The lists share one CF word, while a value box writes its own command.
 */
#include "dialogs/frm_pexo.h"

#include <QMouseEvent>
#include <algorithm>

#include "dialogs/shared_state.h"
#include "library/gib.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "library/wait.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/modelzelm.h"
#include "link/numeric.h"

namespace dialogs {

namespace {

namespace cf = zlink::cal_flags;

constexpr size_t kRows = 4;
// Rows run full scale, plus, zero, minus, but steps run zero, plus, minus, so a step number cannot
// be turned into a row number by adding one.
constexpr size_t kFullScaleRow = 0;
constexpr size_t kMinusRow = 3;
constexpr int kSteps = 3;
// calibrate() forms a step's bit as 1 << k, which requires step_zero, step_plus and step_minus to
// be bits 0, 1 and 2.
constexpr int kAllSteps = step_zero | step_plus | step_minus;
// Minus is left out, so a load calibration counts as complete once zero and plus are done, even
// where a minus button is shown.
constexpr int kChangedSteps = step_zero | step_plus;  // what a change leaves to do
constexpr size_t kConstants = 3;
constexpr size_t kPlusConstants = 6;
constexpr float kModuleRecordTimeOut = 0.5f;

// Places in twips: left, top, width, height.
struct Place {
  double left, top, width, height;
};
constexpr Place kTitlePlace = {300, 0, 2235, 255};
constexpr Place kListPlace = {240, 300, 2955, 300};
constexpr double kListRowFactor = 0.9;  // of the design height, per entry
constexpr Place kValuePlace = {120, 1380, 1815, 375};
constexpr Place kBoxPlace = {1980, 1380, 1155, 360};
constexpr Place kUnitPlace = {3180, 1380, 1515, 375};
constexpr double kCalLeft = 3840, kCalWidth = 1935, kCalHeight = 375;
constexpr double kCalTops[kSteps] = {120, 540, 960};
constexpr Place kNextPlace = {2280, 2460, 1695, 435};
constexpr Place kExitPlace = {4080, 2460, 1695, 435};
constexpr double kDesignWidth = 5850, kDesignHeight = 2985;

// Rows: the full scale, then the plus, zero and minus values.
struct Row {
  const char* key;
  int32_t rule;
  // The constant a row shows: its index from "A", standard and "+" edition.
  size_t constant, plus_constant;
};
// On the "+" edition the plus, zero and minus rows show constants 0, 2 and 4, that is A, C and E;
// on the standard edition 0, 1 and 2, that is A, B and C.
constexpr std::array<Row, kRows> kRowTable = {{
    {"FS", library::rule_above_0, 0, 0},
    {"CC", library::rule_above_0, 0, 0},
    {"CC", library::rule_any, 1, 2},
    {"CC", library::rule_below_0, 2, 4},
}};

// The steps: the question for the amplifiers and for SOPT, the wait box of
// the non-load sequence, its prompt, and the name in "... Calibration Done".
struct Step {
  const char* amplifier_question;
  const char* lvdt_question;
  const char* sequence_caption;
  const char* prompt;
  const char* done_name;
};
// Indexed by the step number k, which is also the row number of the CL command and the index in
// btn_pexo_cal, so the three orders have to agree.
constexpr std::array<Step, kSteps> kStepTable = {{
    {"Please unload the transducer", "Please set LVDT @ 0", "Zero Calibration", "Adjusting zero -- Please wait",
     "Zero"},
    {"Please put a + load on the transducer", "Please set LVDT plus", "+ Calibration",
     "Doing the plus calibration -- Please wait", "Plus"},
    {"Please put a - load on the transducer", "Please set LVDT minus", "- Calibration",
     "Doing the minus calibration -- Please wait", "Minus"},
}};
constexpr const char* kLoadStepCaption = "CALIBRATION";

constexpr const char* kLeavePrompt = "Channel not calibrated.\r\nRestore original values?";

void place(QWidget* w, const Place& p) { library::set_bounds(w, p.top, p.left, p.height, p.width); }

bool is_sopt(std::string_view module) { return module == zlink::module_code::kSopt; }
bool is_voltage(std::string_view module) {
  return module == zlink::module_code::kRomb || module == zlink::module_code::kRomk;
}
bool is_dc_strain(std::string_view module) {
  return module == zlink::module_code::kRonk || module == zlink::module_code::kRont;
}

// The usual message box of the dialogs.
int ask(const std::string& prompt, const std::string& buttons) {
  return library::show_message_box(prompt, buttons, 0, "", "Courier New", 0, 8, 36);
}

double bottom(const QWidget* w) { return library::top(w) + library::height(w); }

}  // namespace

int32_t cal_type_flags(std::string_view module, int index, const cf::AmplifierLayout& layout) {
  // SOPT starts with the load flag, so all its types take the load path; index 1 there gives the
  // same flags as index 3 elsewhere. An index of -1, no selection, falls to the default and counts
  // as type 0.
  int32_t flags = is_sopt(module) ? layout.load : 0;
  switch (index) {
    case 1:
      return flags | layout.positive_only;
    case 2:
      return flags | layout.load;
    case 3:
      return flags | layout.load | layout.positive_only;
    case 4:
      return flags | layout.mv_per_v;
    case 5:
      return flags | layout.mv_per_v | layout.positive_only;
    default:
      return flags;
  }
}

CalFields cal_fields(std::string_view module, int32_t type_flags, const cf::AmplifierLayout& layout) {
  const bool mv = (type_flags & layout.mv_per_v) != 0;
  const bool load = (type_flags & layout.load) != 0;
  const bool positive = (type_flags & layout.positive_only) != 0;
  CalFields f;
  // The mV/V types have no zero value to enter, and their values are not in the channel's units,
  // so the units labels go as well.
  f.zero_row = !mv;
  f.plus_unit = !mv;
  f.minus_row = !positive;
  f.minus_unit = !mv && !positive;
  // Without load, the first button runs the whole sequence through run_sequence(), so the other
  // two appear for load types alone.
  f.plus_button = load;
  f.minus_button = load && !positive;
  if (load) {
    f.zero_button_own_place = true;
    f.zero_caption = "Zero Calibration";
    if (is_sopt(module))
      f.row_captions = {"Plus CAL Point", "Zero Point", "Minus CAL Point"};
    else
      f.row_captions = {"Plus Load Value", "Zero Load Value", "Minus Load Value"};
  } else if (mv && is_dc_strain(module)) {
    // The empty zero caption makes show_type_captions() leave that label as it was, which does not
    // show because the zero row is hidden for mV/V types.
    f.zero_caption = "Calibration";
    f.row_captions = {"mV/V at Plus FS", "", "mV/V at Minus FS"};
  } else {
    f.zero_caption = is_voltage(module) ? "Remote Calibration" : "Shunt Calibration";
    f.row_captions = {"Plus CAL Value", "Zero CAL Value", "Minus CAL Value"};
  }
  return f;
}

frm_pexo::frm_pexo(QWidget* owner)
    : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Calibrate", .close_box = false, .f12 = true}) {
  setWindowTitle("PEXO Calibration");
  for (size_t i = 0; i < 2; ++i) {
    auto* title = new QLabel(this);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(title, kTitlePlace);
    lb_title.push_back(title);
    auto* list = new QListWidget(this);
    place(list, kListPlace);
    ls_list.push_back(list);
    add_editing(list);
    on_entry_selected(list, [this](int) { list_clicked(); });
  }
  for (size_t i = 0; i < kRows; ++i) {
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(label, kValuePlace);
    lb_value.push_back(label);
    auto* box = new library::TextBox(this);
    place(box, kBoxPlace);
    txt_value.push_back(box);
    // The write goes through value_left() instead of a fixed key, because the command depends on
    // the edition, which is not known until load.
    add_number_box(box, {.rule = kRowTable[i].rule, .write = [this, i](float value) { value_left(i, value); }});
    // textChanged also fires for setText(), unlike textEdited, so filling the rows at load passes
    // through value_changed() too.
    connect(box, &QLineEdit::textChanged, this, [this, i] { value_changed(i); });
    auto* unit = new QLabel(this);
    unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(unit, kUnitPlace);
    lb_unit.push_back(unit);
  }
  lb_value[kFullScaleRow]->setText("Full Scale");
  const std::array<const char*, kSteps> captions = {"&Zero Calibration", "&Plus Calibration", "&Minus Calibration"};
  for (int k = 0; k < kSteps; ++k) {
    auto* button = new library::CommandButton(this);
    button->setText(captions[static_cast<size_t>(k)]);
    library::set_bounds(button, kCalTops[k], kCalLeft, kCalHeight, kCalWidth);
    connect(button, &QPushButton::clicked, this, [this, k] { calibrate(k); });
    btn_pexo_cal.push_back(button);
  }
  add_editing(btn_pexo_cal);
  place(btn_next, kNextPlace);
  place(btn_exit, kExitPlace);
  library::set_width(this, kDesignWidth);
  library::set_height(this, kDesignHeight);
}

// ---------------------------------------------------------------- load

void frm_pexo::load_controls() {
  // The order matters: the module, layout and edition steer all that follows, and the texts must
  // be read before select_from_cal_flags(), whose selections already write CF. fill_rows() makes
  // all rows visible, so show_cal_fields() has to come after it to hide those the type does not
  // use.
  pending_cal_steps_ = 0;
  module_ = zlink::current_module_type();
  layout_ = cf::amplifier_layout(zlink::instrument_version());
  plus_edition_ = zlink::is_plus_model();
  read_load_time_values();
  fill_lists();
  select_from_cal_flags();
  fill_rows();
  set_tab_order();
  show_cal_fields();
}

void frm_pexo::read_load_time_values() {
  plus_minus_scaling_ = read(channel_key("@A"));
  module_record_ = read(channel_key("@B"));
  cal_flags_text_ = read(channel_key("CF"));
  full_scale_ = read(channel_key("FS"));
  constants_.clear();
  // The "+" edition keeps six constants though its rows show three of them, so that a restore
  // covers the others too.
  const size_t kept = plus_edition_ ? kPlusConstants : kConstants;
  for (size_t i = 0; i < kept; ++i)
    constants_.push_back(read(zlink::row_command("CC", channel(), static_cast<int>(i))));
  cal_flags_read_ = library::hex_to_long(cal_flags_text_);
}

void frm_pexo::fill_lists() {
  lb_title[0]->setText("Calibration Type");
  library::set_width(lb_title[0], library::width(ls_list[0]));
  lb_title[1]->setText("Excitation Frequency");
  library::set_width(lb_title[1], library::width(ls_list[0]));
  for (QListWidget* list : ls_list) list->clear();
  const auto names = cf::amplifier_cal_type_names(module_);
  const int types = cf::amplifier_cal_type_count(module_, zlink::instrument_version());
  for (int i = 0; i < types; ++i) ls_list[0]->addItem(names[static_cast<size_t>(i)]);
  for (const char* name : cf::kExcitationNames) ls_list[1]->addItem(name);
  // A list is made as high as its entries need: at 270 twips each, six entries take 1620.
  for (QListWidget* list : ls_list) library::set_height(list, kListPlace.height * kListRowFactor * list->count());
}

// Each selection runs the lists' handler, which writes the flags: the type
// first, while the excitation list has none yet.
void frm_pexo::select_from_cal_flags() {
  select_entry(ls_list[0], cf::amplifier_cal_type(module_, cal_flags_read_, zlink::instrument_version()));
  select_entry(ls_list[1], zlink::field_get(cal_flags_read_, layout_.excitation));
}

// The units of each row, then the values; the filling counts as a change,
// so the last row filled is the one changed last.
void frm_pexo::fill_rows() {
  for (size_t i = 0; i < kRows; ++i) {
    lb_unit[i]->setText(QString::fromLatin1(read(channel_key("UN"))));
    lb_value[i]->setVisible(true);
    txt_value[i]->setVisible(true);
    lb_unit[i]->setVisible(true);
  }
  for (size_t i = 0; i < kRows; ++i) {
    const Row& row = kRowTable[i];
    const std::string& text =
        i == kFullScaleRow ? full_scale_ : constants_[plus_edition_ ? row.plus_constant : row.constant];
    txt_value[i]->setText(QString::fromLatin1(text));
    // setText() emits no signal when the text is unchanged, so the row is also recorded here; the
    // loop ends with row 3, the minus value.
    changed_last_ = static_cast<int>(i);
  }
}

// "E&xit", the lists, "&Next Channel", the rows, the calibration buttons.
void frm_pexo::set_tab_order() {
  std::vector<QWidget*> order = {btn_exit, ls_list[0], ls_list[1], btn_next};
  order.insert(order.end(), txt_value.begin(), txt_value.end());
  order.insert(order.end(), btn_pexo_cal.begin(), btn_pexo_cal.end());
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// One layout margin round the content: the lists' title below the top, the
// calibration buttons and Exit one margin from the right edge (of a window
// as wide as its caption needs), each row's labels centred on its box, the
// rows shown stacked without gaps and the buttons below the last of them.
void frm_pexo::lay_out() {
  const double margin = library::layout_margin();
  library::set_top(lb_title[0], margin);
  library::set_top(ls_list[0], bottom(lb_title[0]));
  const bool lvdt = is_sopt(module_);
  lb_title[1]->setVisible(lvdt);
  ls_list[1]->setVisible(lvdt);
  double row_top = bottom(ls_list[0]) + margin;
  if (lvdt) {
    library::set_top(lb_title[1], bottom(ls_list[0]) + margin);
    library::set_top(ls_list[1], bottom(lb_title[1]));
    row_top = bottom(ls_list[1]) + margin;
  }
  place_rows(row_top);
}

void frm_pexo::place_rows(double row_top) {
  const double margin = library::layout_margin();
  double rows_bottom = row_top;
  // Hidden rows are placed too but do not advance row_top. With the zero row hidden and a start at
  // 1000, the full scale goes to 1000, plus to 1375, and zero and minus both to 1750.
  for (size_t i = 0; i < kRows; ++i) {
    const double box_height = library::height(txt_value[i]);
    library::set_top(txt_value[i], row_top);
    for (QLabel* label : {lb_value[i], lb_unit[i]}) {
      library::set_height(label, box_height);
      library::set_top(label, row_top);
    }
    // isVisibleTo() is used because isVisible() is false for all controls while the window itself
    // is not yet shown.
    if (!txt_value[i]->isVisibleTo(this)) continue;
    rows_bottom = row_top + box_height;
    row_top += kValuePlace.height;
  }
  const double client_width =
      std::max(kCalLeft + kCalWidth, kExitPlace.left + kExitPlace.width) + margin;
  library::set_width(this, library::width(this) - library::scale_width(this) + client_width);
  const double right = library::scale_width(this) - margin;
  double buttons = rows_bottom + margin;
  for (library::CommandButton* b : btn_pexo_cal) {
    library::set_left(b, right - library::width(b));
    if (b->isVisibleTo(this)) buttons = std::max(buttons, bottom(b) + margin);
  }
  library::set_left(btn_exit, right - library::width(btn_exit));
  library::set_left(btn_next, library::left(btn_exit) - margin - library::width(btn_next));
  library::set_top(btn_next, buttons);
  library::set_top(btn_exit, buttons);
}

// ---------------------------------------------------------------- type

int32_t frm_pexo::cal_type_flags() const {
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  return dialogs::cal_type_flags(module_, selected_entry(ls_list[0]), layout_);
}

bool frm_pexo::load_type() const { return (cal_type_flags() & layout_.load) != 0; }

void frm_pexo::show_cal_fields() {
  // The full scale row, the plus box with its caption and the zero button stay visible for all
  // types, so their visibility is not set here.
  const CalFields f = cal_fields(module_, cal_type_flags(), layout_);
  lb_value[kFullScaleRow]->setText("Full Scale");
  lb_value[2]->setVisible(f.zero_row);
  txt_value[2]->setVisible(f.zero_row);
  lb_unit[2]->setVisible(f.zero_row);
  lb_unit[1]->setVisible(f.plus_unit);
  lb_value[kMinusRow]->setVisible(f.minus_row);
  txt_value[kMinusRow]->setVisible(f.minus_row);
  lb_unit[kMinusRow]->setVisible(f.minus_unit);
  btn_pexo_cal[1]->setVisible(f.plus_button);
  btn_pexo_cal[2]->setVisible(f.minus_button);
}

void frm_pexo::show_type_captions() {
  const CalFields f = cal_fields(module_, cal_type_flags(), layout_);
  const double plus_top = library::top(btn_pexo_cal[1]);
  // Puts the zero button as far above plus as minus is below it: tops of 540 and 960 give 120. For
  // the other types it takes plus's place at 540, which is free because the plus button is then
  // hidden.
  const double own_top = 2 * plus_top - library::top(btn_pexo_cal[2]);
  library::set_top(btn_pexo_cal[0], f.zero_button_own_place ? own_top : plus_top);
  btn_pexo_cal[0]->setText(QString::fromLatin1(f.zero_caption));
  for (size_t i = 0; i < f.row_captions.size(); ++i)
    if (!f.row_captions[i].empty()) lb_value[i + 1]->setText(QString::fromLatin1(f.row_captions[i]));
}

// The word from the one read at load: bits 0-23 kept, the type (and the
// excitation on SOPT) from the lists. A list without a selection gives the
// field as read at load, so that the load's first write, made before the
// excitation list is selected, carries the excitation read.
int32_t frm_pexo::composed_cal_flags() const {
  const std::string version = zlink::instrument_version();
  // Starting from the word read at load, not the last one written, makes the result depend on the
  // present selections and not on earlier choices.
  int32_t word = cal_flags_read_;
  const int excitation = selected_entry(ls_list[1]);
  if (excitation >= 0) word = (word & ~layout_.excitation) | zlink::field_put(excitation, layout_.excitation);
  int type = selected_entry(ls_list[0]);
  if (type < 0) type = cf::amplifier_cal_type(module_, cal_flags_read_, version);
  return cf::put_amplifier_cal_type(module_, word, type, version);
}

// Click of either list, the load's own selections included.
void frm_pexo::list_clicked() {
  // Visibility is settled first because place_rows() stacks the rows by it.
  show_cal_fields();
  show_type_captions();
  if (loaded_flag()) {
    lay_out();  // the rows of the new type, stacked
    fit_height();
  }
  if (loaded_flag()) {
    // Assigned, not cleared step by step: a new type asks for zero and plus again even when one
    // was already done.
    pending_cal_steps_ = kChangedSteps;
    dialogs::analog_adjust_pending = true;
  }
  // This stands outside the loaded_flag() tests, so the selections made during load write as well.
  write(channel_key("CF") + library::to_hex(composed_cal_flags(), cf::kDigits));
}

// ---------------------------------------------------------------- values

void frm_pexo::value_changed(size_t row) {
  changed_last_ = static_cast<int>(row);
  if (!loaded_flag()) return;
  pending_cal_steps_ = kChangedSteps;
  if (row == kFullScaleRow) dialogs::analog_adjust_pending = true;
}

std::string frm_pexo::value_command(size_t row) const {
  const Row& r = kRowTable[row];
  // The full scale takes no constant letter. As an example of the others, the minus row gives E on
  // the "+" edition and C on the standard one.
  if (row == kFullScaleRow) return channel_key(r.key);
  return zlink::row_command(r.key, channel(), static_cast<int>(plus_edition_ ? r.plus_constant : r.constant));
}

// Every box is checked when it loses the focus; only the one changed last
// writes.
void frm_pexo::value_left(size_t row, float value) {
  // Tabbing through boxes that were not edited thus sends nothing. The minus row is the exception
  // right after load, because fill_rows() leaves it as the one changed last.
  if (static_cast<int>(row) != changed_last_) return;
  write(value_command(row) + library::single_text(value));
}

// ---------------------------------------------------------------- steps

void frm_pexo::calibrate(int k) {
  if (!edits_unlocked()) return;
  const bool load = load_type();
  const auto& step = kStepTable[static_cast<size_t>(k)];
  // This is just the pressed button's step at first; run_sequence() takes it by reference and may
  // widen it to all three.
  int steps_done = 1 << k;
  bool go = true;
  if (k == 0 || load) go = ask(is_sopt(module_) ? step.lvdt_question : step.amplifier_question, "OK|Cancel") == 0;
  if (go) {
    setEnabled(false);
    const std::string reply = load ? run_load_step(k) : run_sequence(steps_done);
    if (reply == "OK") {
      ask(std::string(load ? step.done_name : "Channel") + " Calibration Done", "OK");
      pending_cal_steps_ &= ~steps_done;
    }
    setEnabled(true);
  }
  // The test k < 2 guards the index k + 1. The value of `go` is not tested, so after Cancel the
  // focus moves on as well.
  if (zlink::link_error().empty() && k < 2 && load && btn_pexo_cal[static_cast<size_t>(k) + 1]->isVisibleTo(this))
    btn_pexo_cal[static_cast<size_t>(k) + 1]->setFocus(Qt::OtherFocusReason);
  dialogs::analog_adjust_pending = true;
}

std::string frm_pexo::run_load_step(int k) {
  return library::show_wait_box(kLoadStepCaption, kStepTable[static_cast<size_t>(k)].prompt,
                                zlink::row_command("CL", channel(), k));
}

// Zero, plus and (unless positive only) minus in turn; a reply other than
// "OK" ends the sequence there.
std::string frm_pexo::run_sequence(int& steps_done) {
  const bool positive_only = (cal_type_flags() & layout_.positive_only) != 0;
  std::string reply;
  for (int k = 0; k < kSteps; ++k) {
    if (k == 2 && positive_only) break;
    const auto& step = kStepTable[static_cast<size_t>(k)];
    reply = library::show_wait_box(step.sequence_caption, step.prompt, zlink::row_command("CL", channel(), k));
    if (reply != "OK") break;
    // All steps count as done once plus succeeds, which covers types without a minus. If minus
    // then fails, the reply is not "OK" and calibrate() clears nothing.
    if (k == 1) steps_done = kAllSteps;
  }
  return reply;
}

// ---------------------------------------------------------------- leaving

bool frm_pexo::may_leave(Leave) { return confirm_leave_uncalibrated(); }

bool frm_pexo::confirm_leave_uncalibrated() {
  if (pending_cal_steps_ == 0 || dialogs::skip_restore_prompt) return true;
  // Yes restores and leaves; another answer keeps the dialog open. With steps pending, the changed
  // values can therefore stay in the channel on leaving only if skip_restore_prompt is set.
  if (ask(kLeavePrompt, "Yes|?!No") != 0) return false;
  restore_load_time_values();
  return true;
}

void frm_pexo::restore_load_time_values() {
  // The texts go back under the keys they were read from. pending_cal_steps_ keeps its marks here
  // and is reset by the next load.
  write(channel_key("@A") + plus_minus_scaling_);
  write(channel_key("@B") + module_record_, kModuleRecordTimeOut);
  write(channel_key("CF") + cal_flags_text_);
  write(channel_key("FS") + full_scale_);
  for (size_t i = 0; i < constants_.size(); ++i)
    write(zlink::row_command("CC", channel(), static_cast<int>(i)) + constants_[i]);
}

// A press on the window itself, not on one of its controls (a label hands
// its press on to the window): any press clears the flag; a right press
// with exactly Ctrl and Alt sets it.
void frm_pexo::mousePressEvent(QMouseEvent* event) {
  if (childAt(event->position().toPoint()) == nullptr) {
    // With the flag set, even a right press with Ctrl and Alt just clears it, since setting it is
    // the else branch.
    if (dialogs::skip_restore_prompt)
      dialogs::skip_restore_prompt = false;
    else if (event->button() == Qt::RightButton && event->modifiers() == (Qt::ControlModifier | Qt::AltModifier))
      dialogs::skip_restore_prompt = true;
  }
  DialogFrame::mousePressEvent(event);
}

}  // namespace dialogs
