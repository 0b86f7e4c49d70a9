#include "link/connection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "library/hexstr.h"
#include "library/layout_kit.h"
#include "library/program_info.h"
#include "link/frm_commzelm.h"
#include "link/frm_id.h"
#include "link/modelzelm.h"
#include "link/szelm.h"
#include "platform/settings_store.h"
#include "tests/support/sim_line.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/when_shown.h"

namespace {

using namespace zlink;
using sim::FaultKind;
using zelm_test::fault;
using zelm_test::ScriptedBoxes;
using zelm_test::when_shown;

bool list_has(const QListWidget* list, const char* text) { return !list->findItems(text, Qt::MatchExactly).isEmpty(); }

class Connection : public zelm_test::SimLine {};

TEST_F(Connection, IdentifiesAndReadsTheModuleTypes) {
  connect_instrument();
  EXPECT_TRUE(is_connected());
  EXPECT_EQ(version_reply(), "Model Z32A v7.5");
  EXPECT_EQ(instrument_version(), "7.5");
  EXPECT_EQ(tick_rate(), 2000);
  EXPECT_FALSE(is_plus_model());
  EXPECT_EQ(channel_module_type(1), "RONK");
  EXPECT_EQ(channel_module_type(2), "WEPI");
  EXPECT_EQ(channel_module_type(3), "CALC");
  select_channel(2);
  EXPECT_EQ(current_channel(), 2);
  EXPECT_EQ(current_module_type(), "WEPI");
  EXPECT_EQ(channel_title("Edit"), "Edit CH2: Up/Down Counter Module (Model WEPI)");
  disconnect_instrument();
  EXPECT_FALSE(is_connected());
}

TEST_F(Connection, PlusEditionIdentity) {
  line.unit('A').set_identity("Model Z32+ v1.05");
  connect_instrument();
  EXPECT_EQ(instrument_version(), "8.05");
  EXPECT_EQ(tick_rate(), 7812.5);
  EXPECT_TRUE(is_plus_model());
}

TEST_F(Connection, OldFirmwareAsksBeforeGoingOn) {
  line.unit('A').set_identity("Model Z32A v1.15");
  {
    ScriptedBoxes boxes;
    boxes.answer(
        "This frontend may not work with versions < 1.2\r\nPlease upgrade your software.\r\n"
        "Do you want to proceed anyway?",
        platform::kYes);
    connect_instrument();
    EXPECT_TRUE(is_connected());
  }
  disconnect_instrument();
  line.unit('A').set_identity("Model Z32A v10");  // above 1.2 as a number: no question
  connect_instrument();
  EXPECT_EQ(instrument_version(), "10");
  disconnect_instrument();
  line.unit('A').set_identity("Model Z32A v0.9");
  zelm_test::EndProgramTrap trap;
  ScriptedBoxes boxes;
  boxes.answer("versions < 1.2", platform::kNo);
  EXPECT_THROW(connect_instrument(), zelm_test::ProgramEnded);
}

TEST_F(Connection, FourSilentIdentificationsBringTheSetupDialog) {
  line.add_fault(fault(FaultKind::silent, "VR", -1));
  int shown = 0;
  int vr_lines_at_dialog = 0;
  set_setup_dialog([&] {
    ++shown;
    vr_lines_at_dialog = received("AVR");
    line.clear_faults();
  });
  connect_instrument();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(vr_lines_at_dialog, 4);
  EXPECT_TRUE(is_connected());
}

TEST_F(Connection, PortAlreadyOpenAsksForAnother) {
  open_link();
  zelm_test::EndProgramTrap trap;
  ScriptedBoxes boxes;
  boxes.answer("COM1 is already open\r\n\r\nPlease select another COM port", platform::kCancel);
  EXPECT_THROW(connect_instrument(), zelm_test::ProgramEnded);
}

// Retry goes through the setup dialog and then connects once: the box does
// not come back for the port that was open before the dialog.
TEST_F(Connection, PortAlreadyOpenRetryConnectsAfterTheDialog) {
  open_link();
  ScriptedBoxes boxes;
  boxes.answer("is already open", platform::kRetry);
  int shown = 0;
  set_setup_dialog([&] { ++shown; });
  connect_instrument();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(is_connected());
  EXPECT_EQ(instrument_version(), "7.5");
}

// A port that fails to open: a port number that names no device asks for a
// valid one with a warning; any other failure (here the port held by another
// program) asks to verify the settings, without an icon. Then the setup dialog.
TEST_F(Connection, PortThatFailsToOpenExplainsWhy) {
  struct Case {
    const char* what;
    int16_t port;
    bool hold;  // another program holds COM1
    const char* text;
    int style;
  } cases[] = {
      {"missing device", 200, false,
       "Error opening COM200:Invalid port number\r\n\r\nChange the Port number to a valid COM port number",
       platform::kOkOnly | platform::kIconExclamation},
      {"port held", 1, true, "Error opening COM1:Port already open\r\nVerify settings on Model Zelm series",
       platform::kOkOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(set_port_number(c.port));
    platform::SerialPort other;
    other.setCommPort(1);
    if (c.hold) other.setPortOpen(true);
    int shown = 0;
    set_setup_dialog([&] {
      ++shown;
      other.setPortOpen(false);
      set_port_number(1);
    });
    ScriptedBoxes boxes;
    boxes.answer(c.text, platform::kOk);
    connect_instrument();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, c.text);
    EXPECT_EQ(boxes.shown()[0].style, c.style);
    EXPECT_TRUE(is_connected());
    disconnect_instrument();
  }
}

// An identity that arrives without its line end is a failed exchange: it is
// refused before its edition is read, so the tick rate stays at 2000.
TEST_F(Connection, FailedIdentityExchangeKeepsTheNormalTickRate) {
  open_link();
  line.unit('A').set_identity("Model Z32+ v1.05");
  ASSERT_TRUE(identify_instrument());
  EXPECT_EQ(tick_rate(), 7812.5);
  line.add_fault(fault(FaultKind::cut_line, "VR", -1, [](sim::Fault& f) { f.keep = 16; }));
  ASSERT_TRUE(set_baud("2400"));  // a longer wait, so that the cut reply surely arrives within it
  EXPECT_FALSE(identify_instrument());
  EXPECT_EQ(version_reply(), "Model Z32+ v1.05");
  EXPECT_EQ(instrument_version(), "");
  EXPECT_EQ(tick_rate(), 2000);
}

// The stored port does not exist: the error box, then the real setup dialog,
// answered here by choosing COM1 and Continue.
TEST_F(Connection, SetupDialogChoosesAWorkingPort) {
  platform::store::set(kSettingsApp, kCommSection, "Port Number", "200");
  ScriptedBoxes boxes;
  boxes.answer("Error opening COM200:Invalid port number\r\n\r\nChange the Port number to a valid COM port number",
               platform::kOk);
  bool had_port_1 = false;
  when_shown<frm_commzelm>([&](frm_commzelm* dialog) {
    had_port_1 = list_has(dialog->ls_list[3], "1");
    frm_commzelm::select_list_item(dialog->ls_list[3], "1");
    dialog->btn_continue->click();
  });
  connect_instrument();
  EXPECT_TRUE(had_port_1);
  EXPECT_TRUE(is_connected());
  EXPECT_EQ(port_number(), 1);
  EXPECT_EQ(platform::store::get(kSettingsApp, kCommSection, "Port Number").value_or(""), "1");
}

TEST_F(Connection, SetupDialogListsAndKeepsWhatItCannotShow) {
  ASSERT_TRUE(set_baud("57600"));
  ASSERT_TRUE(set_port_number(200));
  ASSERT_TRUE(set_unit_id("b"));
  frm_commzelm dialog;
  dialog.show_modeless();
  EXPECT_EQ(dialog.windowTitle(), "Zelm Communications Setup");
  EXPECT_EQ(dialog.ls_list[0]->count(), 8);
  EXPECT_EQ(dialog.ls_list[0]->item(7)->text(), "38400");
  EXPECT_EQ(selected_text(dialog.ls_list[0]), "");  // 57600 is not in the list
  EXPECT_EQ(selected_text(dialog.ls_list[1]), "n,8");
  EXPECT_EQ(dialog.ls_list[2]->count(), 52);
  EXPECT_EQ(dialog.ls_list[2]->currentRow(), 27);
  EXPECT_TRUE(list_has(dialog.ls_list[3], "1"));
  EXPECT_EQ(selected_text(dialog.ls_list[3]), "");
  dialog.btn_continue->click();
  EXPECT_FALSE(dialog.is_loaded());
  EXPECT_EQ(baud_text(), "57600");
  EXPECT_EQ(port_number(), 200);
  EXPECT_EQ(unit_id(), "b");
}

// Where every control of a window sits, and the window's client size, in twips.
std::vector<double> geometry(QWidget* window) {
  std::vector<double> g = {library::scale_width(window), library::scale_height(window)};
  for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    for (double v : {library::top(w), library::left(w), library::height(w), library::width(w)}) g.push_back(v);
  return g;
}

// Leaves a margin in force, as the splash screen leaves 244 twips.
void leave_margin(double margin) {
  QWidget spot;
  library::place_at(&spot, margin, 0, 0);
}

TEST_F(Connection, SetupDialogLayout) {
  using library::height;
  using library::left;
  using library::top;
  using library::width;
  constexpr double m = 60, px = 15;  // one pixel at 96 dpi
  leave_margin(244);
  frm_commzelm dialog;
  dialog.show_modeless();
  EXPECT_DOUBLE_EQ(library::layout_margin(), m);
  EXPECT_NEAR(top(dialog.lb_warn), m, px);
  EXPECT_NEAR(left(dialog.lb_warn), m, px);
  EXPECT_NEAR(library::scale_width(&dialog), left(dialog.lb_warn) + width(dialog.lb_warn) + 2 * m, px);
  QListWidget* lists[4];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    QLabel* title = dialog.lb_title[i];
    lists[i] = dialog.ls_list[i];
    EXPECT_TRUE(title->isVisible());
    EXPECT_TRUE(lists[i]->isVisible());
    EXPECT_NEAR(top(title), top(dialog.lb_warn) + height(dialog.lb_warn) + m, px);
    if (i > 0) {
      EXPECT_NEAR(left(title), left(dialog.lb_title[i - 1]) + width(dialog.lb_title[i - 1]) + m, px);
    }
    EXPECT_NEAR(top(lists[i]), top(title) + height(title), px);
    EXPECT_NEAR(left(lists[i]) + width(lists[i]) / 2, left(title) + width(title) / 2, px);
  }
  const double below_lists = top(lists[0]) + height(lists[0]) + m;
  EXPECT_NEAR(top(dialog.btn_abort), below_lists, px);
  EXPECT_NEAR(left(dialog.btn_abort) + width(dialog.btn_abort), left(lists[1]) - m, px);
  EXPECT_NEAR(top(dialog.btn_continue), below_lists, px);
  EXPECT_NEAR(left(dialog.btn_continue), left(lists[2]) + width(lists[2]) + m, px);
  EXPECT_NEAR(library::scale_height(&dialog), top(dialog.btn_abort) + height(dialog.btn_abort) + m, px);
  dialog.unload();
}

// Both windows restart the margin at 60 as they lay themselves out, and every
// length of theirs follows from that margin: they look the same whatever
// margin the window before them left in force.
TEST_F(Connection, SetupDialogAndChooserIgnoreTheMarginLeftBefore) {
  std::vector<double> seen[2];
  for (int i = 0; i < 2; ++i) {
    leave_margin(i == 0 ? 60 : 244);
    frm_commzelm dialog;
    dialog.show_modeless();
    seen[i] = geometry(&dialog);
    dialog.unload();
  }
  EXPECT_EQ(seen[0], seen[1]);
  for (int i = 0; i < 2; ++i) {
    leave_margin(i == 0 ? 60 : 244);
    frm_id chooser;
    chooser.show_modeless();
    seen[i] = geometry(&chooser);
    chooser.unload();
  }
  EXPECT_EQ(seen[0], seen[1]);
}

// Sizes left open follow the content: every list shows whole rows (all
// eight baud rates without a scroll bar), and the chooser is wide enough
// for its title bar to show "Change Zelm ID".
TEST_F(Connection, ListsShowWholeRowsAndTheChooserItsCaption) {
  frm_commzelm dialog;
  dialog.show_modeless();
  QListWidget* baud = dialog.ls_list[0];
  ASSERT_EQ(baud->count(), 8);
  EXPECT_FALSE(baud->verticalScrollBar()->isVisible());
  EXPECT_LE(baud->visualItemRect(baud->item(7)).bottom(), baud->viewport()->height() - 1);
  for (QListWidget* list : dialog.ls_list) {
    const int row = list->sizeHintForRow(0);
    EXPECT_EQ((list->viewport()->height()) % row, 0) << "a list shows part of a row";
  }
  dialog.unload();
  frm_id chooser;
  chooser.show_modeless();
  EXPECT_GE(library::width(&chooser), library::caption_width(&chooser));
  EXPECT_EQ(chooser.ls_id->viewport()->height() % chooser.ls_id->sizeHintForRow(0), 0);
  chooser.unload();
}

TEST_F(Connection, NoPortScanListsEveryPort) {
  const std::vector<std::string> args = {"ostrel", "-nocommportscan"};
  library::set_command_line_for_test(&args);
  frm_commzelm dialog;
  dialog.show_modeless();
  EXPECT_EQ(dialog.ls_list[3]->count(), 32);
  EXPECT_EQ(line.trace().size(), 0u);
  dialog.unload();
  library::set_command_line_for_test(nullptr);
  EXPECT_TRUE(frm_commzelm::probe_port(1));
  EXPECT_FALSE(frm_commzelm::probe_port(200));
}

// Enter on the dialog as it comes up is Continue, whichever of its
// controls has the focus at first; Escape is Abort. (Abort's own handler,
// which ends the program, is replaced by a count here.)
TEST_F(Connection, SetupDialogEnterContinuesAndEscapeAborts) {
  frm_commzelm dialog;
  int aborts = 0;
  QObject::disconnect(dialog.btn_abort, &QPushButton::clicked, &dialog, nullptr);
  QObject::connect(dialog.btn_abort, &QPushButton::clicked, [&] { ++aborts; });
  auto show_active = [&] {
    dialog.show_modeless();
    QApplication::setActiveWindow(&dialog);
    return QTest::qWaitForWindowActive(&dialog) && QApplication::focusWidget();
  };
  ASSERT_TRUE(show_active());
  ASSERT_TRUE(set_port_number(2));
  frm_commzelm::select_list_item(dialog.ls_list[3], "1");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(aborts, 0);
  EXPECT_FALSE(dialog.is_loaded());
  EXPECT_EQ(port_number(), 1);

  ASSERT_TRUE(show_active());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_EQ(aborts, 1);
  dialog.unload();
}

TEST_F(Connection, SetupDialogAbortEndsTheProgram) {
  zelm_test::EndProgramTrap trap;
  frm_commzelm dialog;
  dialog.show_modeless();
  EXPECT_THROW(dialog.btn_abort_click(), zelm_test::ProgramEnded);
}

// Two units on one line: the chooser disconnects, and Exit connects to the
// chosen unit and sets the byte order of its records.
TEST_F(Connection, UnitIdChooserMovesToAnotherUnitOnTheLine) {
  line.add_unit('b', sim::Edition::plus, {"RONK", "NONE", "CALC"});
  connect_instrument();
  EXPECT_EQ(version_reply(), "Model Z32A v7.5");
  bool open_while_shown = true;
  when_shown<frm_id>([&](frm_id* w) {
    open_while_shown = is_connected();
    EXPECT_EQ(w->ls_id->count(), 52);
    EXPECT_EQ(w->ls_id->currentRow(), 0);
    frm_commzelm::select_list_item(w->ls_id, "b");
    w->btn_exit->click();
  });
  frm_id chooser;
  chooser.show_modal();
  EXPECT_FALSE(open_while_shown);
  EXPECT_EQ(unit_id(), "b");
  EXPECT_TRUE(is_connected());
  EXPECT_EQ(version_reply(), "Model Z32+ v1.05");
  EXPECT_TRUE(library::hex_byte_swap());
  EXPECT_EQ(channel_module_type(2), "NONE");
  EXPECT_EQ(query("VR", 0.2f), "Model Z32+ v1.05");
  EXPECT_GE(received("bVR"), 2);  // more when a loaded machine made an identification late

  int row = -1;
  when_shown<frm_id>([&](frm_id* w) {
    row = w->ls_id->currentRow();
    frm_commzelm::select_list_item(w->ls_id, "A");
    w->btn_exit->click();
  });
  chooser.show_modal();
  EXPECT_EQ(row, 27);
  EXPECT_EQ(version_reply(), "Model Z32A v7.5");
  EXPECT_FALSE(library::hex_byte_swap());
}

}  // namespace
