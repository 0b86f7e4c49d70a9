/*
 * Builds the main window: four menus from caption tables, the controls at fixed design places, and
 * the links from control signals to the window's handlers. The constructor runs these steps in
 * order and sets the outer size last, so that the client area keeps its design size. Several
 * control vectors receive only their first element here, so code that indexes them has to check
 * their length. The timer that drives the acquisition loop is set up here but not started.
 */
#include "frontend/frm_ostrel.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "library/colour.h"
#include "library/layout_kit.h"

namespace ostrel {

namespace {

// The window's design: client area 10155 x 5565 twips.
constexpr double kDesignWidth = 10155;
// At 96 dpi a pixel is 15 twips, so the design measures 677 by 371 pixels.
constexpr double kDesignHeight = 5565;

// A control's design place: left, top, width, height in twips.
struct design_place {
  double left, top, width, height;
};

// Bridges two argument orders: the design tables give left, top, width, height, while set_bounds
// takes top, left, height, width. Going through this helper keeps the pairs from being swapped.
void place(QWidget* control, const design_place& p) {
  library::set_bounds(control, p.top, p.left, p.height, p.width);
}

// A menu entry: caption ("-" a separator) and shortcut ("" none).
struct menu_entry {
  const char* caption;
  const char* shortcut;
};

// Entries are known elsewhere by their position in this table, separators counted: "&Hide Windows"
// is entry 6, which Graph::load_graph_settings makes checkable under that number. A line added or
// removed shifts the numbers after it.
const menu_entry kFileMenu[] = {
    {"&Open [disk configuration -> Zelm]...", "Ctrl+O"},
    {"Sa&ve [Zelm configuration -> disk]...", "Ctrl+V"},
    {"Save As [Zelm configuration -> disk]...", ""},
    {"Cfglist.exe", ""},
    {"-", ""},
    {"&Keyboard...", "Ctrl+K"},
    {"&Hide Windows", "Ctrl+H"},
    {"D&ifferent Zelm ID...", ""},
    {"-", ""},
    {"&Save Options...", ""},
    {"-", ""},
    {"E&xit", "Ctrl+X"},
};

// "Show Limits" is entry 14 when the separators are counted; the graph's settings loader looks it
// up by that number.
const menu_entry kEditMenu[] = {
    {"CH1 Settings...", "Shift+F1"},
    {"CH2 Settings...", "Shift+F2"},
    {"CH3 Settings...", "Shift+F3"},
    {"-", ""},
    {"CH1 Calibrate...", "Ctrl+F1"},
    {"CH2 Calibrate...", "Ctrl+F2"},
    {"CH3 Calibrate...", "Ctrl+F3"},
    {"-", ""},
    {"CH1 Logic I/O...", "Shift+F4"},
    {"CH2 Logic I/O...", "Shift+F5"},
    {"CH3 Logic I/O...", "Shift+F6"},
    {"-", ""},
    {"System &Logic I/O", "Ctrl+I"},
    {"-", ""},
    {"Show Limits", ""},
    {"-", ""},
    {"Lock Edit Menus...", ""},
    {"Change Locking Password...", ""},
    {"-", ""},
    {"&Adjust Analog Outputs", "Ctrl+A"},
    {"A&nalog Outputs...", ""},
    {"-", ""},
    {"&System Options...", "Ctrl+S"},
};

// Graph::view_menu_clicked switches on these positions: 0 to 3 choose the X axis, 5 to 7 plot a
// channel, 9 to 11 display one, 13 is the grid and 15 to 19 preset the limits. The graph's list of
// checkable entries uses the same numbers, so both must follow a change of order.
const menu_entry kViewMenu[] = {
    {"X Axis - Time", ""},
    {"X Axis - CHN 1", ""},
    {"X Axis - CHN 2", ""},
    {"X Axis - CHN3", ""},
    {"-", ""},
    {"Plot CHN1", ""},
    {"Plot CHN2", ""},
    {"Plot CHN3", ""},
    {"-", ""},
    {"Display Data CHN1", ""},
    {"Display Data CHN2", ""},
    {"Display Data CHN3", ""},
    {"-", ""},
    {"Grid Lines on X-Y Plot", ""},
    {"-", ""},
    {"Set Graphing Limits to +/- Full Scale", "F2"},
    {"Center Graphing Limits about 0", "F3"},
    {"Center Graphing Limits about current data", "F4"},
    {"Zoom In Graphing Limits", "F5"},
    {"Zoom Out Graphing Limits", "F6"},
    {"-", ""},
    {"Data Files", ""},
    {"Technical Information", "F12"},
    {"-", ""},
    {"About", ""},
};

const menu_entry kMiscMenu[] = {
    {"Noise Test - Raw", "Ctrl+N"},
    {"Noise Test - Engineering Units", "Ctrl+M"},
    {"Send Message...", "F7"},
};

// Takes the table by reference to an array, so its length N is deduced and needs no end marker.
// The menu owns the actions; the returned vector only points to them.
template <size_t N>
std::vector<QAction*> fill_menu(QMenu* menu, const menu_entry (&entries)[N]) {
  std::vector<QAction*> actions;
  for (const menu_entry& e : entries) {
    // A separator is a plain line, without a caption.
    QAction* action = std::string(e.caption) == "-" ? menu->addSeparator() : menu->addAction(QString::fromLatin1(e.caption));
    // An empty shortcut begins with its terminating NUL, so the test leaves separators and plain
    // entries without a key.
    if (*e.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
    // Separators are stored too, which keeps the vector index equal to the table index.
    actions.push_back(action);
  }
  return actions;
}

// Hands back the same pointer with its own type, so a control can be created, captioned and stored
// in one expression.
template <class Control>
Control* captioned(Control* control, const char* caption) {
  control->setText(QString::fromLatin1(caption));
  return control;
}

}  // namespace

// The graph receives the window while none of its controls exist yet, so its constructor may keep
// the reference but not touch a control; it puts off its wiring with a queued call.
frm_ostrel::frm_ostrel(QWidget* owner) : library::Form(owner), graph(*this) {
  set_control_box(true);
  set_fixed_border(false);
  library::set_font(this, "MS Sans Serif", 9.75, 0);
  create_menus();
  create_controls();
  // Signals are connected only once the controls and menu actions exist, so nothing set while
  // building them runs a handler.
  connect_controls();
  connect_menus();
  window_colour = library::colour_bgr(library::back_colour(this));
  // Outer width less inner width is what the frame takes. Adding it to the design width gives a
  // client area of exactly that width; the next line does the same for the height, where the menu
  // bar may count as well.
  library::set_width(this, kDesignWidth + library::width(this) - library::scale_width(this));
  library::set_height(this, kDesignHeight + library::height(this) - library::scale_height(this));
}

frm_ostrel::~frm_ostrel() = default;

void frm_ostrel::create_menus() {
  QMenuBar* bar = menu_bar();
  mn_file_main = bar->addMenu("&File");
  mn_file = fill_menu(mn_file_main, kFileMenu);
  mn_edit_main = bar->addMenu("&Edit");
  mn_edit = fill_menu(mn_edit_main, kEditMenu);
  menu_view_main = bar->addMenu("&View");
  menu_view = fill_menu(menu_view_main, kViewMenu);
  mn_misc_main = bar->addMenu("Misc");
  mn_misc = fill_menu(mn_misc_main, kMiscMenu);
}

void frm_ostrel::create_controls() {
  cb_test = captioned(new QCheckBox(this), "Test");
  place(cb_test, {60, 0, 1035, 255});
  btn_save = captioned(new library::CommandButton(this), "Sa&ve");
  place(btn_save, {1140, 0, 1035, 315});
  cb_halt_saving = captioned(new QCheckBox(this), "Ha&lt Saving");
  place(cb_halt_saving, {1200, 360, 1455, 240});
  cb_halt_saving->setEnabled(false);  // enabled while continuous saving runs

  // Six slots are laid out although only five keys are made: the index is the key's number, used
  // to form its command, and slot 2 stays null. Loops over this vector must test for null.
  btn_key.assign(6, nullptr);
  struct key_design {
    size_t element;
    const char* caption;
    design_place at;
  };
  const key_design keys[] = {
      {0, "&+ CAL", {1140, 600, 1035, 315}}, {1, "&- CAL", {1140, 900, 1035, 315}},
      {3, "Ta&re", {60, 300, 1035, 315}},    {4, "&Hold", {60, 600, 1035, 315}},
      {5, "Re&set", {60, 900, 1035, 315}},
  };
  for (const key_design& k : keys) {
    btn_key[k.element] = captioned(new library::CommandButton(this), k.caption);
    place(btn_key[k.element], k.at);
  }
  btn_dump = captioned(new library::CommandButton(this), "Dumper");
  place(btn_dump, {2220, 600, 1035, 315});

  cmb_displayed_type = new QComboBox(this);
  place(cmb_displayed_type, {3480, 1380, 3075, 360});
  lb_points_plotted = new QLabel(this);
  place(lb_points_plotted, {3540, 1740, 2955, 315});

  pic = new library::PictureBox(this);
  place(pic, {1260, 2640, 8595, 2175});
  // The graph changes at every poll cycle, a hundred times a second at
  // 38400 baud: it repaints at most 30 times a second.
  pic->canvas().set_repaint_interval(std::chrono::milliseconds(33));
  // Only the box for channel 1's upper limit is made here. The graph therefore looks up limit
  // boxes with a bounds check.
  txt_graph_limits.push_back(new library::TextBox(this));
  place(txt_graph_limits[0], {60, 2520, 1155, 360});
  txt_time = new library::TextBox(this);
  place(txt_time, {7080, 2220, 795, 360});
  lb_time = captioned(new QLabel(this), "seconds per screen");
  place(lb_time, {7920, 2220, 1875, 360});

  lb_y_axis = new QLabel(this);
  place(lb_y_axis, {240, 3480, 915, 435});
  lb_show_limits = new QLabel(this);
  place(lb_show_limits, {60, 4020, 1215, 795});
  lb_mouse_data = new QLabel(this);
  place(lb_mouse_data, {120, 2880, 1095, 495});
  lb_x_axis = new QLabel(this);
  place(lb_x_axis, {4260, 4860, 1815, 435});
  lb_graph_time_beg = new QLabel(this);
  place(lb_graph_time_beg, {360, 4920, 1875, 315});
  lb_graph_time_end = new QLabel(this);
  place(lb_graph_time_end, {7260, 4920, 2475, 315});
  txt_label = new library::TextBox(this);
  place(txt_label, {60, 5160, 10035, 270});

  cb_stop_graphing = captioned(new QCheckBox(this), "Stop &Graphing");
  place(cb_stop_graphing, {8280, 0, 1635, 315});
  cb_single_screen = captioned(new QCheckBox(this), "Si&ngle Screen");
  place(cb_single_screen, {8280, 360, 1635, 315});
  cb_style = captioned(new QCheckBox(this), "Dots");
  place(cb_style, {8280, 720, 1635, 315});
  btn_clrscrn = captioned(new library::CommandButton(this), "&Clear Screen");
  place(btn_clrscrn, {8280, 1080, 1635, 315});
  cb_no_erase = captioned(new QCheckBox(this), "Don't erase");
  place(cb_no_erase, {8340, 1440, 1575, 315});

  pic_io.push_back(new library::PictureBox(this));
  pic_io[0]->set_border(true);
  place(pic_io[0], {900, 2220, 195, 195});
  const char* io_captions[] = {"Outputs:", "Matrix:", "Inputs:"};
  const double io_tops[] = {2160, 1890, 1620};
  // The rows run from bottom to top: "Outputs:" stands at 2160, "Matrix:" at 1890 and "Inputs:" at
  // 1620 twips.
  for (int j = 0; j < 3; ++j) {
    lb_io.push_back(captioned(new QLabel(this), io_captions[j]));
    place(lb_io.back(), {60, io_tops[j], 795, 255});
  }

  // Each of these vectors starts with one element, which gets no place or caption here.
  lb_data_title.push_back(new QLabel(this));
  lb_data_data.push_back(new QLabel(this));
  lb_data_unit.push_back(new QLabel(this));
  sh_stat.push_back(new library::Shape(this));
  txt_var.push_back(new library::TextBox(this));
  lb_vars.push_back(new QLabel(this));
  txt_var[0]->hide();
  lb_vars[0]->hide();

  // Single shot, because the first tick enters a loop that goes on running; a repeating timer
  // would fire into it again.
  tmr_graphing = new QTimer(this);
  tmr_graphing->setInterval(25);
  tmr_graphing->setSingleShot(true);
}

// The toggled and currentIndexChanged signals also fire when code changes the control, not only on
// a click. Code that must set one of these quietly has to block its signals.
void frm_ostrel::connect_controls() {
  connect(tmr_graphing, &QTimer::timeout, this, &frm_ostrel::acquisition_loop);
  connect(btn_save, &QPushButton::clicked, this, &frm_ostrel::save_clicked);
  connect(cb_halt_saving, &QCheckBox::toggled, this, &frm_ostrel::halt_saving_clicked);
  connect(txt_label, &QLineEdit::textChanged, this, &frm_ostrel::label_changed);
  connect(cmb_displayed_type, &QComboBox::currentIndexChanged, this, &frm_ostrel::displayed_type_clicked);
}

}  // namespace ostrel
