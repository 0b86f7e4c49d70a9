/*
 * Finds the settings-store sections that exist under a fixed set of application and section names,
 * shows a checkbox for each and deletes the ticked ones. form_load builds the list by probing the
 * name combinations; delete_selected deletes, hides the boxes and builds the list again, so the
 * window shows what the store still holds. box_app and box_section run parallel to the first
 * box_count boxes of cb_reg, so one index gives both a box and its entry. A build that finds
 * nothing ends in unload().
 */
#include "tools/regclear/frm_regclear.h"

#include <QMenuBar>
#include <algorithm>
#include <cmath>

#include "library/gib.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/text_values.h"
#include "platform/boxes.h"
#include "platform/settings_store.h"

namespace tools::regclear {

namespace {

// Five other programs, Busdeck, three others, Ostrel, OstrelPlus, seven
// others, QEL-Shared and one other. The others' names are fixed names that
// no program of the suite uses.
const char* const kApplications =
    "Strainview|Celltrak|Gagebench|Loadpilot|Torqlog|Busdeck|Weighdesk|Forcecal|Benchmon|Ostrel|OstrelPlus|"
    "Spanfit|Tarecheck|Multicell|Creeptest|Bridgecal|Pulsecount|Linkpanel|QEL-Shared|Fieldbox|";
const char* const kSections =
    "Communications|Directories|Graphing|Graphing Settings|Info|Other|LogRec|Print-Settings|Settings|Splash-v2|"
    "System Settings|Upgrade|User-Input|";

// Larger than either list needs (20 applications, 13 sections), so an empty slot follows the last
// name and marks the end.
constexpr int kSlots = 51;
// Port suffixes run from 0 to this number inclusive.
constexpr int kHighestPort = 16;
// Boxes per column; the next entry starts a new column to the right.
constexpr int kColumn = 20;
constexpr double kBoxHeight = 375, kBoxWidth = 3495;
constexpr double kButtonHeight = 735, kButtonWidth = 1695;
constexpr int32_t kLeftAligned = 12804, kTopAligned = 17565;

struct MenuItem {
  const char* caption;
  const char* shortcut;
};
const MenuItem kSelectMenu[] = {{"Select All", "Ctrl+A"}, {"Select None", "Ctrl+N"}, {"Invert Selection", "Ctrl+I"}};

// The names of a "|"-ended list, up to the first empty slot.
std::vector<std::string> list_names(const char* list) {
  std::vector<std::string> parts(kSlots);
  library::split_text(list, "|", parts);
  auto end = std::find(parts.begin(), parts.end(), std::string());
  return {parts.begin(), end};
}

double bottom(const QWidget* w) { return std::round(library::top(w) + library::height(w)); }

// The buttons are two lines tall: a caption wider than its button goes on
// two lines, broken at the blank nearest its middle.
QString fitted_caption(const QPushButton* button, const std::string& caption) {
  QString text = QString::fromStdString(caption);
  // The width must be set before this is called, since it decides whether the caption is broken.
  if (button->fontMetrics().horizontalAdvance(text) + 12 <= button->width()) return text;
  int best = -1;
  // "Delete Selected Entries" has 23 characters, so its middle is 11; the blanks at 6 and 15 lie 5
  // and 4 away, and the break goes to 15. On a tie the earlier blank stays.
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == ' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2))) best = i;
  if (best >= 0) text[best] = '\n';
  return text;
}

}  // namespace

const std::vector<std::string>& application_names() {
  static const std::vector<std::string> names = list_names(kApplications);
  return names;
}

const std::vector<std::string>& section_names() {
  static const std::vector<std::string> names = list_names(kSections);
  return names;
}

// The store names to try for application a and port j. Port 0 also brings the unsuffixed
// spellings: "Busdeck" gives "Busdeck", "QEL-Busdeck", "QEL_Busdeck" and "Busdeck-COM0", while
// port 3 gives just "Busdeck-COM3".
std::vector<std::string> probe_names(const std::string& a, int j) {
  std::vector<std::string> names;
  if (j == 0) {
    names.push_back(a);
    // Without the comparison, a name that has no "-" would be probed twice and its sections would
    // get two boxes each.
    if (std::string b = library::replace_text(a, "-", "_"); b != a) {
      names.push_back(b);
      names.push_back("QEL_" + b);
    }
    if (std::string c = library::replace_text(a, "_", "-"); c != a) {
      names.push_back(c);
      names.push_back("QEL-" + c);
    }
    names.push_back("QEL-" + a);
    names.push_back("QEL_" + a);
  }
  names.push_back(a + "-COM" + std::to_string(j));
  return names;
}

frm_regclear::frm_regclear(QWidget* owner) : library::Form(owner) {
  setWindowTitle("REGCLEAR");
  set_control_box(true);
  btn_cmd.push_back(new library::CommandButton(this));
  cb_reg.push_back(new QCheckBox(this));
  library::set_bounds(btn_cmd[0], 0, 0, kButtonHeight, kButtonWidth);
  library::set_bounds(cb_reg[0], 0, 0, kBoxHeight, kBoxWidth);
  // This box is the size pattern for later ones and stays hidden until the first entry takes it.
  cb_reg[0]->hide();
  mn_select_main = menu_bar()->addMenu("Select");
  for (const MenuItem& item : kSelectMenu) {
    QAction* a = mn_select_main->addAction(item.caption);
    a->setShortcut(QKeySequence(item.shortcut));
    // The position in kSelectMenu is the code that select() acts on, so the two must keep the same
    // order.
    const int index = static_cast<int>(mn_select.size());
    connect(a, &QAction::triggered, this, [this, index] { select(index); });
    mn_select.push_back(a);
  }
}

void frm_regclear::form_load() {
  btn_cmd.push_back(new library::CommandButton(this));
  library::copy_size(btn_cmd[1], btn_cmd[0]);
  const char* captions[] = {"Cancel / Exit", "Delete Selected Entries"};
  for (int i = 0; i < 2; ++i) {
    btn_cmd[static_cast<size_t>(i)]->setText(fitted_caption(btn_cmd[static_cast<size_t>(i)], captions[i]));
    btn_cmd[static_cast<size_t>(i)]->setEnabled(true);
    btn_cmd[static_cast<size_t>(i)]->show();
  }
  connect(btn_cmd[0], &QPushButton::clicked, this, [this] { unload(); });
  connect(btn_cmd[1], &QPushButton::clicked, this, [this] { delete_selected(); });
  setWindowTitle(QString::fromStdString(library::executable_name() + " Version " + library::version_text()));
  if (!build_settings_list()) finish_when_empty();
}

bool frm_regclear::build_settings_list() {
  box_count = 0;
  box_app.clear();
  box_section.clear();
  library::set_top(cb_reg[0], library::layout_margin());
  library::set_left(cb_reg[0], library::layout_margin());
  // The nesting sets the order of the boxes: by application, then port, then section.
  for (const std::string& a : application_names())
    for (int j = 0; j <= kHighestPort; ++j)
      for (const std::string& s : section_names())
        for (const std::string& name : probe_names(a, j)) add_settings_entry(name, s);
  // Leaving here also protects the layout below, which indexes the box at box_count - 1.
  if (box_count == 0) {
    library::show_message_box("No QEL registry entries found!", "OK", 0, "", "Courier New", 0, 8, 36);
    return false;
  }
  const double m = library::layout_margin();
  // Columns fill from left to right, so the last box is in the rightmost one and the buttons go
  // beside it.
  const QCheckBox* last = cb_reg[static_cast<size_t>(box_count - 1)];
  library::set_left(btn_cmd[0], library::left(last) + library::width(last) + m);
  library::set_top(btn_cmd[0], library::top(cb_reg[0]));
  library::set_left(btn_cmd[1], library::left(btn_cmd[0]));
  library::set_top(btn_cmd[1], library::top(btn_cmd[0]) + library::height(btn_cmd[0]) + m);
  // The first column is never shorter than the others: with 45 entries its lowest box is index 19,
  // with 7 it is index 6.
  const double d = bottom(cb_reg[static_cast<size_t>(std::min(box_count, kColumn) - 1)]);
  const double g = bottom(btn_cmd[1]);
  // Height less scale height is what the window needs around its contents; the new contents height
  // is added to that.
  library::set_height(this, library::height(this) - library::scale_height(this) + std::max(d, g) + m);
  library::set_width(this, library::width(this) - library::scale_width(this) + library::left(btn_cmd[0]) +
                               library::width(btn_cmd[0]) + 2 * m);
  return true;
}

void frm_regclear::add_settings_entry(const std::string& app, const std::string& section) {
  if (platform::store::list_section(app, section).empty()) return;
  // Boxes made by an earlier build are used again; a new one is made just when the list outgrows
  // them.
  if (box_count > created_box_count) {
    auto* box = new QCheckBox(this);
    library::copy_size(box, cb_reg[0]);
    cb_reg.push_back(box);
    ++created_box_count;
  }
  QCheckBox* box = cb_reg[static_cast<size_t>(box_count)];
  box->setText(QString::fromStdString(app + "/" + section));
  // Entry 20 goes to the right of entry 0 and starts the second column; entry 21 goes below entry
  // 20.
  if (box_count == 0)
    library::place_at(box, -1, -1, -1);
  else if (box_count % kColumn != 0)
    library::place_below(box, cb_reg[static_cast<size_t>(box_count - 1)], kLeftAligned, 1);
  else
    library::place_right_of(box, cb_reg[static_cast<size_t>(box_count - kColumn)], kTopAligned, 1);
  box->setEnabled(true);
  box->show();
  box_app.push_back(app);
  box_section.push_back(section);
  ++box_count;
}

// Deletes exactly the sections of the ticked boxes, each under the name it
// was found; one the store could not delete is named afterwards.
void frm_regclear::delete_selected() {
  std::string failed;
  for (int i = 0; i < box_count; ++i) {
    QCheckBox* box = cb_reg[static_cast<size_t>(i)];
    if (box->isChecked() && !platform::store::delete_section(box_app[static_cast<size_t>(i)],
                                                             box_section[static_cast<size_t>(i)]))
      failed += "\r\n" + box_app[static_cast<size_t>(i)] + "/" + box_section[static_cast<size_t>(i)];
  }
  // Every box is hidden first, because the rebuild shows just those it fills and a shorter list
  // would leave old ones visible.
  for (int i = 0; i < box_count; ++i) {
    QCheckBox* box = cb_reg[static_cast<size_t>(i)];
    box->setChecked(false);
    box->hide();
    box->setEnabled(false);
  }
  if (!failed.empty()) {
    // Stays set for the exit status even if a later attempt succeeds.
    status_ = 1;
    platform::report_failure("These entries could not be deleted:" + failed + "\r\n" + platform::store::last_error());
  }
  btn_cmd[0]->setFocus();
  // An entry that could not be deleted is found again here and returns to the list unticked.
  if (!build_settings_list()) finish_when_empty();
}

void frm_regclear::select(int index) {
  for (int i = 0; i < box_count; ++i) {
    QCheckBox* box = cb_reg[static_cast<size_t>(i)];
    // Index 0 ticks every listed box, 2 inverts each, and 1 matches neither test and so clears
    // them.
    box->setChecked(index == 0 || (index == 2 && !box->isChecked()));
  }
}

void frm_regclear::finish_when_empty() { unload(); }

int run() {
  frm_regclear w;
  w.show_modal();
  return w.exit_status();
}

}  // namespace tools::regclear
