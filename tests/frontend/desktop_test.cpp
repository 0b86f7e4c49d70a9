// The program ostrel whole on a real X desktop (Xvfb, openbox) against
// zelmsim on a pseudo-terminal, worked with the real pointer: a click on a
// front-panel key, on the +CAL key, on an entry of a channel dialog's list
// and on the Test box each reach the instrument once, and the program ends
// by its Exit key as a user ends it. Skipped where no X desktop can start.
//
// Where the controls are comes from the program's own layout: the same
// windows are built here (offscreen, against the in-process simulator),
// and their controls' places are added to the client area that the
// desktop gives the program's windows.

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <algorithm>

#include "dialogs/frm_chn.h"
#include "tests/frontend/menus_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/gestures.h"
#include "tests/support/sim_program.h"
#include "tests/support/x_desktop.h"

namespace {

using zelm_test::wait_until;

constexpr int kLongMs = 40000;  // generous: the suite also runs under load

// Places in a window's client area, from the layout of the same window
// built here.
struct Places {
  QPoint test_box, tare, plus_cal;
  QSize channel_dialog;
  QPoint next_filter, exit;
  std::string filter_command;  // what a click at `next_filter` sends
};

// Where `point` of `control` lies in its window's client area.
QPoint in_window(const QWidget* control, QPoint point) { return control->mapTo(control->window(), point); }

class Desktop : public zelm_test::MainWindowFixture {
 protected:
  Places layout() {
    Places p;
    start();
    w->show();
    p.test_box = in_window(w->cb_test, zelm_test::aim(w->cb_test));
    p.tare = in_window(w->btn_key[3], w->btn_key[3]->rect().center());
    p.plus_cal = in_window(w->btn_key[0], w->btn_key[0]->rect().center());
    w->hide();

    zlink::select_channel(1);
    dialogs::frm_chn chn;
    chn.show_modeless();
    QListWidget* list = chn.ls_filter;
    const int next = (list->currentRow() + 1) % list->count();
    const QRect entry = list->visualItemRect(list->item(next));
    p.next_filter = list->viewport()->mapTo(&chn, entry.center());
    p.exit = in_window(chn.btn_exit, chn.btn_exit->rect().center());
    p.channel_dialog = chn.size();
    // The command that this pick sends, as the simulator here receives it.
    line.clear_trace();
    zelm_test::click_entry(list, next);
    for (const std::string& s : received())
      if (s.rfind("AFL1", 0) == 0 && s.size() > 4) p.filter_command = s;
    chn.unload();
    w.reset();
    return p;
  }
};

// The poll's reads of the test mode.
const std::vector<std::string> kStateRead{"AT?", "AST0"};

// How often `line` went to the instrument after `sent` first went.
long count_after(const zelm_test::SimProgram& sim, const std::string& sent, const std::string& line) {
  const std::vector<std::string> lines = sim.received();
  return std::count(std::find(lines.begin(), lines.end(), sent), lines.end(), line);
}

TEST_F(Desktop, PointerClicksReachTheInstrumentAndExitEndsTheProgram) {
  zelm_test::XDesktop x;
  if (const std::string why = x.start(); !why.empty()) GTEST_SKIP() << "no X desktop for this test: " << why;
  const Places at = layout();
  ASSERT_FALSE(at.filter_command.empty()) << "the dialog built here sent no filter";

  zelm_test::SimProgram sim(ZELMSIM_PROGRAM, path("trace.txt"));
  ASSERT_FALSE(sim.device().isEmpty()) << "zelmsim did not start";
  QProcessEnvironment env = x.environment(QProcessEnvironment::systemEnvironment());
  env.insert("ZELM_COM1", sim.device());
  env.insert("QEL_NO_NEW_VERSION_CHECK", "1");
  QProcess ostrel;
  zelm_test::KilledAtEnd killed{ostrel};
  zelm_test::end_with_test(ostrel);
  zelm_test::start_child(ostrel, OSTREL_PROGRAM, {"-nologo"}, env);
  ASSERT_TRUE(ostrel.waitForStarted(30000));
  // (Without an event loop here, the process's state is brought up to date
  // by a wait.)
  auto ended = [&] {
    ostrel.waitForFinished(0);
    return ostrel.state() == QProcess::NotRunning;
  };
  auto why_ended = [&] { return ostrel.readAllStandardError().toStdString(); };

  // A first start may tell which fall-back folders it took: OK.
  const QString main_name = "^ostrel .* Setup";
  ASSERT_TRUE(wait_until(
      [&] {
        if (unsigned long box = x.wait_for_window("^GIB$", 0)) {
          x.activate(box);
          x.key("Return");
        }
        return x.has_window(main_name) || ended();
      },
      kLongMs));
  ASSERT_FALSE(ended()) << why_ended();
  // Polling, and the CAL keys enabled out of test mode.
  ASSERT_TRUE(wait_until([&] { return sim.sent_in_turn({{"AEC0"}, kStateRead}) || ended(); }, kLongMs)) << "no poll";
  const unsigned long main = x.wait_for_window(main_name, kLongMs);
  x.activate(main);
  const QPoint origin = x.client_area(main).topLeft();

  // A key disables the window while it sends; the poll resumes after.
  x.click(origin + at.plus_cal);
  EXPECT_TRUE(wait_until([&] { return sim.sent_in_turn({{"AASA"}, {"AEC0"}}) || ended(); }, kLongMs)) << "+CAL";
  x.click(origin + at.tare);
  EXPECT_TRUE(wait_until([&] { return sim.sent_in_turn({{"AKYD"}, {"AEC0"}}) || ended(); }, kLongMs)) << "Tare";

  // CH1 Settings by its shortcut; a click on the next filter entry.
  x.key("shift+F1");
  const unsigned long dialog = x.wait_for_window("^Settings CH1:", kLongMs, ended);
  ASSERT_NE(dialog, 0ul) << "no channel dialog; " << why_ended();
  const QRect area = x.client_area(dialog);
  // The room for the caption may differ by a few pixels between the
  // platforms; the controls do not move with it.
  ASSERT_EQ(area.height(), at.channel_dialog.height()) << "the dialog's layout differs from the one built here";
  ASSERT_NEAR(area.width(), at.channel_dialog.width(), 8) << "the dialog's layout differs from the one built here";
  x.click(area.topLeft() + at.next_filter);
  EXPECT_TRUE(wait_until([&] { return sim.count(at.filter_command) > 0 || ended(); }, kLongMs)) << "filter";
  x.click(area.topLeft() + at.exit);
  EXPECT_TRUE(wait_until([&] { return !x.has_window("^Settings CH1:") || ended(); }, kLongMs)) << "Exit";

  const unsigned long back = x.wait_for_window(main_name, kLongMs, ended);
  ASSERT_NE(back, 0ul) << why_ended();
  x.activate(back);
  x.click(x.client_area(back).topLeft() + at.test_box);
  EXPECT_TRUE(wait_until([&] { return sim.count("AT1") > 0 || ended(); }, kLongMs)) << "Test box";
  // Once the poll has read the test mode back, the box shows it; a click
  // leaves it, and once that is read back the File menu is no longer
  // refused.
  EXPECT_TRUE(wait_until([&] { return sim.sent_in_turn({{"AT1"}, kStateRead}) || ended(); }, kLongMs));
  x.click(x.client_area(back).topLeft() + at.test_box);
  EXPECT_TRUE(wait_until([&] { return sim.sent_in_turn({{"AT1"}, {"AT0"}, kStateRead}) || ended(); }, kLongMs))
      << "Test box again";

  x.key("ctrl+x");  // File, Exit
  ASSERT_TRUE(ostrel.waitForFinished(kLongMs)) << "the program did not end";
  EXPECT_EQ(ostrel.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ostrel.exitCode(), 0) << why_ended();

  // Each click once on the wire, the pick with the entry clicked (opening
  // the dialog wrote back the filter it read, and left test mode).
  EXPECT_EQ(sim.count("AASB"), 1);
  EXPECT_EQ(sim.count("AASA"), 1);
  EXPECT_EQ(sim.count("AKYD"), 1);
  EXPECT_EQ(sim.count(at.filter_command), 1);
  EXPECT_EQ(sim.count("AT1"), 1);
  EXPECT_EQ(count_after(sim, "AT1", "AT0"), 1);
}

}  // namespace
