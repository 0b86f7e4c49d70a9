#include "link/frm_key.h"

#include <algorithm>
#include <cmath>

#include "library/colour.h"
#include "library/layout_kit.h"
#include "link/modelzelm.h"
#include "link/technician.h"
#include "platform/boxes.h"
#include "platform/clock.h"

namespace zlink {

namespace {

constexpr int kKeys = 16;
constexpr int kColumns = 7;
constexpr int kRowStride = 11;  // element div 11 is the row, mod 11 the column
constexpr int kFirstArrow = 7;
constexpr int kLastArrow = 10;
constexpr int kPlusCal = 14;
constexpr int kMinusCal = 15;
constexpr int kDisplayChars = 20;
constexpr double kButtonHeight = 375;  // twips
constexpr float kDisplayTimeOut = 0.3f;
constexpr float kKeyTimeOut = 1000;

// The instrument's keys by element, as captioned; element e of 0 to 13 sends
// "KY" and the e-th letter, +CAL and -CAL send "ASB" and "ASC" while held.
const char* const instrument_key[kKeys] = {"&Menu",  "&View", "&Test", "T&are", "&Hold", "Esc Re&set",
                                           "&Enter", "&Up",   "&Right", "&Down", "&Left", "Te&ch",
                                           "See",    "Lock",  "&+Cal",  "&-Cal"};

// Cells of the arrow keys on the pad, by row and column.
struct cell {
  int row, column;
};
const cell kArrowCells[] = {{0, 1}, {1, 2}, {2, 1}, {1, 0}};  // Up, Right, Down, Left

std::string without_ampersand(std::string caption) {
  std::string out;
  for (char c : caption)
    if (c != '&') out += c;
  return out;
}

std::string letter(int index) { return std::string(1, static_cast<char>('A' + index)); }

}  // namespace

bool key_ring::queue_key(const std::string& command) {
  if (waiting() == kSize - 1) return false;
  write_ = write_ == kSize - 1 ? 0 : write_ + 1;
  entries_[static_cast<size_t>(write_)] = command;
  return true;
}

std::string key_ring::next_queued_key() {
  read_ = read_ == kSize - 1 ? 0 : read_ + 1;
  return entries_[static_cast<size_t>(read_)];
}

std::string display_text(const std::string& text) {
  std::string out;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == 1)
      out += '\xB0';  // degree sign
    else if (c >= 2 && c <= 5)
      out += '\xB9';  // superscript one
    else if (c == 6)
      out += '\xB2';  // superscript two
    else if (c == 7)
      out += '\xB3';  // superscript three
    else if (c < ' ' || c > '~')
      out += '?';
    else
      out += ch;
  }
  return out;
}

frm_key::frm_key(QWidget* owner) : library::Form(owner) {
  setWindowTitle("Zelm Series");
  setWindowFlag(Qt::Tool, true);  // not in the task bar
  lb_data.push_back(new QLabel(this));
  btn_key.push_back(new library::CommandButton(this));
  lb_info = new QLabel(this);
  lb_info->setFrameStyle(QFrame::Box | QFrame::Plain);
  btn_exit = new library::CommandButton(this);
  btn_exit->setText("E&xit");
  lb_data[0]->setObjectName("lb_data(0)");
  btn_key[0]->setObjectName("btn_key(0)");
  lb_info->setObjectName("lb_info");
  btn_exit->setObjectName("btn_exit");
  Timer1 = new QTimer(this);
  Timer1->setInterval(50);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &frm_key::timer_tick);
  connect(btn_exit, &QPushButton::clicked, this, [this] { exit_requested_ = true; });
}

void frm_key::form_load() {
  exit_requested_ = false;
  ring_.clear();
  lay_out();
  show_technician_keys();
  library::tab_in_reading_order(this);
  btn_key[0]->setFocus();  // Space and Enter press "Menu" until the user moves on
  library::centre_on_screen(this);
  queue("ASA");
  Timer1->start();
}

void frm_key::lay_out() {
  const double m = library::layout_margin();
  library::show_label_item(this, lb_data, 1);
  for (QLabel* line : lb_data) {
    line->setFrameStyle(QFrame::Box | QFrame::Plain);
    library::set_font(line, "Courier New", 20.25, library::font_bold);
    // A full display line in the display font, with the box's frame, and a
    // margin: whatever the line shows stays whole.
    const QString shown = line->text();
    line->setText(QString(kDisplayChars, 'W'));
    library::size_to_hint(line);
    library::set_height(line, std::max(library::height(line), library::text_height(line->font(), "W")) + m);
    library::set_width(line, library::width(line) + m);
    line->setText(shown);
  }
  library::set_bounds(lb_data[0], m, m, 0, 0);
  library::set_bounds(lb_data[1], library::top(lb_data[0]) + library::height(lb_data[0]) + m, m, 0, 0);
  double s = std::round((2 * library::height(lb_data[0]) + m) / 3);
  double border = library::width(this) - library::scale_width(this);
  double inner = library::left(lb_data[0]) + library::width(lb_data[0]) + 2 * m + 3 * s;
  library::set_width(this, border + inner);
  for (int e = 1; e < kKeys; ++e) library::show_button_item(this, btn_key, static_cast<size_t>(e));
  library::set_bounds(btn_key[0], library::top(lb_data[1]) + library::height(lb_data[1]) + m, m, kButtonHeight,
                      (inner - 2 * m) / kColumns);
  place_keys(s);
  // Exit and the info box keep the widths and the height their texts need.
  library::set_height(btn_exit, kButtonHeight);
  library::set_bounds(btn_exit, library::top(btn_key[11]) + library::height(btn_key[11]) + m,
                      library::left(btn_key[6]) + library::width(btn_key[6]) - library::width(btn_exit), 0, 0);
  double bottom = library::top(btn_exit) + library::height(btn_exit);
  library::set_height(this, library::height(this) - library::scale_height(this) + bottom + m);
  lb_info->setText("L1 - 0");
  library::size_to_hint(lb_info);
  library::set_bounds(lb_info, bottom - library::height(lb_info), m, 0, library::left(btn_exit) - 2 * m);
  lb_info->clear();
}

void frm_key::place_keys(double s) {
  const double pad_left = library::left(lb_data[0]) + library::width(lb_data[0]) + library::layout_margin();
  const double pad_top = library::top(lb_data[0]);
  library::CommandButton* first = btn_key[0];
  for (int e = 0; e < kKeys; ++e) {
    library::CommandButton* b = btn_key[static_cast<size_t>(e)];
    std::string caption = instrument_key[e];
    library::set_tool_tip(b, "Simulate the '" + without_ampersand(caption) + "' key on the Zelm");
    if (e >= kFirstArrow && e <= kLastArrow) {
      const cell& c = kArrowCells[e - kFirstArrow];
      b->setText(QString::fromLatin1(caption.substr(0, 2)));
      library::set_bounds(b, pad_top + c.row * s, pad_left + c.column * s, s, s);
    } else {
      b->setText(QString::fromLatin1(caption));
      int column = e % kRowStride, row = e / kRowStride;
      library::set_bounds(b, row * (library::height(first) + library::layout_margin()) + library::top(first),
                          column * library::width(first) + library::left(first), library::height(first),
                          library::width(first));
    }
    QObject::disconnect(b, nullptr, this, nullptr);  // a second showing lays out again
    if (e == kPlusCal || e == kMinusCal) {
      connect(b, &QPushButton::pressed, this, [this, e] { cal_pressed(e); });
      connect(b, &QPushButton::released, this, &frm_key::cal_released);
    } else {
      connect(b, &QPushButton::clicked, this, [this, e] { key_clicked(e); });
    }
  }
}

// Tech and Lock with level bit 0 or 2, See with bit 0 only.
void frm_key::show_technician_keys() {
  const bool shown[] = {tech_bit0() || tech_bit2(), tech_bit0(), tech_bit0() || tech_bit2()};
  for (int i = 0; i < 3; ++i) {
    library::CommandButton* b = btn_key[static_cast<size_t>(11 + i)];
    b->setVisible(shown[i]);
    if (shown[i]) library::set_back_colour(b, library::bgr_colour(tech_key_colour()));
  }
}

void frm_key::queue(const std::string& command) {
  // The ring holds 299 waiting keys; a press beyond that is refused audibly.
  if (!ring_.queue_key(command)) platform::beep();
}

void frm_key::key_clicked(int element) { queue("KY" + letter(element)); }
void frm_key::cal_pressed(int element) { queue("AS" + letter(element - 13)); }
void frm_key::cal_released() { queue("ASA"); }

void frm_key::set_info(const std::string& text) { lb_info->setText(QString::fromLatin1(text)); }

// The polling loop: runs inside the timer's one tick until "Exit".
void frm_key::timer_tick() {
  Timer1->stop();
  send_next_key();  // "ASA", before any display read
  while (!exit_requested_) {
    read_display_line(1);
    read_display_line(2);
    set_info("  - " + std::to_string(ring_.waiting()));
    send_next_key();
  }
  unload();
}

// A failed read leaves the line as it was and clears the error, so that
// the next read can go out.
void frm_key::read_display_line(int line) {
  std::string command = "L";
  command += std::to_string(line);
  set_info(command + " - " + std::to_string(ring_.waiting()));
  platform::do_events();
  std::string reply = query_responsive(command, kDisplayTimeOut);
  if (!link_error().empty()) {
    set_link_error("");
    return;
  }
  lb_data[static_cast<size_t>(line - 1)]->setText(QString::fromLatin1(display_text(reply)));
}

void frm_key::send_next_key() {
  if (ring_.empty()) return;
  std::string command = ring_.next_queued_key();
  set_content_enabled(false);
  set_info(command);
  platform::do_events();
  query(command, kKeyTimeOut);
  set_info("");
  set_content_enabled(true);
}

}  // namespace zlink
