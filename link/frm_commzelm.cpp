/*
 * Builds the setup window in stages: the constructor makes the label and buttons, form_load has
 * lay_out create and place the titles and lists, and fill_lists then loads the lists and marks the
 * stored settings. Widgets, titles and columns share one index, the List enum. Nothing is stored
 * until btn_continue_click reads the selections, which it must do before unload, because
 * form_unload empties the lists.
 */
#include "link/frm_commzelm.h"

#include "library/layout_kit.h"
#include "library/program_info.h"
#include "link/profile.h"
#include "link/rs232.h"
#include "link/szelm.h"
#include "platform/end_program.h"
#include "platform/serial_port.h"

namespace zlink {

namespace {

const char* const kWarning =
    "No response from the Model Zelm!\r\n"
    "Verify the following:\r\n"
    "    A) The Model Zelm has power,\r\n"
    "    B) The \"Baud Rate\", \"Parity,Bits\", \"ID\",\r\n"
    "       and \"Port\" match below";
const char* const kTitles[] = {"Baud Rate", "Parity,bits", "ID", "Port"};
const char* const kParityBits[] = {"n,8", "o,8", "e,8", "o,7", "e,7"};
constexpr int kLastProbedPort = 32;
constexpr int kListRows = 8;

// Both the index into ls_list and kTitles and the order of the columns from left to right, so a
// change here has to be made in kTitles too.
enum List { kBaud = 0, kParity = 1, kUnit = 2, kPort = 3 };

}  // namespace

std::string selected_text(const QListWidget* list) {
  const QListWidgetItem* item = list->currentItem();
  // Qt keeps the current item apart from the selection, so an item can be current without being
  // selected; both are checked.
  return item && item->isSelected() ? item->text().toStdString() : "";
}

frm_commzelm::frm_commzelm(QWidget* owner) : library::Form(owner) {
  setWindowTitle("Zelm Communications Setup");
  library::set_font(this, "MS Sans Serif", 9.75, 0);
  lb_warn = new QLabel(this);
  lb_warn->setFrameShape(QFrame::Box);
  library::set_font(lb_warn, "Courier New", 9.75, 0);
  btn_abort = new library::CommandButton(this);
  btn_abort->setText("&Abort");
  btn_continue = new library::CommandButton(this);
  btn_continue->setText("&Continue");
  lb_warn->setObjectName("lb_warn");
  btn_abort->setObjectName("btn_abort");
  btn_continue->setObjectName("btn_continue");
  set_cancel_button(btn_abort);
  set_default_button(btn_continue);
  connect(btn_abort, &QPushButton::clicked, this, &frm_commzelm::btn_abort_click);
  connect(btn_continue, &QPushButton::clicked, this, &frm_commzelm::btn_continue_click);
}

void frm_commzelm::form_load() {
  lay_out();
  // The title labels exist only after lay_out, so their texts cannot be set earlier.
  for (size_t i = 0; i < 4; ++i) lb_title[i]->setText(kTitles[i]);
  fill_lists();
  // The focus starts in the first list, so that Enter is Continue (a
  // focused button would take Enter for itself, and Abort comes first).
  ls_list[kBaud]->setFocus();
}

void frm_commzelm::form_unload() {
  // fill_lists only appends; without this a second showing would list every entry twice.
  for (QListWidget* list : ls_list) list->clear();
}

void frm_commzelm::lay_out() {
  // First, so that this window's margin (60) is the one in force for every
  // length below, whatever margin an earlier window left.
  library::place_at(lb_warn, -1, -1, -1);
  const double m = library::layout_margin();
  // The label gets plain line feeds, while the measurement below is given the text with its
  // original breaks.
  lb_warn->setText(QString::fromLatin1(kWarning).replace("\r\n", "\n"));
  double h = 0, w = 0;
  library::measure_text_as(this, lb_warn, kWarning, h, w);
  library::set_height(lb_warn, h + 2 * m);
  library::set_width(lb_warn, w + 2 * m);
  // The difference between outer and inner width is the window's border, which has to be added
  // because set_width takes the outer width.
  double frame = library::width(this) - library::scale_width(this);
  library::set_width(this, frame + library::left(lb_warn) + library::width(lb_warn) + 2 * m);
  // Four columns share the inner width with five margins. With an inner width of 4300 and a margin
  // of 60, a column is (4300 - 300) / 4 = 1000 wide and its list 1000 - 120 = 880.
  double column = (library::scale_width(this) - 5 * m) / 4;
  // Runs in ascending order because each title after the first is placed against the one before
  // it.
  for (size_t i = 0; i < 4; ++i) {
    show_label_item(this, lb_title, i)->setAlignment(Qt::AlignCenter);
    show_list_box_item(this, ls_list, i);
    lb_title[i]->setObjectName(QString("lb_title(%1)").arg(i));
    ls_list[i]->setObjectName(QString("ls_list(%1)").arg(i));
    library::set_width(lb_title[i], column);
    library::set_height(lb_title[i], library::text_height(this, "Xg") + m);
    if (i == 0)
      library::place_below(lb_title[i], lb_warn, library::lr_left, 1);
    else
      library::place_right_of(lb_title[i], lb_title[i - 1], library::tb_top, 1);
    library::set_width(ls_list[i], column - 2 * m);
    library::set_height(ls_list[i], library::list_height(ls_list[i], kListRows));
    library::place_below(ls_list[i], lb_title[i], library::lr_centre, 0);
  }
  double button_h = library::text_height(this, "Xg") + 3 * m;
  for (library::CommandButton* b : {btn_abort, btn_continue}) {
    library::set_height(b, button_h);
    library::set_width(b, column);
  }
  // place_below settles only the vertical position here. The left edges are then set so that Abort
  // ends one margin before the parity list and Continue starts one margin after the unit list,
  // which puts them below the outer columns. The widths must already be set for this.
  library::place_below(btn_abort, ls_list[kParity], library::lr_unchanged, 1);
  library::set_left(btn_abort, library::left(ls_list[kParity]) - m - library::width(btn_abort));
  library::place_below(btn_continue, ls_list[kUnit], library::lr_unchanged, 1);
  library::set_left(btn_continue, library::left(ls_list[kUnit]) + library::width(ls_list[kUnit]) + m);
  // The height comes last because it follows from the bottom of the buttons, and centring needs
  // the final size.
  double frame_h = library::height(this) - library::scale_height(this);
  library::set_height(this, frame_h + library::top(btn_abort) + library::height(btn_abort) + m);
  library::centre_on_screen(this);
}

void frm_commzelm::fill_lists() {
  // Doubling gives 300, 600, 1200 and so on up to 38400, eight rates in all; the next, 76800,
  // fails the test.
  for (int baud = 300; baud < 38401; baud *= 2) ls_list[kBaud]->addItem(QString::number(baud));
  select_list_item(ls_list[kBaud], baud_text());
  for (const char* p : kParityBits) ls_list[kParity]->addItem(p);
  // A fallback: select_list_item changes nothing when the stored text is not in the list, so "n,8"
  // stays selected then.
  ls_list[kParity]->setCurrentRow(0);
  select_list_item(ls_list[kParity], parity_bits());
  for (int n = 1; n <= kLastProbedPort; ++n)
    if (probe_port(n)) ls_list[kPort]->addItem(QString::number(n));
  // The stored port may have failed its probe and be absent from the list; then no entry is
  // selected by this call.
  select_list_item(ls_list[kPort], std::to_string(port_number()));
  for (char c = 'A'; c <= 'Z'; ++c) ls_list[kUnit]->addItem(QString(QChar(c)));
  for (char c = 'a'; c <= 'z'; ++c) ls_list[kUnit]->addItem(QString(QChar(c)));
  select_list_item(ls_list[kUnit], unit_id());
}

void frm_commzelm::select_list_item(QListWidget* list, const std::string& text) {
  for (int i = 0; i < list->count(); ++i) {
    // The comparison is exact and respects case, which keeps unit "a" apart from unit "A".
    if (list->item(i)->text().toStdString() == text) {
      list->setCurrentRow(i);
      return;
    }
  }
}

bool frm_commzelm::probe_port(int n) {
  // With the switch, all numbers from 1 to 32 are listed without a port being opened.
  if (library::command_line().find("-nocommportscan") != std::string::npos) return true;
  if (!platform::com_device_exists(n)) return false;
  // A port of its own, so that a probe never disturbs the link's port.
  platform::SerialPort port;
  try {
    port.setCommPort(static_cast<int16_t>(n));
    // The older profile opens the port with the settings it has, nothing more.
    if (profile().probe_sets_port) {
      port.setDTREnable(true);
      port.setRTSEnable(true);
      open_port(port, baud_value());
    } else {
      port.setPortOpen(true);
    }
    // The text read is discarded. The read belongs to the test, since a PortError from it also
    // rules the port out.
    read_available(port);
    close_port(port);
  } catch (const platform::PortError&) {
    return false;
  }
  return true;
}

void frm_commzelm::btn_continue_click() {
  std::string port = selected_text(ls_list[kPort]);
  // Without a selection the stored port number stays; std::stoi would throw on an empty string.
  if (!port.empty()) set_port_number(static_cast<int16_t>(std::stoi(port)));
  set_parity_bits(selected_text(ls_list[kParity]));
  set_baud(selected_text(ls_list[kBaud]));
  set_unit_id(selected_text(ls_list[kUnit]));
  unload();
}

void frm_commzelm::btn_abort_click() {
  unload();
  platform::end_program(1);
}

}  // namespace zlink
