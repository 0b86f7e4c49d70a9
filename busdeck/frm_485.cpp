/*
 * Runs the multi-unit window: it builds the controls, finds which units answer, and polls them in
 * an endless loop driven by single-shot timers. tmr_data starts the loop once, and next_cycle then
 * re-arms tmr_cycle_ after each cycle. Whatever changes the roster or the table does so between
 * able_timer(false) and able_timer(true), which stop and resume that loop. lv_graphing_data_flag
 * marks a cycle in progress, and pausing and shutting down both wait for it to clear.
 */
#include "busdeck/frm_485.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "busdeck/channel_table.h"
#include "busdeck/unit_roster.h"
#include "library/colour.h"
#include "library/data_dir.h"
#include "library/layout_kit.h"
#include "library/splash.h"
#include "link/connection.h"
#include "platform/clock.h"
#include "platform/end_program.h"

namespace busdeck {

namespace {

constexpr int kFunctionButtons = 9;
constexpr const char* kButtonCaptions[kFunctionButtons] = {"&Test",     "E&xit Test", "T&are",
                                                           "&Hold",     "&Reset",     "&Settings",
                                                           "Sa&ve Data", "&+ CAL",     "&- CAL"};
constexpr int kTitles = 7;
constexpr const char* kTitleCaptions[kTitles] = {"CH1", "CH2", "CH3", "LO", "IM", "LI", "EFF(%)"};
constexpr int kEfficiencyTitle = 6;

// Design sizes (twips), width x height.
constexpr double kButtonWidth = 1275, kButtonHeight = 375;
constexpr double kTitleWidth = 2715, kTitleHeight = 255, kTitleTop = 60;

// While only a modal window or a build holds polling, the loop looks again
// this often.
constexpr int kModalRecheckMs = 20;

// A modal window of the program (a dialog, a box) holds polling.
bool modal_window_open() { return QApplication::activeModalWidget() != nullptr; }

}  // namespace

frm_485::frm_485(QWidget* owner) : library::Form(owner) {
  set_control_box(true);
  // The hints leave out the minimise button, so the window offers only maximise and close.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  set_fixed_border(false);
  setWindowTitle("Deck bus");
  setWindowState(Qt::WindowMaximized);
  library::set_font(this, "MS Sans Serif", 8.25, 0);
  make_controls();
  make_menus();
  wire_function_buttons();
}

frm_485::~frm_485() = default;

void frm_485::make_controls() {
  for (int i = 0; i < kFunctionButtons; ++i) {
    auto* b = new library::CommandButton(this);
    b->hide();
    library::set_width(b, kButtonWidth);
    library::set_height(b, kButtonHeight);
    btn_function.push_back(b);
  }
  for (int i = 0; i < kTitles; ++i) {
    auto* t = new QLabel(this);
    t->hide();
    library::set_width(t, kTitleWidth);
    library::set_height(t, kTitleHeight);
    library::set_top(t, kTitleTop);
    lb_title.push_back(t);
    auto* line = new library::Line(this);
    line->hide();
    ln_div.push_back(line);
  }
  // Element 0 of every per-unit and per-row array exists from the start.
  load_unit_displays(0);
  load_row_displays(0);
  // Element 0 is created above but stays hidden until a table is built.
  hide_unused_displays(0);

  pic = new library::PictureBox(this);
  library::set_back_colour(pic, Qt::black);
  lb_hz = new QLabel(this);
  tmr_data = new QTimer(this);
  // Single-shot, as is the cycle timer below: the next shot is armed by hand, so a slow cycle
  // cannot pile up timeouts behind it.
  tmr_data->setSingleShot(true);
  connect(tmr_data, &QTimer::timeout, this, &frm_485::tmr_data_timer);
  tmr_cycle_ = new QTimer(this);
  tmr_cycle_->setSingleShot(true);
  connect(tmr_cycle_, &QTimer::timeout, this, &frm_485::next_cycle);
}

void frm_485::make_menus() {
  QMenuBar* bar = menu_bar();
  mn_file = bar->addMenu("&File");
  mn_add_id = mn_file->addAction("&Add ID", this, &frm_485::mn_add_id_click);
  mn_delete_id = mn_file->addAction("&Delete ID", this, &frm_485::mn_delete_id_click);
  mn_file->addSeparator();
  mn_points = mn_file->addAction("Points", this, &frm_485::mn_points_click);
  mn_points->setCheckable(true);
  mn_file->addSeparator();
  mn_efficiency = mn_file->addAction("Show Effiency Calculation(s)", this, &frm_485::mn_efficiency_click);
  mn_efficiency->setCheckable(true);
  mn_file->addSeparator();
  mn_exit = mn_file->addAction("E&xit", this, &frm_485::shut_down);
  mn_data = bar->addAction("Data", this, &frm_485::mn_data_click);
}

std::string frm_485::id_string() const { return unit_roster(); }

// The roster holds one letter for each unit, so its length is the number of units.
int16_t frm_485::efficiency_count() const {
  return busdeck::efficiency_count(show_efficiency, static_cast<int>(unit_roster().size()));
}

// ------------------------------------------------------------------- load

void frm_485::form_load() {
  library::show_splash("Busdeck", "", "device-qel-ostrel", "logo-qel", 0);
  library::dtdr_init("Busdeck");

  tmr_data->stop();
  lv_graphing_data_flag = false;
  show_efficiency = true;
  // setChecked does not emit triggered, so the click handler does not run here and flip the flag
  // back.
  mn_efficiency->setChecked(true);

  const double m = library::layout_margin();
  for (int i = 0; i < kFunctionButtons; ++i) {
    library::set_left(btn_function[i], m);
    // Buttons stack downwards, each one button height plus a margin below the last: button 2
    // stands at m + 2 * (375 + m).
    library::set_top(btn_function[i], m + i * (kButtonHeight + m));
    btn_function[i]->show();
  }
  points_mode = false;
  mn_points->setChecked(points_mode);
  for (int i = 0; i < kFunctionButtons; ++i) btn_function[i]->setText(kButtonCaptions[i]);

  // The link must be open before the roster check below, which asks each unit over it.
  zlink::connect_instrument();

  for (int i = 0; i < kTitles; ++i) {
    library::set_font(lb_title[i], "MS Sans Serif", 8.25, library::font_bold);
    lb_title[i]->setText(kTitleCaptions[i]);
    lb_title[i]->show();
    ln_div[i]->show();
  }

  // Units that do not answer leave the roster; the next moves up.
  std::string roster = roster_letters(stored_unit_roster());
  // The index moves on only when a unit is kept. If B in "ABC" is silent, erasing it puts C at
  // index 1, and that index is asked next; a step here would skip C.
  for (size_t i = 0; i < roster.size();) {
    if (ask_unit("VR", std::string(1, roster[i])).empty())
      roster.erase(i, 1);
    else
      ++i;
  }
  set_unit_roster(roster);
  // With no unit left the user is asked for one. The answer may be empty too, and the table is
  // then built for an empty roster.
  if (roster.empty()) set_unit_roster(choose_id(false));

  build_channel_table();
  // No pause precedes this call; able_timer leaves a count of zero as it is and simply turns
  // polling on.
  able_timer(true);
}

std::string frm_485::choose_id(bool deleting) {
  // Set before the chooser is created, since the chooser is handed this window and can read the
  // mode from it.
  delete_id_ = deleting;
  frm_id chooser(this, *this);
  chooser.show_modal();
  return chooser.new_id();
}

void frm_485::resizeEvent(QResizeEvent* event) {
  library::Form::resizeEvent(event);
  // Resizes that arrive before loading is done or during a build are skipped, because the arrays
  // of controls may then be only partly filled.
  if (is_loaded() && !building_) arrange_controls();
}

// ------------------------------------------------------------------- menu

void frm_485::mn_add_id_click() {
  // The pause covers the dialog as well as the rebuild, so no cycle reads the roster or the table
  // while they change. It is lifted even when nothing was chosen.
  able_timer(false);
  std::string id = choose_id(false);
  if (!id.empty()) {
    // The new unit goes to the end, so the units before it keep their positions and their rows in
    // the table.
    set_unit_roster(unit_roster() + id);
    build_channel_table();
  }
  able_timer(true);
}

void frm_485::mn_delete_id_click() {
  able_timer(false);
  std::string id = choose_id(true);
  if (!id.empty()) {
    std::string roster = unit_roster();
    size_t at = roster.find(id);
    // Units after the erased one move up a position, so their rows shift by three and the table
    // has to be rebuilt.
    if (at != std::string::npos) roster.erase(at, 1);
    set_unit_roster(roster);
    build_channel_table();
  }
  able_timer(true);
}

void frm_485::mn_points_click() {
  able_timer(false);
  points_mode = !points_mode;
  mn_points->setChecked(points_mode);
  able_timer(true);
}

void frm_485::mn_efficiency_click() {
  able_timer(false);
  show_efficiency = !show_efficiency;
  // A click has already toggled the checkable action; setting it from the flag keeps the two in
  // step.
  mn_efficiency->setChecked(show_efficiency);
  // The efficiency rows stand at the end of the table and their number depends on the flag, so the
  // whole table is built again.
  build_channel_table();
  able_timer(true);
}

// Polling goes on meanwhile; the dialog is modal, which holds the cycles.
void frm_485::mn_data_click() { library::show_save_options(true, false, false, false, true); }

bool frm_485::close_requested() {
  shut_down();
  // shut_down does the closing itself, so the close request is always refused here.
  return false;
}

void frm_485::shut_down() {
  cal_release();
  // Cleared before the wait, so that the cycle now running does not arm another. The link is
  // closed only after that cycle has ended, as it may still be using the line.
  polling = false;
  tmr_data->stop();
  wait_for_cycle();
  zlink::disconnect_instrument();
  platform::end_program(0);
}

// ---------------------------------------------------------------- polling

void frm_485::able_timer(bool flag) {
  if (!flag) {
    // Pauses nest: after two calls with false, the first true brings the count to 1 and polling
    // stays off, and the second brings it to 0 and resumes.
    ++pause_count_;
    tmr_data->stop();
    polling = false;
    wait_for_cycle();
    return;
  }
  if (pause_count_ > 0) --pause_count_;
  if (pause_count_ > 0) return;  // an outer pause still holds
  polling = true;
  // Restarting this timer cannot start a second loop, since tmr_data_timer returns while
  // loop_running_ is set.
  if (tmr_data->interval() > 0) tmr_data->start();
  // A loop that met the pause returned without arming its timer, so it would stand still for good
  // unless it is armed here.
  if (loop_running_) tmr_cycle_->start(0);
}

void frm_485::wait_for_cycle() {
  while (lv_graphing_data_flag) {
    // Events are handled while waiting, so the window keeps responding; the short sleep stops the
    // wait from taking a whole processor.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    platform::Sleep(1);
  }
}

// The timer only starts the loop; the loop then runs until the program ends,
// holding while polling is paused.
void frm_485::tmr_data_timer() {
  tmr_data->stop();
  if (!polling || loop_running_) return;
  loop_running_ = true;
  ++loops_started_;
  tmr_cycle_->start(0);
}

void frm_485::next_cycle() {
  if (!loop_running_ || lv_graphing_data_flag) return;  // the running cycle re-arms at its end
  if (!polling) return;                                  // the resume re-arms
  if (building_ || modal_window_open()) {
    // A closing dialog gives this loop no signal, so it has to look again by itself, unlike a
    // pause, whose end re-arms the timer.
    tmr_cycle_->start(kModalRecheckMs);
    return;
  }
  // Set around the whole cycle: it turns away a timeout that arrives while the cycle is still
  // running, and it is what wait_for_cycle watches.
  lv_graphing_data_flag = true;
  poll_bus_cycle();
  lv_graphing_data_flag = false;
  // Cycles follow each other at once; an empty roster's send nothing and
  // would only spin, so they come one unit's interval apart.
  if (polling) tmr_cycle_->start(unit_roster().empty() ? kMsPerUnit : 0);
}

}  // namespace busdeck
