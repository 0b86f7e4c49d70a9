/*
 * Drives the modal id chooser on a simulated line where units A and B answer. A fake opener
 * supplies the mode and the roster, a callback acts on the chooser once it is shown, and the tests
 * compare the id it hands back with the commands the line received. Picking an entry sends that
 * letter followed by "VR", and the id comes back only if a unit answers. The opener has to be
 * filled in before the chooser runs, because the list is built from it.
 */
#include "busdeck/frm_id.h"

#include <gtest/gtest.h>

#include <QTest>

#include "library/layout_kit.h"
#include "link/connection.h"
#include "platform/boxes.h"
#include "tests/busdeck/bus_fixture.h"
#include "tests/support/scripted_boxes.h"

namespace {

using busdeck::chooser_entries;
using busdeck::frm_id;
using zelm_test::ScriptedBoxes;
using zelm_test::when_shown;

struct FakeOpener : busdeck::roster_source {
  bool deleting = false;
  std::string roster;
  bool delete_id() const override { return deleting; }
  std::string id_string() const override { return roster; }
};

TEST(ChooserEntries, AddingLeavesOutTheRostersLetters) {
  const std::string adding = chooser_entries(false, "AB");
  // 26 capitals and 26 small letters less A and B leave 50.
  EXPECT_EQ(adding.size(), 50u);
  EXPECT_EQ(adding.substr(0, 3), "CDE");
  EXPECT_NE(adding.find('a'), std::string::npos);  // case-sensitive
  EXPECT_NE(adding.find('b'), std::string::npos);
  EXPECT_EQ(chooser_entries(true, "AB"), "AB");
  EXPECT_EQ(chooser_entries(true, ""), "");
  EXPECT_EQ(chooser_entries(false, chooser_entries(false, "")), "");  // all 52 in use
}

class Chooser : public zelm_test::BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    start_line("AB");
    zlink::connect_instrument();
    // Drops what connecting sent, so that received() holds only the chooser's own commands.
    line.clear_trace();
  }
  // Shows the chooser modally; `act` runs once it is shown.
  std::string run(std::function<void(frm_id*)> act) {
    // Has to be registered first: show_modal() below returns only when the chooser has closed.
    when_shown<frm_id>(std::move(act));
    frm_id chooser(nullptr, opener);
    // A test that fails leaves the chooser open: it is closed, never waited for.
    QTimer::singleShot(5000, &chooser, [&chooser] {
      // The chooser is also the timer's context object, so this callback is dropped once the
      // chooser is destroyed.
      ADD_FAILURE() << "the chooser is still open";
      chooser.unload();
    });
    chooser.show_modal();
    return chooser.new_id();
  }
  FakeOpener opener;
};

// The chooser is as wide as its caption needs and its list shows whole
// rows, adding and deleting.
TEST_F(Chooser, ShowsItsCaptionAndWholeRows) {
  for (bool deleting : {false, true}) {
    SCOPED_TRACE(deleting);
    opener.deleting = deleting;
    opener.roster = "ABCDEFGHIJKL";
    run([](frm_id* w) {
      EXPECT_GE(library::width(w), library::caption_width(w) - library::twips_per_pixel());
      const int row = w->ls_id->sizeHintForRow(0);
      // Guards the modulo below against zero. A failed ASSERT leaves only this lambda, before the
      // cancel click, and the timer in run() then closes the chooser.
      ASSERT_GT(row, 0);
      EXPECT_EQ(w->ls_id->viewport()->height() % row, 0) << "a row is cut";
      EXPECT_GE(w->ls_id->viewport()->height(), 10 * row);
      w->btn_cancel->click();
    });
  }
}

TEST_F(Chooser, AddingListsTheFreeLettersAndTestsNothingAtLoad) {
  opener.roster = "AB";
  std::string caption;
  int entries = 0;
  std::string selected;
  std::string id = run([&](frm_id* c) {
    // Read while the chooser is up, since run() destroys it before returning.
    caption = c->windowTitle().toStdString();
    entries = c->ls_id->count();
    selected = c->ls_id->currentItem()->text().toStdString();
    c->btn_cancel->click();
  });
  EXPECT_EQ(caption, "Add Zelm Id");
  EXPECT_EQ(entries, 50);
  EXPECT_EQ(selected, "C");
  // Preselecting C must not count as a pick, which would have sent "CVR".
  EXPECT_TRUE(received().empty());
  EXPECT_EQ(id, "");
}

TEST_F(Chooser, AClickOnThePreselectedEntryPicksIt) {
  opener.deleting = true;
  // Out of alphabetical order on purpose: deleting keeps the roster's order, so B is the first
  // entry.
  opener.roster = "BA";
  std::string caption;
  std::string id = run([&](frm_id* c) {
    caption = c->windowTitle().toStdString();
    QListWidgetItem* first = c->ls_id->item(0);
    // The entry is already current, so the click changes no selection and has to be the pick by
    // itself. visualItemRect() is in viewport coordinates, hence the viewport as target.
    QTest::mouseClick(c->ls_id->viewport(), Qt::LeftButton, {}, c->ls_id->visualItemRect(first).center());
  });
  EXPECT_EQ(caption, "Delete Zelm Id");
  EXPECT_EQ(id, "B");
  EXPECT_EQ(received(), std::vector<std::string>{"BVR"});
}

TEST_F(Chooser, TheKeyboardPicksByMovingTheSelection) {
  opener.deleting = true;
  opener.roster = "BA";
  std::string id = run([](frm_id* c) {
    c->ls_id->setFocus();
    // Moves from the preselected B to A, which picks A without Enter.
    QTest::keyClick(c->ls_id, Qt::Key_Down);
  });
  EXPECT_EQ(id, "A");
  EXPECT_EQ(received(), std::vector<std::string>{"AVR"});
}

TEST_F(Chooser, AnIdNobodyAnswersIsRefusedAndTheChooserStays) {
  opener.roster = "AB";
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kIgnore);
  boxes.answer("Can't communicate with the Zelm whose id is Q", platform::kOk);
  bool still_open = false;
  std::string after_failure = "?";
  std::string id = run([&](frm_id* c) {
    auto items = c->ls_id->findItems("Q", Qt::MatchExactly);
    c->ls_id_click(c->ls_id->row(items[0]));
    still_open = c->isVisible();
    after_failure = c->new_id();
    c->btn_cancel->click();
  });
  EXPECT_EQ(boxes.pending(), 0u);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(after_failure, "");
  EXPECT_EQ(id, "");
  EXPECT_EQ(received(), std::vector<std::string>{"QVR"});  // one attempt
}

TEST_F(Chooser, AnEmptyListStillOpensAndCancels) {
  opener.deleting = true;
  // Differs from the expected 0, so a callback that never ran is noticed.
  int entries = -1;
  std::string id = run([&](frm_id* c) {
    entries = c->ls_id->count();
    QTest::keyClick(c, Qt::Key_Escape);
  });
  EXPECT_EQ(entries, 0);
  EXPECT_EQ(id, "");
}

}  // namespace
