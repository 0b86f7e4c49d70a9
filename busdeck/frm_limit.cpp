/*
 * Edits the graphing limits, graph colours and sweep time of the channel table in a scrolling grid
 * with one row per table entry. Loading copies the table into the boxes and into `row_colours`,
 * sizes the window and paints the coloured bands. Ticks and typed text change only these copies;
 * Ok checks all of them before it writes the table and the settings, and Cancel just closes. The
 * edit buttons stand outside this scheme: they act at once, with the deck's timer switched off
 * meanwhile.
 */
#include "busdeck/frm_limit.h"

#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "busdeck/busdeck_bas.h"
#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/settings.h"
#include "platform/boxes.h"

namespace busdeck {

namespace {

constexpr int kTitles = 6;
constexpr const char* kTitleCaptions[kTitles] = {"Name", "Full Scale", "Upper Limit", "Lower Limit", "Graph?", "Edit"};
constexpr const char* kSweepKey = "Seconds Per Screen";
// Palette index used to paint rows that have no graph colour. It is for display only; such a row
// is stored with index 0.
constexpr int16_t kUngraphedColour = 7;

// Design sizes (twips), width x height.
constexpr double kTitleWidth = 1215, kTitleHeight = 285, kTitleLeft = 60;
constexpr double kBoxHeight = 360;  // the row pitch, with one margin
constexpr double kCheckWidth = 255;
constexpr double kButtonWidth = 1095, kButtonHeight = 405;
constexpr double kSweepLabelHeight = 285, kSweepBoxHeight = 315;

std::string text_of(const QLineEdit* box) { return box->text().toLatin1().toStdString(); }
QString qtext(const std::string& s) { return QString::fromLatin1(s.c_str()); }

// The edit buttons' column: the design width, or wider when the caption's
// font needs it.
double edit_width(const QWidget* form) {
  return std::max(kTitleWidth, library::text_width(form, "Edit Zelm #W") + 4 * library::layout_margin());
}

// A one-character unit ID marks a unit's channel: "B" gives "&Edit Zelm #B". Other rows show their
// multiplier, so the caption must be set again after that changes.
std::string edit_caption(const bus_channel& row) {
  if (row.unit_id.size() == 1) return "&Edit Zelm #" + row.unit_id;
  return "Mult:" + library::single_text(row.multiplier);
}

template <class Control>
Control* load(QWidget* owner, std::vector<Control*>& array, size_t i) {
  return library::show_item(owner, array, i);
}

}  // namespace

// Text that is no number reads as 0. A value beyond the float range becomes an infinity of the
// same sign, as with "1e39", because a plain cast from double is undefined there.
float limit_value(const std::string& text) {
  const double v = library::parse_number(text).value_or(0);
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

frm_limit::frm_limit(QWidget* owner, frm_485& deck) : library::Form(owner), deck_(deck) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle("Change Graphing Limits");
  library::set_font(this, "MS Sans Serif", 9.75, 0);
  scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  // The sheet keeps the size that `size_window` gives it instead of being stretched to the
  // scroller.
  scroller->setWidgetResizable(false);
  // Made without a parent, since `setWidget` hands its ownership to the scroller.
  sheet = new library::PictureBox;
  scroller->setWidget(sheet);
  btn_cancel = new library::CommandButton(this);
  btn_cancel->setText("&Cancel");
  set_cancel_button(btn_cancel);
  btn_ok = new library::CommandButton(this);
  btn_ok->setText("&Ok");
  set_default_button(btn_ok);
  lb_sec_per_screen = new QLabel("Sec/Screen", this);
  txt_sec_per_screen = new library::TextBox(this);
  connect(btn_ok, &QPushButton::clicked, this, &frm_limit::btn_ok_click);
  connect(btn_cancel, &QPushButton::clicked, this, &frm_limit::btn_cancel_click);
}

void frm_limit::form_load() {
  // `load_row` ticks check boxes that are already connected. Without the flag, each tick would
  // reach `cb_graphit_click` while the row's colour is still 0 and draw a new colour in place of
  // the stored one.
  loading_ = true;
  const double m = library::layout_margin();
  const double d = kTitleWidth + m;
  for (int i = 0; i < kTitles; ++i) {
    QLabel* t = load(sheet, lb_title, static_cast<size_t>(i));
    // Columns start one title width plus a margin apart: with a margin of 60, title 2 starts at 60
    // + 2 * 1275 = 2610. The last column is as wide as the edit buttons need.
    library::set_bounds(t, m, kTitleLeft + i * d, kTitleHeight, i == kTitles - 1 ? edit_width(this) : kTitleWidth);
    t->setText(kTitleCaptions[i]);
  }
  const auto& table = channel_table();
  row_colours.assign(table.size(), 0);
  // Counts the visible rows, which alone take up height. If row 2 of four is "NONE", it is laid at
  // slot 2 without advancing the count, and row 3 then takes the same slot.
  double v = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    const bool shown = table[i].kind != "NONE";
    load_row(i, m + kTitleHeight + m + v * (kBoxHeight + m));
    row_colours[i] = table[i].colour_index;
    if (shown) ++v;
  }
  QWidget* previous = nullptr;
  // Links each control to the one before it, so Tab runs across each row, then down, and ends at
  // the sweep box and buttons. The constructor made those before any row, so creation order would
  // not give this.
  auto chain = [&previous](QWidget* w) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  };
  for (size_t i = 0; i < table.size(); ++i) {
    chain(txt_ulimit[i]);
    chain(txt_llimit[i]);
    chain(cb_graphit[i]);
    chain(btn_ostrel[i]);
  }
  chain(txt_sec_per_screen);
  chain(btn_ok);
  chain(btn_cancel);

  // Needs the final count of visible rows: with 2 rows and a margin of 60, the grid ends at 60 +
  // 285 + 2 * 420 = 1185.
  size_window(m + kTitleHeight + v * (kBoxHeight + m));
  txt_sec_per_screen->setText(qtext(library::get_setting(kSettingsApp, kDeckSection, kSweepKey, "10")));
  library::centre_on_screen(this);
  loading_ = false;
  // Comes after sizing, because the bands are drawn from the final places of the controls and the
  // size of the sheet.
  paint_limit_rows();
  // The focus starts at the first box of the tab order.
  for (size_t i = 0; i < txt_ulimit.size() && i < table.size(); ++i)
    if (txt_ulimit[i]->isEnabled()) {
      txt_ulimit[i]->setFocus();
      break;
    }
}

void frm_limit::load_row(size_t i, double top) {
  const double m = library::layout_margin();
  const double d = kTitleWidth + m, left = kTitleLeft, w = kTitleWidth;
  const bus_channel& row = channel_table()[i];
  const bool shown = row.kind != "NONE";

  // Must be read before the controls are loaded, since loading fills the slot. It limits the
  // connections to newly made controls; connecting again on a later load would run each handler
  // twice.
  const bool fresh = i >= btn_ostrel.size() || !btn_ostrel[i];
  QLabel* name = load(sheet, lb_name, i);
  QLabel* full_scale = load(sheet, lb_full_scale, i);
  library::TextBox* upper = load(sheet, txt_ulimit, i);
  library::TextBox* lower = load(sheet, txt_llimit, i);
  QCheckBox* graph = load(sheet, cb_graphit, i);
  library::CommandButton* edit = load(sheet, btn_ostrel, i);
  if (fresh) {
    connect(graph, &QCheckBox::toggled, this, [this, i] { cb_graphit_click(i); });
    connect(edit, &QPushButton::clicked, this, [this, i] { btn_ostrel_click(i); });
  }
  library::set_bounds(name, top, left, kBoxHeight, w);
  library::set_bounds(full_scale, top, left + d, kBoxHeight, w);
  library::set_bounds(upper, top, left + 2 * d, kBoxHeight, w);
  library::set_bounds(lower, top, left + 3 * d, kBoxHeight, w);
  // Centres the box in its column: with a margin of 60, it is shifted by (1275 - 255) / 2 = 510.
  library::set_bounds(graph, top, left + 4 * d + (d - kCheckWidth) / 2, kBoxHeight, kCheckWidth);
  library::set_bounds(edit, top, left + 5 * d, kBoxHeight, edit_width(this));
  upper->setAlignment(Qt::AlignRight);
  lower->setAlignment(Qt::AlignRight);

  name->setText(qtext(row.unit_id + "-" + row.channel));
  full_scale->setText(qtext(library::single_text(row.full_scale)));
  full_scale->setEnabled(false);
  // Greyed, yet readable on the light bands.
  QPalette greyed = full_scale->palette();
  greyed.setColor(QPalette::Disabled, QPalette::WindowText, QColor(96, 96, 96));
  full_scale->setPalette(greyed);
  upper->setText(qtext(library::single_text(row.upper)));
  lower->setText(qtext(library::single_text(row.lower)));
  graph->setChecked(row.colour_index != 0);
  edit->setText(qtext(edit_caption(row)));
  for (QWidget* c : std::initializer_list<QWidget*>{name, full_scale, upper, lower, graph, edit}) c->setVisible(shown);
  // Hidden rows are disabled too, which keeps the first focus off them. Their boxes still hold
  // text, because Ok reads every row.
  for (QWidget* c : std::initializer_list<QWidget*>{upper, lower, graph, edit}) c->setEnabled(shown);
}

// The buttons and the sweep box right of the grid; the window as tall as
// the grid or the buttons, at most as tall as the screen, the grid
// scrolling then.
void frm_limit::size_window(double grid_bottom) {
  const double m = library::layout_margin();
  const double d = kTitleWidth + m;
  const double grid_width = kTitleLeft + 5 * d + edit_width(this) + m;
  const double needed = m + grid_bottom;
  library::set_height(sheet, needed);
  library::set_width(sheet, grid_width);

  // The frame is the difference between outer and inner size; it is added back when the window
  // itself is sized.
  const double frame_h = library::height(this) - library::scale_height(this);
  const double frame_w = library::width(this) - library::scale_width(this);
  // The sweep box's bottom, and the margin under it.
  const double button_bottom = m + 2 * kButtonHeight + m + kSweepLabelHeight + kSweepBoxHeight + m;
  const double room = library::screen_height() - frame_h - 2 * m;
  // The height follows the grid up to the screen's room but never drops below the button column.
  // With a margin of 60 that column needs 1590: a grid of 1245 gives 1590 without scrolling, and
  // one of 9000 with room for 8000 gives 8000 and scrolls.
  const double inner_h = std::min(std::max(needed, button_bottom), std::max(room, button_bottom));
  const bool scrolls = needed > inner_h;
  // The scroller is widened by the bar, so the bar doesn't cover the edit buttons.
  const double bar = scrolls ? library::pixels_to_twips(scroller->verticalScrollBar()->sizeHint().width()) : 0;
  library::set_bounds(scroller, 0, 0, inner_h, grid_width + bar);
  scroller->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  const double button_left = grid_width + bar + m;
  library::set_bounds(btn_cancel, m, button_left, kButtonHeight, kButtonWidth);
  library::set_bounds(btn_ok, m + kButtonHeight, button_left, kButtonHeight, kButtonWidth);
  library::set_bounds(lb_sec_per_screen, library::top(btn_ok) + kButtonHeight + m, button_left, kSweepLabelHeight,
                      kButtonWidth);
  library::set_bounds(txt_sec_per_screen, library::top(lb_sec_per_screen) + kSweepLabelHeight, button_left,
                      kSweepBoxHeight, kButtonWidth);
  library::set_width(this, frame_w + button_left + kButtonWidth + m);
  library::set_height(this, frame_h + inner_h);
  // Fixes the size just set, so the user can't resize the window.
  setFixedSize(size());
}

// Repaints all rows from `row_colours`, not from the table, so colours not yet confirmed by Ok are
// shown.
void frm_limit::paint_limit_rows() {
  const double m = library::layout_margin();
  library::Canvas& bands = sheet->canvas();
  bands.resize(sheet->contentsRect().size());  // the sheet is sized before it is first shown
  bands.clear();
  for (size_t i = 0; i < row_colours.size() && i < lb_name.size(); ++i) {
    const int16_t c = row_colours[i] != 0 ? row_colours[i] : kUngraphedColour;
    const QColor colour = library::bgr_colour(palette_colour(c));
    for (QWidget* w : std::initializer_list<QWidget*>{lb_name[i], lb_full_scale[i], txt_ulimit[i], txt_llimit[i],
                                                      cb_graphit[i], btn_ostrel[i]})
      library::set_back_colour(w, colour);
    if (channel_table()[i].kind == "NONE") continue;  // a hidden row has no band
    // Each band reaches half a margin beyond its row. As rows lie one margin apart, neighbouring
    // bands meet without a gap: a row of 360 with a margin of 60 gets a band of 420.
    bands.fill_rect(library::left(lb_name[i]) - m / 2, library::top(lb_name[i]) - m / 2,
                    library::left(btn_ostrel[i]) + library::width(btn_ostrel[i]) + m / 2,
                    library::top(lb_name[i]) + library::height(lb_name[i]) + m / 2, colour);
  }
}

// Clearing the tick forgets the row's colour, so ticking it again asks for a new index. A row that
// still has a colour keeps it.
void frm_limit::cb_graphit_click(size_t i) {
  if (loading_ || i >= row_colours.size()) return;
  if (!cb_graphit[i]->isChecked())
    row_colours[i] = 0;
  else if (row_colours[i] <= 0)
    row_colours[i] = draw_colour_index();
  paint_limit_rows();
}

void frm_limit::btn_ostrel_click(size_t i) {
  auto& table = channel_table();
  if (i >= table.size()) return;
  // The deck's timer stays off until the edit is finished and this form is in front again.
  deck_.able_timer(false);
  if (table[i].unit_id.size() == 1) {
    run_base_executable(deck_, this, static_cast<int16_t>(i));
  } else {
    ask_multiplier(static_cast<int16_t>(i));
    // The multiplier is part of this caption, so it is written anew from the table.
    btn_ostrel[i]->setText(qtext(edit_caption(table[i])));
  }
  show();
  raise();
  deck_.able_timer(true);
}

// Puts the focus on the box to correct. Callers return straight after it, which leaves the form
// open.
void frm_limit::refuse(const std::string& text, QWidget* box) {
  platform::message_box(text, platform::kOkOnly | platform::kIconCritical, "");
  box->setFocus();
}

void frm_limit::btn_ok_click() {
  auto& table = channel_table();
  if (!library::is_numeric(text_of(txt_sec_per_screen)))
    return refuse("Seconds per screen must be numeric", txt_sec_per_screen);
  // All rows are checked before anything is stored, so a refusal leaves table and settings
  // unchanged. The row arrays are indexed by the table's size, so the table must not have grown
  // since the form was loaded.
  for (size_t i = 0; i < table.size(); ++i) {
    if (!library::is_numeric(text_of(txt_ulimit[i]))) return refuse("Upper Limit value must be numeric", txt_ulimit[i]);
    if (!library::is_numeric(text_of(txt_llimit[i]))) return refuse("Lower Limit value must be numeric", txt_llimit[i]);
    // Compares the texts, not the values, and leaves out hidden rows, though their limits must
    // still be numeric. The channel number in the message is the table row counted from 1.
    if (table[i].kind != "NONE" && text_of(txt_ulimit[i]) == text_of(txt_llimit[i]))
      return refuse("Upper and Lower graphing limits on channel " + std::to_string(i + 1) + " should be different",
                    txt_ulimit[i]);
  }
  library::save_setting(kSettingsApp, kDeckSection, kSweepKey, text_of(txt_sec_per_screen));
  for (size_t i = 0; i < table.size(); ++i) {
    bus_channel& row = table[i];
    row.upper = limit_value(text_of(txt_ulimit[i]));
    row.lower = limit_value(text_of(txt_llimit[i]));
    // Runs on the parsed values, which can be equal although the texts differ, as with "1" and
    // "1.0".
    fix_equal_limits(row);
    const bool ticked = cb_graphit[i]->isChecked();
    // Index, colour and graph switch change together; an unticked row has all three cleared.
    row.colour_index = ticked ? row_colours[i] : 0;
    row.colour = ticked ? palette_colour(row.colour_index) : 0;
    row.graph = ticked;
    // Saved last, because the setting's text is built from the row's new values.
    library::save_setting(kSettingsApp, kDeckSection, setting_key(row), setting_text(row));
  }
  unload();
}

// Nothing needs undoing, since unconfirmed limits and colours live only in this form.
void frm_limit::btn_cancel_click() { unload(); }

}  // namespace busdeck
