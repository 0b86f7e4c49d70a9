// The program busdeck whole on a real X desktop (Xvfb, openbox) against
// zelmsim on a pseudo-terminal, worked with the real pointer: with no unit
// stored it asks for one, and a click on the list entry "B" takes that
// unit; clicks on "&Test", "E&xit Test", "T&are" and "&+ CAL" each reach
// the unit once, and File, Exit ends the program. Skipped where no X
// desktop can start.
//
// Where the controls are comes from the program's own layout: the same
// windows are built here (offscreen, against the in-process simulator),
// and their controls' places are added to the client area that the
// desktop gives the program's windows.

#include <gtest/gtest.h>

#include <QProcess>

#include "busdeck/frm_id.h"
#include "tests/busdeck/bus_fixture.h"
#include "tests/support/child_program.h"
#include "tests/support/sim_program.h"
#include "tests/support/x_desktop.h"

namespace {

using zelm_test::wait_until;

constexpr int kLongMs = 40000;  // generous: the suite also runs under load
constexpr size_t kTest = 0, kExitTest = 1, kTare = 2, kPlusCal = 7;

// An empty roster: the chooser offers every ID, "A" first.
struct NoUnits : busdeck::roster_source {
  bool delete_id() const override { return false; }
  std::string id_string() const override { return ""; }
};

struct Places {
  QSize chooser;
  QPoint entry_b;
  std::vector<QPoint> buttons;  // the function buttons' middles
};

class Desktop : public zelm_test::BusFixture {
 protected:
  Places layout() {
    Places p;
    NoUnits none;
    busdeck::frm_id chooser(nullptr, none);
    chooser.show_modeless();
    QListWidget* list = chooser.ls_id;
    p.entry_b = list->viewport()->mapTo(&chooser, list->visualItemRect(list->item(1)).center());
    p.chooser = chooser.size();
    chooser.unload();

    start_line("AB");
    store("ID String", "B");
    {
      auto w = open_window();
      w->able_timer(false);
      for (QPushButton* b : w->btn_function) p.buttons.push_back(b->mapTo(w.get(), b->rect().center()));
      w->able_timer(true);
    }
    store("ID String", "");  // the program starts without a unit
    return p;
  }
};

TEST_F(Desktop, PointerClicksPickTheUnitAndReachItAndExitEndsTheProgram) {
  zelm_test::XDesktop x;
  if (const std::string why = x.start(); !why.empty()) GTEST_SKIP() << "no X desktop for this test: " << why;
  const Places at = layout();

  zelm_test::SimProgram sim(ZELMSIM_PROGRAM, path("trace.txt"), {"--unit", "A", "--unit", "B", "--baud", "38400"});
  ASSERT_FALSE(sim.device().isEmpty()) << "zelmsim did not start";
  QProcessEnvironment env = x.environment(QProcessEnvironment::systemEnvironment());
  env.insert("ZELM_COM1", sim.device());
  QProcess deck;
  zelm_test::KilledAtEnd killed{deck};
  zelm_test::end_with_test(deck);
  zelm_test::start_child(deck, BUSDECK_PROGRAM, {"-nologo"}, env);
  ASSERT_TRUE(deck.waitForStarted(30000));
  // (Without an event loop here, the process's state is brought up to date
  // by a wait.)
  auto ended = [&] {
    deck.waitForFinished(0);
    return deck.state() == QProcess::NotRunning;
  };
  auto why_ended = [&] { return deck.readAllStandardError().toStdString(); };

  const unsigned long chooser = x.wait_for_window("^Add Zelm Id$", kLongMs, ended);
  ASSERT_NE(chooser, 0ul) << "no unit chooser; " << why_ended();
  x.activate(chooser);
  const QRect area = x.client_area(chooser);
  ASSERT_EQ(area.height(), at.chooser.height()) << "the chooser's layout differs from the one built here";
  ASSERT_NEAR(area.width(), at.chooser.width(), 8) << "the chooser's layout differs from the one built here";
  x.click(area.topLeft() + at.entry_b);

  const unsigned long main = x.wait_for_window("^Deck bus$", kLongMs, ended);
  ASSERT_NE(main, 0ul) << why_ended();
  ASSERT_TRUE(wait_until([&] { return sim.count("BDC0") > 0 || ended(); }, kLongMs)) << "no poll of B";
  x.activate(main);
  const QPoint origin = x.client_area(main).topLeft();
  struct Click {
    size_t button;
    const char* command;  // the last the click sends
  };
  // After each click the CAL keys stay disabled until the next display
  // tick, which reads the units' status.
  for (const Click& c : {Click{kTest, "BT1"}, Click{kExitTest, "BT0"}, Click{kTare, "BKYD"}, Click{kPlusCal, "BASA"}}) {
    x.click(origin + at.buttons[c.button]);
    EXPECT_TRUE(wait_until([&] { return sim.sent_in_turn({{c.command}, {"BST0"}}) || ended(); }, kLongMs))
        << c.command;
  }

  x.key("alt+f");
  x.key("x");  // File, Exit
  ASSERT_TRUE(deck.waitForFinished(kLongMs)) << "the program did not end";
  EXPECT_EQ(deck.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(deck.exitCode(), 0) << why_ended();

  // The pick asked the unit picked only; each click went once, to it only.
  EXPECT_EQ(sim.count("BVR"), 1);
  EXPECT_EQ(sim.count("AVR"), 1);  // the link's own check at the start
  for (const char* command : {"T1", "T0", "KYD", "ASB", "ASA"}) {
    EXPECT_EQ(sim.count(std::string("B") + command), 1) << command;
    EXPECT_EQ(sim.count(std::string("A") + command), 0) << command;
  }
}

}  // namespace
