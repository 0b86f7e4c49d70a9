/*
 * Edits two instrument words: SS, gathered from check boxes and three lists, and CT, the display
 * contrast. Loading fills the lists, reads both words and sets the widgets from them. After that a
 * change to a box or list rebuilds the whole of SS from the widgets and sends it with CT, while
 * the slider sends CT alone. The tables below drive construction, reading and writing by index, so
 * widget i must stay paired with table entry i.
 */
#include "dialogs/frm_ss.h"

#include <QSignalBlocker>
#include <array>

#include "library/colour.h"
#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/text_values.h"
#include "link/command_set.h"
#include "link/connection.h"
#include "link/numeric.h"
#include "link/technician.h"
#include "link/words.h"

namespace dialogs {

namespace {

namespace ss = zlink::system_options_word;

// Two hex digits are enough for the slider's range: 100 goes out as 64.
constexpr int kContrastDigits = 2;
constexpr int kContrastMin = 1, kContrastMax = 100;
// An index into kPowerUpFlags and so into cb_pu; it must follow that table if the entries are
// reordered.
constexpr size_t kLogoBox = 1;
// Indexes into kSystemFlags and cb_ss. lay_out() walks from the state machine box to the line feed
// box as a range, so these two must stay adjacent and in this order.
constexpr size_t kBacklightBox = 3, kStateMachineBox = 4, kLineFeedBox = 5;

// A check box: caption, its bit of SS and its place (left, top).
struct Flag {
  const char* caption;
  int32_t bit;
  double left, top;
};
const std::array<Flag, 2> kPowerUpFlags = {{
    {"&Power Up in Test Mode", ss::kPowerUpTest, 180, 2220},
    {"No Power Up Logo", ss::kNoLogo, 180, 2580},
}};
const std::array<Flag, 6> kSystemFlags = {{
    {"&Show plus sign", ss::kPlusSign, 300, 3480},
    {"&Max/Mins under I/O control ", ss::kMaxMinByLogic, 300, 3870},
    {"&Limit under I/O control", ss::kLimitsByLogic, 300, 4260},
    {"&Backlight on", ss::kBacklight, 300, 4680},
    {"S&tate Machine Active", ss::kStateMachine, 300, 5040},
    {"Serial Line End==LF", ss::kLineFeedEnd, 300, 5400},
}};

// A list of the power-up frame: its label, entries, field of SS and places
// (label left, top; list left, top, width, height).
struct Field {
  const char* label;
  // An entry's position is its value in the field: "Min data", at index 2, stands for 2.
  // Reordering the entries would change what is sent.
  std::vector<const char*> entries;
  int32_t mask;
  double label_left, label_top;
  double left, top, width, height;
};
const std::array<Field, 3> kFields = {{
    {"Power Up Data",
     {"Current data", "Max data", "Min data", "Spread data", "Held data", "Tare data"},
     ss::kPowerUpData,
     240,
     300,
     180,
     540,
     3015,
     1500},
    {"Power Up View",
     {ss::kViewNames.begin(), ss::kViewNames.end()},
     ss::kPowerUpView,
     3420,
     360,
     3420,
     600,
     3015,
     1020},
    {"Power Up Channel", {"CH1", "CH2", "CH3"}, ss::kPowerUpChannel, 3420, 1860, 3420, 2100, 3015, 780},
}};

QCheckBox* make_box(QWidget* parent, const Flag& flag) {
  auto* box = new QCheckBox(flag.caption, parent);
  // set_bounds takes top before left and height before width, the reverse of the tables. The zero
  // size is provisional, as size_to_hint sets it from the caption.
  library::set_bounds(box, flag.top, flag.left, 0, 0);
  library::size_to_hint(box);
  return box;
}

}  // namespace

bool shows_state_machine(const std::string& version) {
  return zlink::version_above(version, zlink::gate::state_machine);
}

bool shows_line_feed_end(const std::string& version) {
  return zlink::version_above(version, zlink::gate::line_feed_end);
}

frm_ss::frm_ss(QWidget* owner) : DialogFrame(owner, {.per_channel = false, .close_box = true, .f12 = false}) {
  setWindowTitle("System Options");
  fr_power_up = new QGroupBox("Power &Up Settings", this);
  library::set_bounds(fr_power_up, 60, 120, 3255, 6735);
  for (const Field& f : kFields) {
    auto* label = new QLabel(f.label, fr_power_up);
    library::set_bounds(label, f.label_top, f.label_left, 0, 0);
    library::size_to_hint(label);
    lb_pu.push_back(label);
    auto* list = new QListWidget(fr_power_up);
    library::set_bounds(list, f.top, f.left, f.height, f.width);
    ls_pu.push_back(list);
    // The index is ignored because the whole word is rebuilt from the widgets.
    on_entry_selected(list, [this](int) {
      if (loaded_flag()) write_system_options();
    });
  }
  for (const Flag& f : kPowerUpFlags) cb_pu.push_back(make_box(fr_power_up, f));
  for (const Flag& f : kSystemFlags) cb_ss.push_back(make_box(this, f));
  for (auto* group : {&cb_pu, &cb_ss})
    for (QCheckBox* box : *group)
      connect(box, &QCheckBox::toggled, this, [this] {
        // setChecked() also emits toggled, so without this test loading could send a word built
        // from half-set boxes.
        if (loaded_flag()) write_system_options();
      });

  lb_contrast = new QLabel("Contrast", this);
  lb_contrast->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  library::set_bounds(lb_contrast, 3480, 3120, 315, 3675);
  sl_contrast = new QSlider(Qt::Horizontal, this);
  library::set_bounds(sl_contrast, 4080, 3360, 255, 3135);
  // Every value the slider reports while the user moves it (keys, clicks on
  // its track, dragging); a value set by the code is set with the signals
  // blocked, so it sends nothing.
  connect(sl_contrast, &QSlider::valueChanged, this, &frm_ss::contrast_moved);

  add_editing(ls_pu);
  add_editing(cb_pu);
  add_editing(cb_ss);
  add_editing(sl_contrast);
  library::set_bounds(btn_exit, 4620, 5880, 435, 975);
  library::set_width(this, 6960);
  library::set_height(this, 5880);
}

void frm_ss::load_controls() {
  {
    // Changing the range can move the value: a new slider stands at 0, and a minimum of 1 pushes
    // it to 1. Unblocked, that would reach contrast_moved(), which writes CT without testing
    // loaded_flag().
    const QSignalBlocker quiet(sl_contrast);
    sl_contrast->setMaximum(kContrastMax);
    sl_contrast->setMinimum(kContrastMin);
  }
  for (size_t i = 0; i < kFields.size(); ++i) {
    ls_pu[i]->clear();
    for (const char* entry : kFields[i].entries) ls_pu[i]->addItem(entry);
  }
  // Comes after the lists are filled, since an entry must exist before it can be selected.
  read_system_options();
}

// Power-up data 6 or 7 and power-up channel 3 have no entry: the list shows
// no selection. A contrast outside 1 to 100 shows at the slider's nearer end.
void frm_ss::read_system_options() {
  ss_read_ = read_word("SS");
  for (size_t i = 0; i < kPowerUpFlags.size(); ++i) cb_pu[i]->setChecked((ss_read_ & kPowerUpFlags[i].bit) != 0);
  for (size_t i = 0; i < kSystemFlags.size(); ++i) cb_ss[i]->setChecked((ss_read_ & kSystemFlags[i].bit) != 0);
  for (size_t i = 0; i < kFields.size(); ++i) select_entry(ls_pu[i], zlink::field_get(ss_read_, kFields[i].mask));
  contrast_ = read_word("CT");
  {
    const QSignalBlocker quiet(sl_contrast);
    // The slider clamps but contrast_ does not: a reading of 120 shows as 100, yet the next SS
    // change still sends CT as 78 hex.
    sl_contrast->setValue(contrast_);
  }
  // Needed here because the blocked signal did not refresh the caption.
  show_contrast();
}

// SS from every box, shown or hidden, and the three lists (a field without
// an entry goes back as read); bit 15 is 0. Then CT: as read until the user
// moved the slider.
void frm_ss::write_system_options() {
  // Adding acts as a bitwise OR only while the flag bits and field masks do not overlap.
  int32_t word = 0;
  for (size_t i = 0; i < kPowerUpFlags.size(); ++i) word += library::value_if_checked(cb_pu[i], kPowerUpFlags[i].bit);
  for (size_t i = 0; i < kSystemFlags.size(); ++i) word += library::value_if_checked(cb_ss[i], kSystemFlags[i].bit);
  // ss_read_ stays the word from load even after writes; once an entry is selected, its field
  // comes from the list instead.
  for (size_t i = 0; i < kFields.size(); ++i)
    word += put_field_or_kept(selected_entry(ls_pu[i]), ss_read_, kFields[i].mask);
  write("SS" + library::to_hex(word & ~ss::kUnused, ss::kDigits));
  write("CT" + library::to_hex(contrast_, kContrastDigits));
}

void frm_ss::contrast_moved(int value) {
  // Stored so that later SS writes repeat the new contrast rather than the one read at load.
  contrast_ = value;
  write("CT" + library::to_hex(value, kContrastDigits));
  show_contrast();
}

void frm_ss::show_contrast() {
  // Takes the slider's value, not contrast_, so the caption agrees with the handle even for a
  // reading out of range.
  lb_contrast->setText(QString::fromLatin1("Contrast=" + library::int_text(sl_contrast->value())));
}

void frm_ss::lay_out() {
  QCheckBox* logo = cb_pu[kLogoBox];
  logo->setVisible(zlink::tech_bit0());
  if (zlink::tech_bit0()) library::set_back_colour(logo, library::bgr_colour(zlink::tech_key_colour()));

  const std::string version = zlink::instrument_version();
  cb_ss[kStateMachineBox]->setVisible(shows_state_machine(version));
  // The line feed box needs both version gates, so it never appears without the state machine box
  // above it.
  cb_ss[kLineFeedBox]->setVisible(shows_state_machine(version) && shows_line_feed_end(version));

  QCheckBox* last = cb_ss[kBacklightBox];
  // isVisibleTo() ignores whether the dialog itself is on screen yet; isVisible() would be false
  // for both boxes before it is shown. With both hidden, the backlight box remains the last.
  for (size_t i = kStateMachineBox; i <= kLineFeedBox; ++i)
    if (cb_ss[i]->isVisibleTo(this)) last = cb_ss[i];
  // Lines up the bottom edges: with a last box at 5040, 255 high, and a button 435 high, the
  // button's top is 4860.
  library::set_top(btn_exit, library::top(last) + library::height(last) - library::height(btn_exit));
}

}  // namespace dialogs
