/*
 * A dialog that edits the limits, tick and colour of one row of the channel table. The constructor
 * builds and places the controls, form_load copies the row into them, and btn_ok_click copies them
 * back and stores the row. Until then the typed limits stay in the text boxes and the colour in
 * row_colour, so closing by Cancel leaves both out of the table. The handlers look the row up
 * again through deck_.selected_channel, so that index has to stay the same while the dialog is
 * open.
 */
#include "busdeck/frm_limit2.h"

#include <algorithm>

#include "busdeck/busdeck_bas.h"
#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/frm_limit.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/settings.h"
#include "platform/boxes.h"

namespace busdeck {

namespace {

constexpr int kFields = 3;
constexpr const char* kTitleCaptions[kFields] = {"Full Scale", "Upper Limit", "Lower Limit"};

// Design sizes (twips), width x height.
constexpr double kLabelWidth = 1215, kBoxWidth = 1095, kBoxHeight = 315;
constexpr double kButtonWidth = 1455, kButtonHeight = 375;

// Both helpers go through Latin-1, so one byte of a table string is one character in a control.
std::string text_of(const QLineEdit* box) { return box->text().toLatin1().toStdString(); }
QString qtext(const std::string& s) { return QString::fromLatin1(s.c_str()); }

}  // namespace

// Places the controls on a grid of four rows: three text boxes with the check box below them, and
// the buttons in a column at the right. The texts that depend on the row are left to form_load.
frm_limit2::frm_limit2(QWidget* owner, frm_485& deck) : library::Form(owner), deck_(deck) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  library::set_font(this, "MS Sans Serif", 8.25, 0);
  const double m = library::layout_margin();
  // The buttons are taller than the boxes (375 against 315 twips), so the button height sets the
  // row pitch and both columns keep the same row tops.
  const double row = kButtonHeight + m;
  const double box_left = m + kLabelWidth + m;
  cb_graphit = new QCheckBox("Graph this channel", this);
  // The check box's caption may reach past the boxes: the buttons stand right of both.
  const double check_width = std::max(kBoxWidth, library::pixels_to_twips(cb_graphit->sizeHint().width()) + m);
  const double button_left = box_left + check_width + 2 * m;
  for (int i = 0; i < kFields; ++i) {
    auto* label = new QLabel(kTitleCaptions[i], this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    library::set_bounds(label, m + i * row, m, kBoxHeight, kLabelWidth);
    lb_title.push_back(label);
    auto* box = new library::TextBox(this);
    box->setAlignment(Qt::AlignRight);
    library::set_bounds(box, m + i * row, box_left, kBoxHeight, kBoxWidth);
    txt_input.push_back(box);
  }
  // Full scale is shown for reference only: btn_ok_click does not read this box.
  txt_input[0]->setEnabled(false);
  library::set_bounds(cb_graphit, m + kFields * row, box_left, kBoxHeight, check_width);
  btn_ostrel = new library::CommandButton(this);
  library::set_bounds(btn_ostrel, m, button_left, kButtonHeight, kButtonWidth);
  btn_cancel = new library::CommandButton(this);
  btn_cancel->setText("&Cancel");
  library::set_bounds(btn_cancel, m + 2 * row, button_left, kButtonHeight, kButtonWidth);
  set_cancel_button(btn_cancel);
  btn_ok = new library::CommandButton(this);
  btn_ok->setText("&Ok");
  library::set_bounds(btn_ok, m + 3 * row, button_left, kButtonHeight, kButtonWidth);
  set_default_button(btn_ok);
  // Width less scale width is what the frame takes, so the client area comes out as the button
  // column plus one margin. The height is done the same way for four rows.
  library::set_width(this, library::width(this) - library::scale_width(this) + button_left + kButtonWidth + m);
  library::set_height(this, library::height(this) - library::scale_height(this) + m + 4 * row);
  setFixedSize(size());

  setTabOrder(txt_input[1], txt_input[2]);
  setTabOrder(txt_input[2], cb_graphit);
  setTabOrder(cb_graphit, btn_ostrel);
  setTabOrder(btn_ostrel, btn_cancel);
  setTabOrder(btn_cancel, btn_ok);

  // toggled also fires when code changes the check box, which is why form_load sets loading_
  // around its setChecked.
  connect(cb_graphit, &QCheckBox::toggled, this, &frm_limit2::cb_graphit_click);
  connect(btn_ostrel, &QPushButton::clicked, this, &frm_limit2::btn_ostrel_click);
  connect(btn_ok, &QPushButton::clicked, this, &frm_limit2::btn_ok_click);
  connect(btn_cancel, &QPushButton::clicked, this, &frm_limit2::btn_cancel_click);
}

// Fills the controls from the selected row; the index must lie inside the table, whose at() throws
// otherwise.
void frm_limit2::form_load() {
  loading_ = true;
  const size_t r = static_cast<size_t>(deck_.selected_channel);
  const bus_channel& row = channel_table().at(r);
  const std::string& roster = unit_roster();
  const size_t n = roster.size();
  // The table holds three rows per roster letter, then the calculated rows. With the roster "AB",
  // row 4 is letter B (4 / 3 = 1), channel 2 (4 % 3 + 1), and row 6 is the first calculated one,
  // "Calc:1".
  if (r < 3 * n) {
    const std::string id(1, roster[r / 3]);
    btn_ostrel->setText(qtext("&Edit Zelm #" + id));
    setWindowTitle(qtext("Change Graphing Limits ID:" + id + " CH" + std::to_string(r % 3 + 1)));
  } else {
    btn_ostrel->setText(qtext("Mult:" + library::single_text(row.multiplier)));
    setWindowTitle(qtext("Change Graphing Limits Calc:" + std::to_string(r - 3 * n + 1) + " " + row.channel));
  }
  txt_input[0]->setText(qtext(library::single_text(row.full_scale)));
  txt_input[1]->setText(qtext(library::single_text(row.upper)));
  txt_input[2]->setText(qtext(library::single_text(row.lower)));
  row_colour = row.colour_index;
  // loading_ is still set here, so ticking the box keeps the row's own colour instead of drawing a
  // new one.
  cb_graphit->setChecked(row_colour != 0);
  if (row_colour != 0)
    library::set_back_colour(cb_graphit, library::bgr_colour(palette_colour(row_colour)));
  else
    library::reset_back_colour(cb_graphit);
  library::centre_on_screen(this);
  txt_input[1]->setFocus();
  loading_ = false;
}

// Each new tick draws a colour, so clearing and ticking again may change it. The table is not
// touched before OK.
void frm_limit2::cb_graphit_click() {
  if (loading_) return;
  if (cb_graphit->isChecked()) {
    row_colour = draw_colour_index();
    library::set_back_colour(cb_graphit, library::bgr_colour(palette_colour(row_colour)));
  } else {
    row_colour = 0;
    library::reset_back_colour(cb_graphit);
  }
}

void frm_limit2::btn_ostrel_click() {
  const auto r = deck_.selected_channel;
  bus_channel& row = channel_table().at(static_cast<size_t>(r));
  // A one-character unit ID marks a row that belongs to a unit; other rows have a multiplier to
  // ask for instead.
  if (row.unit_id.size() == 1) {
    run_base_executable(deck_, this, r);
  } else {
    ask_multiplier(r);
    btn_ostrel->setText(qtext("Mult:" + library::single_text(row.multiplier)));
  }
  show();
  raise();
}

// Both limits are checked before the first write, so a refused entry leaves the row as it was and
// the dialog open.
void frm_limit2::btn_ok_click() {
  for (int i : {1, 2}) {
    if (library::is_numeric(text_of(txt_input[i]))) continue;
    platform::message_box(i == 1 ? "Upper Limit value must be numeric" : "Lower Limit value must be numeric",
                          platform::kOkOnly | platform::kIconCritical, "");
    txt_input[i]->setFocus();
    return;
  }
  bus_channel& row = channel_table().at(static_cast<size_t>(deck_.selected_channel));
  const bool ticked = cb_graphit->isChecked();
  // Index, colour and graph flag change together: an unticked row gets 0, 0 and false.
  row.colour_index = ticked ? row_colour : 0;
  row.colour = ticked ? palette_colour(row.colour_index) : 0;
  row.graph = ticked;
  row.upper = limit_value(text_of(txt_input[1]));
  row.lower = limit_value(text_of(txt_input[2]));
  // Runs before the save, so that whatever it changes in the row is stored as well.
  fix_equal_limits(deck_.selected_channel);
  library::save_setting(kSettingsApp, kDeckSection, setting_key(row), setting_text(row));
  unload();
}

// Does not take back anything the edit button has already done.
void frm_limit2::btn_cancel_click() { unload(); }

}  // namespace busdeck
