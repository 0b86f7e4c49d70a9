#include "dialogs/frm_wepi.h"

#include <QCoreApplication>
#include <algorithm>
#include <span>

#include "library/colour.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "link/numeric.h"
#include "link/technician.h"
#include "link/words.h"

namespace dialogs {

namespace {

namespace cf = zlink::cal_flags;

constexpr float kRecomputeTimeOut = 0.5f;

// The eight lists by element: heading, entries (the index is the field's
// value), the field's mask, and whether only a technician sees it.
struct CounterList {
  const char* heading;
  std::span<const char* const> entries;
  int32_t mask;
  bool technician;
};
const std::array<CounterList, kWepiLists> kLists = {{
    {"Count Mode", cf::kWepiCountModeNames, cf::kWepiCountMode, false},
    {"+ Direction", cf::kWepiDirectionNames, cf::kWepiDirection, false},
    {"ResetArm Signal", cf::kWepiResetArmNames, cf::kWepiResetArm, false},
    {"Reset Signal", cf::kWepiResetSignalNames, cf::kWepiResetSignal, false},
    {"Reset Position", cf::kWepiResetPositionNames, cf::kWepiResetPosition, false},
    {"Software Reset", cf::kWepiSoftwareResetNames, cf::kWepiSoftwareReset, true},
    {"Type", cf::kWepiTypeNames, cf::kWepiType, true},
    {"Count Edge", cf::kWepiCountEdgeNames, cf::kWepiCountEdge, false},
}};
constexpr size_t kCountMode = 0, kDirection = 1, kResetSignal = 3, kResetPosition = 4, kCountEdge = 7;
constexpr int kEvent = 3;         // count mode "Event (Signal A)"
constexpr int kResetIgnored = 2;  // reset signal "Ignored"
// The order in which the load selects the lists' entries.
constexpr std::array<size_t, kWepiLists> kReadOrder = {0, 1, 7, 3, 2, 4, 5, 6};
// Tab order after the pulses box: list 7 follows list 1.
constexpr std::array<size_t, kWepiLists> kTabOrder = {0, 1, 7, 2, 3, 4, 5, 6};
constexpr int kColumns = 3;
constexpr double kListWidth = 1700;
constexpr double kFirstHeadingTop = 1260;

struct Place {
  double left, top, width, height;
};
void place(QWidget* w, const Place& p) { library::set_bounds(w, p.top, p.left, p.height, p.width); }

// The number boxes' columns by element: caption and its place, box place,
// the key and constant letter of the write, the tool tip.
struct Column {
  const char* caption;
  Place caption_place;
  Place box_place;
  const char* key;
  int row;
  const char* tool_tip;
  bool right_aligned;
};
const std::array<Column, 3> kColumnsOfValues = {{
    {"Full Scale", {180, 120, 1455, 255}, {180, 420, 1455, 360}, "FS", -1, "", true},
    {"Xdcr Pulses",
     {3660, 120, 1335, 255},
     {3600, 420, 1395, 360},
     "CC",
     0,
     "The number of pulses that correspond to the Xdcr Value.",
     false},
    {"Xdcr Value",
     {1860, 120, 1455, 255},
     {1860, 420, 1455, 360},
     "CC",
     1,
     "A convienient value in engineering units to calibrate the Xdcr at.",
     true},
}};
constexpr std::array<double, 2> kUnitLefts = {180, 1860};

// An element of a control array made as a copy of element 0: its font,
// alignment, size and enabled state.
QLabel* copy_label(QWidget* owner, const QLabel* first) {
  auto* label = new QLabel(owner);
  label->setFont(first->font());
  label->setAlignment(first->alignment());
  library::copy_size(label, first);
  label->setEnabled(first->isEnabled());
  return label;
}
QListWidget* copy_list(QWidget* owner, const QListWidget* first) {
  auto* list = new QListWidget(owner);
  list->setFont(first->font());
  library::copy_size(list, first);
  list->setEnabled(first->isEnabled());
  return list;
}

}  // namespace

int32_t wepi_word(const std::array<int, kWepiLists>& entries, int32_t word_read) {
  int32_t word = 0;
  for (size_t i = 0; i < kLists.size(); ++i) word += put_field_or_kept(entries[i], word_read, kLists[i].mask);
  return word;
}

frm_wepi::frm_wepi(QWidget* owner)
    : DialogFrame(owner, {.per_channel = true, .caption_prefix = "Calibrate", .close_box = false, .f12 = true}) {
  setWindowTitle("Calibrate WEPI");
  lb_value.resize(kColumnsOfValues.size());
  txt_value.resize(kColumnsOfValues.size());
  for (size_t i = 0; i < kColumnsOfValues.size(); ++i) {
    const Column& c = kColumnsOfValues[i];
    lb_value[i] = new QLabel(c.caption, this);
    lb_value[i]->setAlignment(Qt::AlignCenter);
    place(lb_value[i], c.caption_place);
    txt_value[i] = new library::TextBox(this);
    if (c.right_aligned) txt_value[i]->setAlignment(Qt::AlignRight);
    library::set_tool_tip(txt_value[i], c.tool_tip);
    place(txt_value[i], c.box_place);
    add_number_box(txt_value[i],
                   {.key = c.key, .rule = library::rule_above_0, .row = c.row, .after_write = [this](float) {
                      write(channel_key("CL") + "A", kRecomputeTimeOut);
                    }});
  }
  for (double left : kUnitLefts) {
    lb_unit.push_back(new QLabel(this));
    lb_unit.back()->setAlignment(Qt::AlignCenter);
    place(lb_unit.back(), {left, 780, 1455, 255});
  }
  Label1 = new QLabel("=", this);
  Label1->setAlignment(Qt::AlignCenter);
  place(Label1, {3360, 420, 195, 255});

  lb_wepi.push_back(new QLabel(this));
  lb_wepi[0]->setAlignment(Qt::AlignCenter);
  place(lb_wepi[0], {180, kFirstHeadingTop, 1695, 255});
  ls_wepi.push_back(new QListWidget(this));
  place(ls_wepi[0], {180, 1500, 1695, 1020});
  add_editing(ls_wepi[0]);
  on_entry_selected(ls_wepi[0], [this](int) { list_clicked(); });

  library::set_width(btn_next, 1575);
  library::set_height(btn_next, 435);
  library::copy_size(btn_exit, btn_next);
  library::set_width(this, 5115);
  library::set_height(this, 4320);
}

void frm_wepi::load_controls() {
  make_lists();
  fill_lists();
  size_and_place_lists();
  read_values();
  enable_reset_position();
}

// Elements 1 to 7 are made once, as copies of element 0, and every element
// goes on the grid: 1700 twips wide, three columns, tab order after the
// pulses box.
void frm_wepi::make_lists() {
  const double m = library::layout_margin();
  for (size_t i = 0; i < kLists.size(); ++i) {
    if (i >= ls_wepi.size()) {
      lb_wepi.push_back(copy_label(this, lb_wepi[0]));
      ls_wepi.push_back(copy_list(this, ls_wepi[0]));
      library::name_like_first(lb_wepi[0], lb_wepi[i], i);
      library::name_like_first(ls_wepi[0], ls_wepi[i], i);
      add_editing(ls_wepi[i]);
      on_entry_selected(ls_wepi[i], [this](int) { list_clicked(); });
    }
    ls_wepi[i]->clear();
    for (QWidget* w : {static_cast<QWidget*>(lb_wepi[i]), static_cast<QWidget*>(ls_wepi[i])}) {
      w->setVisible(true);
      library::set_width(w, kListWidth);
      library::set_left(w, m + (m + kListWidth) * static_cast<double>(i % kColumns));
    }
  }
  QWidget* previous = txt_value[1];
  for (size_t i : kTabOrder) {
    setTabOrder(previous, ls_wepi[i]);
    previous = ls_wepi[i];
  }
}

void frm_wepi::fill_lists() {
  for (size_t i = 0; i < kLists.size(); ++i) {
    lb_wepi[i]->setText(kLists[i].heading);
    for (const char* entry : kLists[i].entries) ls_wepi[i]->addItem(entry);
    if (kLists[i].technician) {
      lb_wepi[i]->setVisible(zlink::tech_bit0());
      ls_wepi[i]->setVisible(zlink::tech_bit0());
      library::set_back_colour(ls_wepi[i], library::bgr_colour(zlink::tech_key_colour()));
    }
  }
}

// Each list is its entries and half a row high, a row being list 0's height
// per entry (list 0 first, so the others take its new row). Rows of the
// grid start at a running bottom that lists a user does not see leave
// alone; list 7 then takes the place of list 1.
void frm_wepi::size_and_place_lists() {
  const auto entries = [](size_t i) { return static_cast<double>(kLists[i].entries.size()); };
  for (size_t i = 0; i < kLists.size(); ++i) {
    const double row = library::height(ls_wepi[0]) / entries(0);
    library::set_height(ls_wepi[i], (entries(i) + 0.5) * row);
  }
  double bottom = kFirstHeadingTop;
  for (size_t i = 0; i < kLists.size(); ++i) {
    const size_t first = i - i % kColumns;
    if (i == first) {
      library::set_top(lb_wepi[i], bottom);
      library::set_top(ls_wepi[i], bottom + library::height(lb_wepi[i]));
    } else {
      library::set_top(lb_wepi[i], library::top(lb_wepi[first]));
      library::set_top(ls_wepi[i], library::top(ls_wepi[first]));
    }
    if (i < 5 || zlink::tech_bit0()) bottom = std::max(bottom, library::top(ls_wepi[i]) + library::height(ls_wepi[i]));
  }
  for (auto* w : {static_cast<QWidget*>(lb_wepi[kCountEdge]), static_cast<QWidget*>(ls_wepi[kCountEdge])}) {
    const QWidget* in_place_of = w == lb_wepi[kCountEdge] ? static_cast<QWidget*>(lb_wepi[kDirection])
                                                          : static_cast<QWidget*>(ls_wepi[kDirection]);
    library::set_top(w, library::top(in_place_of));
    library::set_left(w, library::left(in_place_of));
  }
  place_buttons(bottom);
}

// The client area: the running bottom and five margins high, one margin
// beyond list 2 (or as wide as the caption needs); "E&xit" in its bottom
// right corner, "&Next Channel" above.
void frm_wepi::place_buttons(double bottom) {
  const double m = library::layout_margin();
  const double frame_width = library::width(this) - library::scale_width(this);
  const double frame_height = library::height(this) - library::scale_height(this);
  const double client_height = bottom + 5 * m;
  library::set_width(this, frame_width + library::left(ls_wepi[2]) + library::width(ls_wepi[2]) + m);
  library::set_height(this, frame_height + client_height);
  const double client_width = library::scale_width(this);  // wider where the caption needs it
  library::set_left(btn_exit, client_width - m - library::width(btn_exit));
  library::set_top(btn_exit, client_height - m - library::height(btn_exit));
  library::set_left(btn_next, client_width - m - library::width(btn_next));
  library::set_top(btn_next, library::top(btn_exit) - m - library::height(btn_next));
}

void frm_wepi::read_values() {
  txt_value[0]->setText(QString::fromLatin1(read(channel_key("FS"))));
  txt_value[1]->setText(QString::fromLatin1(read(channel_key("CC") + "A")));
  txt_value[2]->setText(QString::fromLatin1(read(channel_key("CC") + "B")));
  const QString units = QString::fromLatin1(read(channel_key("UN")));
  for (QLabel* label : lb_unit) label->setText(units);
  word_read_ = read_word(channel_key("CF"));
  for (size_t i : kReadOrder) select_entry(ls_wepi[i], zlink::field_get(word_read_, kLists[i].mask));
  show_count_edge_or_direction();
}

void frm_wepi::list_clicked() {
  write_counter_flags();
  show_count_edge_or_direction();
}

void frm_wepi::write_counter_flags() {
  if (!loaded_flag()) return;
  std::array<int, kWepiLists> entries{};
  for (size_t i = 0; i < kLists.size(); ++i) entries[i] = selected_entry(ls_wepi[i]);
  const int32_t word = wepi_word(entries, word_read_);
  enable_reset_position();
  write(channel_key("CF") + library::to_hex(word, cf::kDigits));
  write(channel_key("CL") + "A", kRecomputeTimeOut);
}

void frm_wepi::show_count_edge_or_direction() {
  const bool event = selected_entry(ls_wepi[kCountMode]) == kEvent;
  lb_wepi[kDirection]->setVisible(!event);
  ls_wepi[kDirection]->setVisible(!event);
  lb_wepi[kCountEdge]->setVisible(event);
  ls_wepi[kCountEdge]->setVisible(event);
}

// While the reset signal is ignored the reset position cannot be chosen; its
// field is still written with the entry it shows.
void frm_wepi::enable_reset_position() {
  const bool resets = selected_entry(ls_wepi[kResetSignal]) != kResetIgnored;
  ls_wepi[kResetPosition]->setEnabled(resets && edits_unlocked());
  lb_wepi[kResetPosition]->setEnabled(resets);
}

// "E&xit" takes the focus first and lets the pending events run, so that a
// number box it was pressed from is checked and written before the window
// closes, however the button was pressed.
bool frm_wepi::may_leave(Leave how) {
  if (how == Leave::exit) {
    btn_exit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace dialogs
