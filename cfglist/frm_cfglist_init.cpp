/*
 * Builds the lister's window, shows the decoded sheet in it and runs the program from start to
 * exit. form_load() creates the labels and starts a short timer, whose handler reads the command
 * line and either lists a file or prints it and ends. Loading goes from load_config_file() through
 * decode_config_file() to show_sheet(), which copies the decoder's sheet into labels created in
 * the same index order. Printing takes the window first and then, if there is active logic I/O,
 * the I/O sheet. The listed path, the pattern count and the printing flag are shared with the rest
 * of the program through functions.
 */
#include "cfglist/frm_cfglist_init.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>

#include "cfglist/config_lines.h"
#include "cfglist/frm_cfglist_io.h"
#include "cfglist/global_variables.h"
#include "cfglist/sheet_labels.h"
#include "library/files.h"
#include "library/folders.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "library/settings.h"
#include "platform/boxes.h"

namespace cfglist {

namespace {

// Points to the window without owning it: the constructor sets it and the destructor clears it.
frm_cfglist_init* g_current = nullptr;

// The trailing blank belongs to the switch, so a line of just "-p" does not match and is taken as
// a file name.
constexpr const char* kPrintSwitch = "-p ";
constexpr int kTimerMs = 10;

// Design, in twips: the client area and the designed element of each array.
constexpr double kClientWidth = 11355;
constexpr double kClientHeight = 8460;
constexpr double kHalfUnit = 60;  // half a character unit across
// The gap between a divider and the values to its right.
constexpr double kQuarterUnit = 30;
struct Box {
  double left, top, width, height;
};
// For a label array the box gives the first element, and build_sheet() steps the others from it by
// width and height. Several positions are worked out from neighbouring labels instead of being
// read from here.
constexpr Box kFilename = {60, 120, 11175, 555};
constexpr Box kChnHeader = {1620, 960, 1215, 315};
constexpr Box kChnTitle = {60, 1260, 1515, 255};
constexpr Box kChnValue = {1620, 1260, 1275, 255};
constexpr Box kSysHeader = {6300, 960, 2895, 315};
constexpr Box kSysTitle = {6300, 1260, 1395, 255};
constexpr Box kSysValue = {7740, 1260, 1455, 255};
constexpr Box kCalTitle = {60, 5820, 1575, 255};
constexpr Box kCalValue = {1680, 5820, 1935, 255};
constexpr Box kVersion = {120, 7920, 2355, 435};
constexpr Box kDefaultIo = {4560, 8100, 2115, 255};
constexpr int kDividerWidth = 2;
constexpr int kDividers = 5;

constexpr const char* kSettingsApp = "Ostrel";
constexpr const char* kDirectories = "Directories";
constexpr const char* kConfigDirectory = "Configuration Directory";

// Latin-1 maps every byte to one character, so no byte of a file can fail to convert. The size is
// passed along so that a zero byte does not cut the text short.
QString text(const std::string& s) { return QString::fromLatin1(s.c_str(), static_cast<int>(s.size())); }

void apply(QLabel* label, const Cell& cell) {
  set_fitted_text(label, text(cell.caption));
  label->setVisible(cell.visible);
}

// A line of the file as a box shows it: control characters as blanks.
std::string printable(std::string line) {
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return line;
}

std::string passed_over_text(const std::string& path, const PassedOver& p) {
  return "\"" + path + "\"\r\n" + std::to_string(p.count) + (p.count == 1 ? " line" : " lines") +
         " passed over; the first is line " + std::to_string(p.first_line) + ":\r\n" + printable(p.first_text);
}

}  // namespace

frm_cfglist_init* frm_cfglist_init::current() { return g_current; }

frm_cfglist_init::frm_cfglist_init() {
  // Set before the rest of the construction, so current() already answers while the menus are
  // being built.
  g_current = this;
  setWindowTitle(kListerCaption);
  set_control_box(true);
  library::set_font(this, kSheetFont, 8.25, 0);
  paint_white(this);
  build_menus();
  tmr_timer = new QTimer(this);
  // Fires once, and only after form_load() has started it; here it is merely prepared.
  tmr_timer->setSingleShot(true);
  tmr_timer->setInterval(kTimerMs);
  connect(tmr_timer, &QTimer::timeout, this, [this] { tmr_timer_Timer(); });
}

frm_cfglist_init::~frm_cfglist_init() {
  // A newer window may have taken the pointer over by now, and then it must stay.
  if (g_current == this) g_current = nullptr;
}

void frm_cfglist_init::build_menus() {
  mn_main = menu_bar()->addMenu("&File");
  struct Item {
    const char* caption;
    const char* shortcut;
  };
  // The entries are addressed by index below and in load_config_file(). The separator is stored as
  // well and takes index 2, which makes Exit number 3.
  const Item items[] = {
      {"&New Configuration", "Ctrl+N"}, {"&Print Configuration", "Ctrl+P"}, {"-", ""}, {"E&xit", "Ctrl+X"}};
  for (const Item& item : items) {
    QAction* a = std::string(item.caption) == "-" ? mn_main->addSeparator() : mn_main->addAction(item.caption);
    if (*item.shortcut) a->setShortcut(QKeySequence(item.shortcut));
    mn_file.push_back(a);
  }
  connect(mn_file[0], &QAction::triggered, this, [this] { load_config_file(""); });
  connect(mn_file[1], &QAction::triggered, this, [this] { print_configuration(); });
  connect(mn_file[3], &QAction::triggered, this, [this] { mn_exit_Click(); });
  mn_io = menu_bar()->addAction("Logic &I/O");
  connect(mn_io, &QAction::triggered, this, [this] { show_io_sheet(); });
}

void frm_cfglist_init::form_load() {
  // The difference between outer and client width is the frame. Adding it to the design width
  // gives the client area exactly its designed size whatever the frame measures; the height works
  // the same way.
  library::set_width(this, kClientWidth + library::width(this) - library::scale_width(this));
  library::set_height(this, kClientHeight + library::height(this) - library::scale_height(this));
  build_sheet();
  // Shows the empty sheet with its titles before any file is chosen.
  show_sheet();
  library::centre_on_screen(this);
  // The file is loaded from the timer and not from here, so this method can return first and the
  // event loop gets to run.
  tmr_timer->start();
}

// Labels are appended in the index order of the ConfigSheet arrays, because show_sheet() pairs the
// two by index alone. A different order of creation would put values into the wrong cells.
void frm_cfglist_init::build_sheet() {
  lb_filename = make_sheet_label(this, Qt::AlignHCenter);
  place_label(lb_filename, kFilename.left, kFilename.top, kFilename.width, kFilename.height);
  library::set_font(lb_filename, kSheetFont, 12, library::font_bold);

  // Channel rows: cell 0 half a unit right of its title, the channels side by side.
  const double cell_left = kChnTitle.left + kChnTitle.width + kHalfUnit;
  for (int r = 0; r < kChannelRows; ++r) {
    const double top = r * kChnTitle.height + kChnTitle.top;
    QLabel* title = make_sheet_label(this, Qt::AlignRight);
    place_label(title, kChnTitle.left, top, kChnTitle.width, kChnTitle.height);
    lb_chn_title.push_back(title);
    for (int c = 0; c < kChannels; ++c) {
      QLabel* cell = make_sheet_label(this, Qt::AlignHCenter);
      place_label(cell, c * kChnValue.width + cell_left, top, kChnValue.width, kChnTitle.height);
      // Stored row by row, so the cell of row r and channel c + 1 is number r x 3 + c, as in
      // chn_value.
      lb_chn_value.push_back(cell);
    }
  }
  // System rows level with the channel rows.
  for (int r = 0; r < kSystemRows; ++r) {
    // Taken from the placed label of channel 1 in the same row instead of being computed again, so
    // both blocks stay level. The channel rows must therefore exist first, and there must be at
    // least as many of them as system rows.
    const double top = library::top(lb_chn_value[static_cast<size_t>(r * kChannels)]);
    QLabel* title = make_sheet_label(this, Qt::AlignRight);
    place_label(title, kSysTitle.left, top, kSysTitle.width, kSysTitle.height);
    QLabel* value = make_sheet_label(this, Qt::AlignLeft);
    place_label(value, kSysTitle.left + kSysTitle.width + kHalfUnit, top, kSysValue.width, kSysValue.height);
    lb_sys_title.push_back(title);
    lb_sys_value.push_back(value);
  }
  // Calibration cells in three columns of nine.
  for (int i = 0; i < kChannels * kCalCellsPerChannel; ++i) {
    // Nine cells go down a column before the next column starts. Cell 13 is in column 1, row 4:
    // top 4 x 255 + 5820 = 6840, left 3510 + 60 = 3570.
    const double top = (i % kCalCellsPerChannel) * kCalTitle.height + kCalTitle.top;
    const double left = (i / kCalCellsPerChannel) * (kCalValue.width + kCalTitle.width) + kCalTitle.left;
    QLabel* title = make_sheet_label(this, Qt::AlignRight);
    place_label(title, left, top, kCalTitle.width, kCalTitle.height);
    QLabel* value = make_sheet_label(this, Qt::AlignLeft);
    place_label(value, left + kCalTitle.width + kHalfUnit, top, kCalValue.width, kCalValue.height);
    lb_cal_title.push_back(title);
    lb_cal_value.push_back(value);
  }
  // Headers directly above their first cells.
  for (int c = 0; c < kChannels; ++c) {
    QLabel* chn = make_sheet_label(this, Qt::AlignHCenter);
    // The first three value labels are row 0 of channels 1 to 3. The headers take position and
    // width from them, so they can be made only after the cells.
    const QLabel* cell = lb_chn_value[static_cast<size_t>(c)];
    place_label(chn, library::left(cell), library::top(cell) - kChnHeader.height, library::width(cell),
                kChnHeader.height);
    chn->setText(text("Channel " + std::to_string(c + 1)));
    lb_chn_header.push_back(chn);
    QLabel* cal = make_sheet_label(this, Qt::AlignHCenter);
    // Cells 0, 9 and 18 start the three columns. The header spans title and value together.
    const QLabel* first = lb_cal_title[static_cast<size_t>(c * kCalCellsPerChannel)];
    place_label(cal, library::left(first), library::top(first) - kCalTitle.height, kCalTitle.width + kCalValue.width,
                kCalTitle.height);
    lb_cal_header.push_back(cal);
  }
  lb_sys_header = make_sheet_label(this, Qt::AlignHCenter);
  place_label(lb_sys_header, kSysHeader.left, kSysHeader.top, kSysHeader.width, kSysHeader.height);
  lb_sys_header->setText("System Options");
  std::vector<QLabel*> headers = lb_chn_header;
  headers.insert(headers.end(), lb_cal_header.begin(), lb_cal_header.end());
  headers.push_back(lb_sys_header);
  for (QLabel* h : headers) library::set_font(h, kSheetFont, 9.75, library::font_bold | library::font_underline);

  lb_version = make_sheet_label(this, Qt::AlignLeft);
  place_label(lb_version, kVersion.left, kVersion.top, kVersion.width, kVersion.height);
  lb_default_io = make_sheet_label(this, Qt::AlignHCenter, false);
  place_label(lb_default_io, kDefaultIo.left, kDefaultIo.top, kDefaultIo.width, kDefaultIo.height);
  lb_default_io->setText("No Logic I/O Active");

  for (int i = 0; i < kDividers; ++i) {
    // The lines have no position yet; place_dividers() gives them one each time the sheet is
    // shown.
    auto* line = new library::Line(this);
    line->set_border_width(kDividerWidth);
    ln_line.push_back(line);
  }
}

// Copies the complete state and not just the changes, so it can be called after any decoding or
// clearing. It needs the labels of build_sheet().
void frm_cfglist_init::show_sheet() {
  const ConfigSheet& s = decoder_.sheet();
  for (size_t i = 0; i < lb_chn_title.size(); ++i) apply(lb_chn_title[i], s.chn_title[i]);
  for (size_t i = 0; i < lb_chn_value.size(); ++i) apply(lb_chn_value[i], s.chn_value[i]);
  for (size_t i = 0; i < lb_sys_title.size(); ++i) {
    apply(lb_sys_title[i], s.sys_title[i]);
    apply(lb_sys_value[i], s.sys_value[i]);
  }
  for (size_t i = 0; i < lb_cal_title.size(); ++i) {
    apply(lb_cal_title[i], s.cal_title[i]);
    apply(lb_cal_value[i], s.cal_value[i]);
  }
  for (size_t c = 0; c < lb_cal_header.size(); ++c) set_fitted_text(lb_cal_header[c], text(s.cal_header[c]));
  lb_version->setText(text(s.version));
  lb_default_io->setVisible(s.default_io_visible);
  place_dividers();
}

// The system divider a quarter unit left of the system values; a column's
// divider beside its values once a decoding placed it, else on the system one.
void frm_cfglist_init::place_dividers() {
  const QLabel* sys = lb_sys_value.front();
  const double x = library::left(sys) - kQuarterUnit;
  const double bottom = library::top(lb_sys_value.back()) + library::height(lb_sys_value.back());
  // Every line goes to the system divider first. Those without a place of their own are hidden
  // behind it, and a column's line is moved away below.
  for (library::Line* line : ln_line) line->set_points(x, library::top(sys), x, bottom);
  const ConfigSheet& s = decoder_.sheet();
  for (int c = 0; c < kChannels; ++c) {
    const Divider& d = s.cal_divider[static_cast<size_t>(c)];
    library::Line* line = ln_line[static_cast<size_t>(c + 1)];
    line->setVisible(d.visible);
    if (!d.beside_column) continue;
    const QLabel* first = lb_cal_value[static_cast<size_t>(c * kCalCellsPerChannel)];
    const double cx = library::left(first) - kQuarterUnit;
    // Only the shown cells are spanned: four rows give a line of 4 x 255 = 1020 twips from the top
    // of the first value.
    line->set_points(cx, library::top(first), cx, library::top(first) + d.rows * library::height(first));
  }
}

void frm_cfglist_init::load_config_file(const std::string& path) {
  // An empty path asks the user. A cancelled choice is stored as an empty path too, which empties
  // the sheet and switches off the print and I/O entries below.
  set_listed_config_file(path.empty() ? choose_config_file() : path);
  const std::string& listed = listed_config_file();
  set_fitted_text(lb_filename, text(listed));
  mn_file[1]->setEnabled(!listed.empty());
  mn_io->setEnabled(!listed.empty());
  // Hidden until show_sheet() sets it from the new decoding.
  lb_default_io->hide();
  decode_config_file();
}

void frm_cfglist_init::decode_config_file() {
  const std::string& listed = listed_config_file();
  std::vector<std::string> lines;
  std::string error;
  std::string message;
  // Reset for each load, since the exit code of a print run depends on it.
  read_failed_ = false;
  if (listed.empty()) {
    // No file is not an error: the sheet is emptied without a message and read_failed_ stays
    // false.
    decoder_.clear();
  } else if (!read_config_lines(listed, lines, error)) {
    decoder_.clear();
    message = error;
    read_failed_ = true;
  } else {
    PassedOver passed = decoder_.decode(lines);
    // Lines passed over lead to a message only. They do not count as a read failure, so a print
    // run can still end with 0.
    if (passed.count > 0) message = passed_over_text(listed, passed);
  }
  // clear() keeps the decoder's count, so after a failed or cancelled load the one from the last
  // identity is passed on again.
  set_pattern_count(decoder_.pattern_count());
  show_sheet();
  // The message waits until the sheet is up to date, so the window behind the box already matches
  // it.
  if (!message.empty()) report(message);
}

void frm_cfglist_init::report(const std::string& message) { report_to_user(message, print_mode_); }

std::string frm_cfglist_init::choose_config_file() {
  const std::string folder = library::get_setting(kSettingsApp, kDirectories, kConfigDirectory, "");
  // The zero character separates the filter's name from its pattern. It is added as a single char
  // because a string literal would end at it.
  const std::string filters = std::string("Series Zelm Configurations") + '\0' + "*.zelm";
  std::string error;
  std::string chosen =
      library::choose_file(library::file_mode_input, filters, folder, "", error, "Get Zelm configuration");
  // The folder is remembered only after a real choice, so cancelling keeps the previous one.
  if (!chosen.empty())
    library::save_setting(kSettingsApp, kDirectories, kConfigDirectory, library::directory_part(chosen));
  return chosen;
}

bool frm_cfglist_init::show_io_sheet() {
  frm_cfglist_io sheet(this);
  sheet.show_modal();
  return sheet.printed();
}

bool frm_cfglist_init::print_configuration() {
  const int bar = library::client_top(this);
  // The picture starts below the menu bar and is shorter by the bar's height, so only the sheet
  // itself is printed.
  const bool sheet_printed =
      print_sheet(*this, print_job_name(), QRect(0, bar, QWidget::width(), QWidget::height() - bar), print_mode_);
  // Without active logic I/O there is no second sheet, and the result of the first one decides
  // alone.
  if (no_logic_io()) return sheet_printed;
  // The flag is up only while the I/O sheet is shown for printing. It has to be lowered again,
  // because the menu opens the same sheet for viewing.
  set_printing_io_sheet(true);
  const bool io_printed = show_io_sheet();
  set_printing_io_sheet(false);
  // Both sheets are attempted even if the first fails, but success needs both.
  return sheet_printed && io_printed;
}

void frm_cfglist_init::tmr_timer_Timer() {
  tmr_timer->stop();
  const std::string line = library::command_line();
  // Without the switch the whole command line is the path. An empty one leads to the file choice,
  // so a plain start asks for a file at once.
  if (line.rfind(kPrintSwitch, 0) != 0) {
    load_config_file(line);
    return;
  }
  // "-p " alone asks for the file, of somebody at the screen. Printing a
  // named file needs nobody: every box of the run goes to standard error
  // (a value that is not hex ends the program after its box).
  print_mode_ = true;
  const std::string path = line.substr(std::string(kPrintSwitch).size());
  if (!path.empty()) platform::set_attendance(platform::Attendance::unattended);
  load_config_file(path);
  // The labels have just changed. Handling the pending events lets the window paint them before it
  // is printed.
  QCoreApplication::processEvents();
  const bool printed = print_configuration();
  QCoreApplication::processEvents();
  unload();
  platform::set_attendance(platform::Attendance::by_platform);
  // The exit code is 0 only if printing succeeded and the file could be read, so a caller can tell
  // an empty sheet of an unreadable file from a good one.
  end_lister(printed && !read_failed_ ? 0 : 1);
}

void frm_cfglist_init::mn_exit_Click() {
  unload();
  end_lister(0);
}

// Closing the window in any way ends the program, as "Exit" does.
bool frm_cfglist_init::close_requested() {
  mn_exit_Click();
  return false;
}

}  // namespace cfglist
