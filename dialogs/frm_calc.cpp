#include "dialogs/frm_calc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "library/colour.h"
#include "library/gib.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/numeric.h"
#include "link/words.h"
#include "platform/boxes.h"

namespace dialogs {

namespace {

namespace cf = zlink::cal_flags;

constexpr float kRecordTimeOut = 0.5f;
constexpr float kRecomputeTimeOut = 0.5f;
constexpr int32_t kRefusedColour = 0x0000FF;  // red
constexpr int kFormulas = 26;                 // codes 0 to 25, then "User Defined"
constexpr int kMaxDepth = 5;

constexpr const char* kBaseCharacters = "+-*/ABCDEIL123nrq";
constexpr const char* kDataCharacters = "cxmht";  // current, max, min, held, tare data
constexpr const char* kAbsoluteCharacter = "a";

const std::array<const char*, 17> kBaseKeys = {"'1' CH1",
                                               "'2' CH2",
                                               "'3' CH3",
                                               "'A' Constant A",
                                               "'B' Constant B",
                                               "'C' Constant C",
                                               "'D' Duplicate top",
                                               "'n' Negation",
                                               "'r' Reciprocal",
                                               "'q' Square root",
                                               "'+' Addition",
                                               "'-' Subtraction",
                                               "'*' Multiplication",
                                               "'/' Division",
                                               "'E' IM6 Edge Counter",
                                               "'I' IM5 Pulse Width (ms)",
                                               "'L' IM4"};
const std::array<const char*, 5> kDataKeys = {"'c' Current data", "'x' maX data", "'m' Min data", "'h' Held data",
                                              "'t' Tare data"};
constexpr const char* kAbsoluteKey = "'a' Absolute Value";

bool data_keys(std::string_view version) { return !zlink::version_below(version, zlink::gate::frequency_fixup); }
bool absolute_key(std::string_view version) { return zlink::version_above(version, zlink::gate::rpn_letter); }

struct Place {
  double left, top, width, height;
};
void place(QWidget* w, const Place& p) { library::set_bounds(w, p.top, p.left, p.height, p.width); }

QLabel* label(QWidget* owner, const char* text, Qt::Alignment alignment, const Place& p) {
  auto* l = new QLabel(text, owner);
  l->setAlignment(alignment | Qt::AlignVCenter);
  place(l, p);
  return l;
}

std::string latin1(const QString& text) { return text.toLatin1().toStdString(); }

// The RPN box's keys: a printable character that the box does not allow is
// dropped with a beep; control keys and other characters pass.
class RpnKeyFilter : public QObject {
 public:
  RpnKeyFilter(QObject* owner, std::function<bool(const QString&)> refused)
      : QObject(owner), refused_(std::move(refused)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    return refused_(static_cast<QKeyEvent*>(event)->text());
  }

 private:
  std::function<bool(const QString&)> refused_;
};

}  // namespace

CalcTypeList calc_type_list(bool channel_1_none, bool channel_2_none) {
  CalcTypeList list;
  list.codes.fill(-1);
  const int formulas = static_cast<int>(cf::kCalcExpressions.size());
  for (int k = 0; k < kFormulas; ++k) {
    const std::string_view formula = cf::kCalcExpressions[static_cast<size_t>(k % formulas)];
    if (channel_1_none && formula.find("CH1") != std::string_view::npos) continue;
    if (channel_2_none && formula.find("CH2") != std::string_view::npos) continue;
    list.codes[list.names.size()] = static_cast<int16_t>(k);
    list.names.push_back(cf::calc_type_name(k));
  }
  list.codes[list.names.size()] = cf::kCalcUserDefined;
  list.names.push_back(cf::calc_type_name(cf::kCalcUserDefined));
  return list;
}

std::string rpn_allowed_characters(std::string_view version) {
  std::string allowed = kBaseCharacters;
  if (data_keys(version)) allowed += kDataCharacters;
  if (absolute_key(version)) allowed += kAbsoluteCharacter;
  return allowed;
}

std::vector<std::string> rpn_key_lines(std::string_view version) {
  std::vector<std::string> lines(kBaseKeys.begin(), kBaseKeys.end());
  if (data_keys(version)) lines.insert(lines.end(), kDataKeys.begin(), kDataKeys.end());
  if (absolute_key(version)) lines.push_back(kAbsoluteKey);
  return lines;
}

bool rpn_is_valid(std::string_view text, std::string_view allowed) {
  if (text.size() > static_cast<size_t>(zlink::record::kRpnMaxLength)) return false;
  int depth = 0;
  for (char c : text) {
    if (allowed.find(c) == std::string_view::npos) return false;
    if (c == '+' || c == '-' || c == '*' || c == '/') {
      if (depth < 2) return false;
      --depth;
    } else if (std::string_view(kDataCharacters).find(c) != std::string_view::npos) {
      // reads a value in place of the top one
    } else if (c >= 'a' && c <= 'z') {  // unary operators
      if (depth < 1) return false;
    } else if (c == 'D') {
      if (depth < 1 || depth >= kMaxDepth) return false;
      ++depth;
    } else {  // operands
      if (depth >= kMaxDepth) return false;
      ++depth;
    }
  }
  return true;
}

frm_calc::frm_calc(QWidget* owner)
    : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Calibrate", .close_box = true, .f12 = true}) {
  // Unlike the other dialogs this one has its own task-bar entry.
  setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
  setWindowTitle("Calibrate Calculation");
  lb_calc_type = label(this, "Calculation Type", Qt::AlignHCenter, {240, 120, 2115, 360});
  ls_calc_type = new QListWidget(this);
  place(ls_calc_type, {120, 540, 2295, 4860});
  add_editing(ls_calc_type);
  on_entry_selected(ls_calc_type, [this](int position) { type_chosen(position); });

  lb_rpn_string = label(this, "RPN String", Qt::AlignRight, {2580, 120, 1155, 360});
  txt_rpn = new library::TextBox(this);
  place(txt_rpn, {3780, 120, 1455, 360});
  add_editing(txt_rpn);
  txt_rpn->installEventFilter(new RpnKeyFilter(this, [this](const QString& typed) { return rpn_key_refused(typed); }));
  connect(txt_rpn, &QLineEdit::textChanged, this, &frm_calc::rpn_changed);
  connect(txt_rpn, &library::TextBox::lost_focus, this, &frm_calc::rpn_left);
  lb_rpn = new QLabel(this);
  lb_rpn->setFrameShape(QFrame::Box);
  lb_rpn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(lb_rpn, {2580, 540, 2655, 4875});

  lb_fs = label(this, "Full Scale", Qt::AlignRight, {5220, 120, 1035, 360});
  txt_fs = new library::TextBox(this);
  place(txt_fs, {6300, 120, 1455, 360});
  add_number_box(txt_fs, {.key = "FS", .rule = library::rule_above_0, .after_write = [this](float) {
                            write(channel_key("CL") + "A", kRecomputeTimeOut);
                          }});
  lb_calc = label(this, "Calculation Constants", Qt::AlignHCenter, {5760, 600, 1995, 195});
  for (int i = 0; i < 3; ++i) {
    const double step = 420 * i;
    const char letter[2] = {zlink::row_letter(i), '\0'};
    lb_const.push_back(label(this, letter, Qt::AlignRight, {5760, 900 + step, 495, 300}));
    txt_input.push_back(new library::TextBox(this));
    place(txt_input.back(), {6300, 840 + step, 1455, 360});
    add_number_box(txt_input.back(), {.key = "CC", .rule = library::rule_any, .row = i});
  }
  place(btn_next, {6360, 4560, 1455, 375});
  place(btn_exit, {6360, 5040, 1455, 375});
  library::set_width(this, 7935);
  library::set_height(this, 5550);
}

void frm_calc::load_controls() {
  fill_type_list();
  const std::string version = zlink::instrument_version();
  rpn_allowed_chars = rpn_allowed_characters(version);
  key_lines_ = rpn_key_lines(version);
  txt_fs->setText(QString::fromLatin1(read(channel_key("FS"))));
  read_type();
  for (int i = 0; i < 3; ++i)
    txt_input[static_cast<size_t>(i)]->setText(QString::fromLatin1(read(channel_key("CC") + zlink::row_letter(i))));
  read_rpn();
  const int position = selected_entry(ls_calc_type);
  enable_rpn(position < 0 ? -1 : calc_type_codes[static_cast<size_t>(position)]);
}

void frm_calc::fill_type_list() {
  const CalcTypeList list = calc_type_list(zlink::channel_module_type(1) == zlink::module_code::kNone,
                                           zlink::channel_module_type(2) == zlink::module_code::kNone);
  ls_calc_type->clear();
  for (const std::string& name : list.names) ls_calc_type->addItem(QString::fromStdString(name));
  calc_type_codes = list.codes;
}

// A stored type without an entry (left out, or beyond the codes) selects
// nothing.
void frm_calc::read_type() {
  const int32_t code = zlink::field_get(read_word(channel_key("CF")), cf::kCalcType);
  int position = -1;
  for (size_t i = 0; i < calc_type_codes.size() && position < 0; ++i)
    if (calc_type_codes[i] >= 0 && calc_type_codes[i] == code) position = static_cast<int>(i);
  select_entry(ls_calc_type, position);
}

// The string of the record, its trailing blanks removed, shown and then
// checked (and written when valid) as if typed, whether or not it changed.
// A reply that is no record (a refusal or a garbled reply after Ignore) is
// shown as it arrived.
void frm_calc::read_rpn() {
  const std::string reply = read(channel_key("@B"));
  const std::string rpn = zlink::record::rpn_from_record(reply).value_or(reply);
  {
    const QSignalBlocker quiet(txt_rpn);
    txt_rpn->setText(QString::fromLatin1(rpn));
  }
  rpn_changed();
}

// The RPN box and its key list are usable with "User Defined" only.
void frm_calc::enable_rpn(int code) {
  txt_rpn->setEnabled(code == cf::kCalcUserDefined && edits_unlocked());
  lb_rpn->setEnabled(txt_rpn->isEnabled());
}

// The key list is as high as its lines and half a line; the type list ends
// level with it, or above it by less than a row so that it shows whole rows.
// The frame then fits the window below the lowest control.
void frm_calc::lay_out() {
  std::string keys;
  for (const std::string& line : key_lines_) keys += (keys.empty() ? "" : "\r\n") + line;
  const double line_height = library::text_height(this, "M");
  library::set_height(lb_rpn, (static_cast<double>(key_lines_.size()) + 0.5) * line_height);
  const double bottom = library::top(lb_rpn) + library::height(lb_rpn);
  library::set_height(ls_calc_type, library::list_height_within(ls_calc_type, bottom - library::top(ls_calc_type)));
  lb_rpn->setText(QString::fromLatin1(keys));
  lb_rpn->setEnabled(txt_rpn->isEnabled());
}

// A nested change (one that arrives while another is handled) only ends
// the wait of the busy flag. The box's string goes to the instrument only
// when it is valid; the instrument's string is shown afterwards.
void frm_calc::type_chosen(int position) {
  if (!loaded_flag()) return;
  if (busy_) {
    busy_ = false;
    return;
  }
  busy_ = true;
  const int code = calc_type_codes[static_cast<size_t>(position)];
  write(channel_key("CF") + library::to_hex(zlink::field_put(code, cf::kCalcType), cf::kDigits));
  const std::string rpn = latin1(txt_rpn->text());
  if (rpn_is_valid(rpn, rpn_allowed_chars)) write(channel_key("@B") + zlink::record::rpn_record(rpn), kRecordTimeOut);
  write(channel_key("CL") + "A", kRecomputeTimeOut);
  read_rpn();
  enable_rpn(code);
  busy_ = false;
}

bool frm_calc::rpn_key_refused(const QString& typed) {
  if (typed.size() != 1) return false;
  const char16_t c = typed[0].unicode();
  if (c < 32 || c > 126 || rpn_allowed_chars.find(static_cast<char>(c)) != std::string::npos) return false;
  platform::beep();
  return true;
}

// Every valid state is written as it is typed; an invalid one shows red.
void frm_calc::rpn_changed() {
  if (!loaded_flag()) return;
  const std::string rpn = latin1(txt_rpn->text());
  if (!rpn_is_valid(rpn, rpn_allowed_chars)) {
    library::set_back_colour(txt_rpn, library::bgr_colour(kRefusedColour));
    return;
  }
  library::set_back_colour(txt_rpn, QApplication::palette().color(QPalette::Base));
  write(channel_key("@B") + zlink::record::rpn_record(rpn), kRecordTimeOut);
}

void frm_calc::rpn_left() {
  if (!loaded_flag() || rpn_is_valid(latin1(txt_rpn->text()), rpn_allowed_chars)) return;
  platform::beep();
  library::show_message_box("Invalid RPN String -- Please correct", "OK", library::mb_scheme_red, "", "Courier New", 0,
                            8, 36);
  txt_rpn->setFocus(Qt::OtherFocusReason);
}

}  // namespace dialogs
