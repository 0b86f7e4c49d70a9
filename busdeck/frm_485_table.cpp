// The build of frm_485's channel table and its per-unit and per-row displays.
#include "busdeck/channel_table.h"
#include "busdeck/frm_485.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "platform/boxes.h"

namespace busdeck {

namespace {

// Unit u owns table rows 3u to 3u+2, lamps 9u to 9u+8 and I/O boxes 16u to 16u+15; unit 2 has rows
// 6 to 8, lamps 18 to 26 and boxes 32 to 47. The index arithmetic below rests on these three
// counts.
constexpr int kIoBoxes = 16;
constexpr int kLamps = 3;
constexpr int kChannels = 3;

// Design sizes (twips), width x height.
constexpr double kNameWidth = 315, kNameHeight = 255;
constexpr double kDataWidth = 1035, kDataHeight = 315;
constexpr double kUnitWidth = 1035, kUnitHeight = 255;
constexpr double kLampWidth = 255, kLampHeight = 135;
constexpr double kEffWidth = 1335, kEffHeight = 315;

// An existing control comes back as it is, size included; only a missing one is created and given
// the design size. Callers therefore set text and visibility again on each build.
template <class Control>
Control* load_item(QWidget* owner, std::vector<Control*>& array, size_t index, double width, double height) {
  if (index < array.size() && array[index]) return array[index];
  Control* c = library::show_item(owner, array, index);
  library::set_width(c, width);
  library::set_height(c, height);
  return c;
}

// A colour index of 0 means the row has no colour of its own, so the label takes the button face
// colour whatever `row.colour` holds.
void show_back_colour(QWidget* label, const bus_channel& row) {
  library::set_readable_colours(label, row.colour_index != 0 ? library::bgr_colour(row.colour)
                                                            : library::button_face_colour());
}

// Controls are hidden, not deleted, so a roster that grows again finds them in their slots. Empty
// slots are skipped.
template <class Control>
void hide_from(std::vector<Control*>& array, size_t first) {
  for (size_t i = first; i < array.size(); ++i)
    if (array[i]) array[i]->hide();
}

}  // namespace

void frm_485::load_unit_displays(size_t u) {
  load_item(this, lb_name, u, kNameWidth, kNameHeight);
  QLabel* eff = load_item(this, lb_eff, u, kEffWidth, kEffHeight);
  eff->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  eff->setFrameShape(QFrame::Panel);
  eff->setFrameShadow(QFrame::Sunken);
  load_item(this, lb_eff_units, u, kUnitWidth, kUnitHeight);
  // The boxes are square, with the unit label's height as both sides. Each is shown again because
  // an earlier build with fewer units may have hidden it.
  for (size_t b = kIoBoxes * u; b < kIoBoxes * (u + 1); ++b) {
    library::PictureBox* box = load_item(this, pic_io, b, kUnitHeight, kUnitHeight);
    box->set_border(true);
    box->show();
  }
}

void frm_485::load_row_displays(size_t r) {
  QLabel* data = load_item(this, lb_data, r, kDataWidth, kDataHeight);
  data->setFrameShape(QFrame::Panel);
  data->setFrameShadow(QFrame::Sunken);
  load_item(this, lb_unit, r, kUnitWidth, kUnitHeight);
  // The list only grows: row 4 needs 15 entries, new ones start at -1 and those already there keep
  // their value.
  if (lamp_colours_.size() < kLamps * (r + 1)) lamp_colours_.resize(kLamps * (r + 1), -1);
  for (size_t k = kLamps * r; k < kLamps * (r + 1); ++k) {
    library::Shape* lamp = load_item(this, sh_status, k, kLampWidth, kLampHeight);
    lamp->show();
  }
}

// `units` is the new unit count, so each product is the first index no unit uses: with 2 units,
// lamps are hidden from 18 and rows from 6.
void frm_485::hide_unused_displays(size_t units) {
  hide_from(lb_name, units);
  hide_from(lb_eff, units);
  hide_from(lb_eff_units, units);
  hide_from(pic_io, kIoBoxes * units);
  hide_from(sh_status, kLamps * kChannels * units);
  hide_from(lb_data, kChannels * units);
  hide_from(lb_unit, kChannels * units);
}

// Rebuilds everything from the current roster: the displays and channel rows of each unit, then
// the efficiency rows, then layout, timer and data file. `building_` is set while rows and labels
// are only partly filled.
void frm_485::build_channel_table() {
  building_ = true;
  const std::string roster = unit_roster();
  const size_t n = roster.size();
  unit_count = static_cast<int16_t>(n);
  const int m = efficiency_count();
  auto& table = channel_table();
  for (size_t u = 0; u < n; ++u) {
    const std::string id(1, roster[u]);
    load_unit_displays(u);
    lb_name[u]->show();
    lb_name[u]->setText(QString::fromLatin1(id.c_str()));
    lb_eff[u]->setText("");
    lb_eff_units[u]->setText("");
    // The first m units' efficiency displays serve the m efficiency rows; those of the other units
    // exist but stay hidden.
    lb_eff[u]->setVisible(static_cast<int>(u) < m);
    lb_eff_units[u]->setVisible(static_cast<int>(u) < m);
    library::set_height(lb_eff_units[u], library::height(lb_eff[u]));
    for (int c = 1; c <= kChannels; ++c) build_channel_row(kChannels * u + c - 1, id, c);
  }
  hide_unused_displays(n);
  // Efficiency rows follow all channel rows, since their names are worked out from the table: with
  // 2 units, the first is row 6. They write into displays that the unit loop has made.
  for (int j = 0; j < m; ++j) build_efficiency_row(kChannels * n + j, j, m);
  // Cuts off rows left from a larger roster. With an empty roster the table keeps its size.
  if (n > 0) table.resize(kChannels * n + m);

  lb_title[6]->setVisible(m >= 1);
  ln_div[6]->setVisible(m >= 1);
  building_ = false;
  arrange_controls();
  // The poll interval grows in step with the number of units.
  tmr_data->setInterval(static_cast<int16_t>(kMsPerUnit * n));
  store_unit_roster();
  // Must come after the labels and `unit_count` are set, because the column line it compares is
  // read from them.
  start_next_file_on_new_columns();
}

void frm_485::build_channel_row(size_t r, const std::string& id, int c) {
  load_row_displays(r);
  auto& table = channel_table();
  // The table grows before the reference is taken; a resize afterwards could move the rows and
  // leave `row` dangling.
  if (table.size() < r + 1) table.resize(r + 1);
  bus_channel& row = table[r];
  const std::string digit = std::to_string(c);
  std::string units = ask_unit("UN" + digit, id);
  std::string full_scale = ask_unit("FS" + digit, id);
  std::string kind = ask_unit("TY" + digit, id);
  std::string key_display = ask_unit("CK" + digit, id);
  fill_channel_row(row, id, c, units, full_scale, kind, key_display);

  // A channel of kind "NONE" keeps its row and controls and is merely hidden, so the indexes of
  // later rows don't shift.
  const bool shown = row.kind != "NONE";
  lb_data[r]->setVisible(shown);
  lb_unit[r]->setVisible(shown);
  for (size_t k = 0; k < kLamps; ++k) sh_status[kLamps * r + k]->setVisible(shown);
  lb_unit[r]->setText(QString::fromLatin1(ask_unit("UN" + digit, id).c_str()));
  lb_data[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lb_unit[r]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // The row must be filled first: its own key finds the setting, and its own text is the default
  // when none is stored.
  std::string stored =
      library::get_setting_or_store_default(kSettingsApp, kDeckSection, setting_key(row), setting_text(row), false);
  apply_setting(row, stored, row.kind == "NONE");  // a text of other than five fields is ignored
  // Coloured last, so the label shows the colour the row has after the stored setting was applied.
  show_back_colour(lb_data[r], row);
}

void frm_485::build_efficiency_row(size_t r, int j, int m) {
  auto& table = channel_table();
  if (table.size() < r + 1) table.resize(r + 1);
  const std::string name = efficiency_name(table, unit_count, j, m);
  bus_channel& row = table[r];
  fill_efficiency_row(row, name);
  lb_eff_units[static_cast<size_t>(j)]->setText(QString::fromLatin1(name.c_str()));

  // The key is taken before the stored text is applied, so reading and any rewriting use the same
  // entry.
  const std::string key = setting_key(row);
  std::string stored = library::get_setting_or_store_default(kSettingsApp, kDeckSection, key, setting_text(row), false);
  if (!apply_setting(row, stored, false)) {
    // The row keeps what it holds, and its text replaces the bad one, so the
    // next start does not meet it again.
    platform::message_box("Cant parse:" + stored, platform::kOkOnly, "");
    library::save_setting(kSettingsApp, kDeckSection, key, setting_text(row));
  }
  show_back_colour(lb_eff[static_cast<size_t>(j)], row);
}

}  // namespace busdeck
