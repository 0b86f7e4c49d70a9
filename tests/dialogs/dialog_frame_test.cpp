// The frame every dialog stands on, through a small dialog of its own: the
// load order, the lock, the number boxes, leaving and F12.
#include "dialogs/dialog_frame.h"

#include <gtest/gtest.h>

#include "library/layout_kit.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/gestures.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace dialogs {
namespace {

using zelm_test::ScriptedBoxes;
using zelm_test::ScriptedMessages;

// Three number boxes of rules 5, 3 and 1, a flag, an option group and a list.
class frm_probe : public DialogFrame {
 public:
  explicit frm_probe(FrameOptions options) : DialogFrame(nullptr, std::move(options)) {
    setWindowTitle("Probe");
    const char* keys[] = {"HL", "HH", "FS"};
    const int32_t rules[] = {library::rule_any, library::rule_at_least_0, library::rule_above_0};
    for (int i = 0; i < 3; ++i) {
      txt.push_back(new library::TextBox(this));
      library::set_bounds(txt.back(), 100 + 400 * i, 100, 315, 1200);
      // The key is the command's two letters and the rule its range check: box 1 refuses numbers
      // below 0, box 2 refuses 0 as well. On channel 1 a 3 left in box 0 goes out as HL13.
      add_number_box(txt.back(), {.key = keys[i], .rule = rules[i]});
    }
    cb_flag = new QCheckBox("Flag", this);
    library::set_bounds(cb_flag, 1300, 100, 315, 1200);
    add_editing(cb_flag);
    for (int i = 0; i < 3; ++i) {
      rb.push_back(new QRadioButton(QString::number(i), this));
      library::set_bounds(rb.back(), 1700 + 300 * i, 100, 255, 1200);
    }
    add_editing(rb);
    on_option_selected(rb, [this](int i) {
      selections.push_back(i);
      // The load's own selection runs this handler too, so the write waits for the loaded flag;
      // without that test, opening the dialog would already send an FL command. Option 2 on
      // channel 1 gives FL102.
      if (loaded_flag()) write(channel_key("FL") + "0" + std::to_string(i));
    });
    ls = new QListWidget(this);
    library::set_bounds(ls, 100, 1500, 1200, 1200);
    for (const char* entry : {"zero", "one", "two", "three"}) ls->addItem(entry);
    add_editing(ls);
    on_entry_selected(ls, [this](int i) { picks.push_back(i); });
    library::set_bounds(btn_exit, 2800, 2000, 375, 1200);
    if (btn_next) library::set_bounds(btn_next, 2800, 600, 375, 1200);
  }

  std::vector<library::TextBox*> txt;
  QCheckBox* cb_flag;
  std::vector<QRadioButton*> rb;
  std::vector<int> selections;
  QListWidget* ls;
  std::vector<int> picks;
  // Starts true, so the false the test expects can only come from load_controls running with the
  // flag still clear.
  bool loaded_during_load = true;
  int16_t channel_during_load = 0;

 protected:
  void load_controls() override {
    loaded_during_load = loaded_flag();
    channel_during_load = channel();
    const char* keys[] = {"HL", "HH", "FS"};
    // With channel() at 0 the probe reads channel 1, so a dialog without a channel still gets its
    // three values.
    for (int i = 0; i < 3; ++i)
      txt[static_cast<size_t>(i)]->setText(
          QString::fromLatin1(read(zlink::channel_command(keys[i], channel() ? channel() : 1))));
    select_option(rb, 1);
    select_entry(ls, 2);
  }
};

class Frame : public zelm_test::DialogFixture {};

TEST_F(Frame, LoadsWithTheFlagClearThenShowsTheCaptionAndFitsTheHeight) {
  select(2);
  frm_probe w({.per_channel = true, .caption_prefix = "Settings"});
  run(w, [&] {
    EXPECT_EQ(w.windowTitle(), "Settings CH2: Up/Down Counter Module (Model WEPI)");
    EXPECT_EQ(w.txt[0]->text(), "9000");
    EXPECT_EQ(w.btn_next->text(), "&Next Channel");
    EXPECT_EQ(w.btn_exit->text(), "E&xit");
    // Exit is the lowest control, so the frame's height must end one margin below it: top 2800
    // plus height 375 is 3175 twips. Bounds land on whole pixels, hence the tolerance of one
    // pixel.
    double bottom = library::top(w.btn_exit) + library::height(w.btn_exit);
    EXPECT_NEAR(library::scale_height(&w), bottom + library::layout_margin(), library::twips_per_pixel());
  });
  EXPECT_FALSE(w.loaded_during_load);
  EXPECT_EQ(w.channel_during_load, 2);
  EXPECT_EQ(w.selections, std::vector<int>{1});  // fired once by the load, nothing written
  EXPECT_EQ(sent(), (std::vector<std::string>{"HL2", "HH2", "FS2"}));
  EXPECT_FALSE(w.is_loaded());
}

// A mouse press makes an entry current before it selects it, a key or the
// code selects first: every way of picking an entry runs the handler once.
TEST_F(Frame, EveryPickOfAListEntryRunsItsHandlerOnce) {
  select(1);
  frm_probe w({.per_channel = true});
  run(w, [&] {
    EXPECT_EQ(w.picks, std::vector<int>{2});  // the load's selection
    w.picks.clear();
    zelm_test::click_entry(w.ls, 0);
    EXPECT_EQ(w.picks, std::vector<int>{0}) << "mouse";
    zelm_test::click_entry(w.ls, 0);
    EXPECT_EQ(w.picks, std::vector<int>{0}) << "the same entry again is no change";
    zelm_test::arrow_to_entry(w.ls, 3);
    // Going from entry 0 to 3 by arrow passes through 1 and 2, and both count as picks.
    EXPECT_EQ(w.picks, (std::vector<int>{0, 1, 2, 3})) << "arrow keys";
    select_entry(w.ls, 1);
    EXPECT_EQ(w.picks, (std::vector<int>{0, 1, 2, 3, 1})) << "code";
    select_entry(w.ls, -1);
    // Clearing the selection runs no handler, and NoUpdate makes row 1 current without selecting
    // it. The picks stay at 5 until the space key selects the current entry.
    w.ls->setCurrentRow(1, QItemSelectionModel::NoUpdate);  // as the focus leaves it
    EXPECT_EQ(w.picks.size(), 5u);
    w.ls->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.ls, Qt::Key_Space);
    EXPECT_EQ(w.picks, (std::vector<int>{0, 1, 2, 3, 1, 1})) << "space on the entry that has the focus";
  });
}

TEST_F(Frame, NumberEntryRulesAndTexts) {
  // Accepted text goes out as a plain number after the key and the channel: "1e3" gives HL, 1,
  // 1000, and "12.50" loses its last zero. 0.0000001 is sent as 0. A refused text sends nothing
  // and shows the message of the rule it broke.
  struct Case {
    size_t box;
    const char* typed;
    const char* sent;     // "" when refused
    const char* message;  // the "Input error" text when refused
  } cases[] = {
      {0, "12.50", "HL112.5", ""},
      {0, "+3", "HL13", ""},
      {0, "1e3", "HL11000", ""},
      {0, "-12.50", "HL1-12.5", ""},
      {0, "0.0000001", "HL10", ""},
      {0, "abc", "", "String must be numeric"},
      {0, "2000000", "", "Number must be between -1000000 and 1000000"},
      {1, "-1", "", "Number must be >= 0"},
      {1, "0", "HH10", ""},
      {2, "0", "", "Number must be > 0"},
      {2, "0.25", "FS10.25", ""},
  };
  select(1);
  frm_probe w({.per_channel = true});
  run(w, [&] {
    for (const Case& c : cases) {
      ScriptedBoxes boxes;
      if (*c.message) boxes.answer(c.message, platform::kOk);
      mark_sent();
      enter(w.txt[c.box], c.typed, w.cb_flag);
      std::vector<std::string> expected;
      if (*c.sent) expected.push_back(c.sent);
      EXPECT_EQ(sent_since(), expected) << c.typed;
      if (*c.message) {
        ASSERT_EQ(boxes.shown().size(), 1u) << c.typed;
        EXPECT_EQ(boxes.shown()[0].title, "Input error");
        EXPECT_EQ(QApplication::focusWidget(), w.txt[c.box]) << c.typed;
        EXPECT_EQ(w.txt[c.box]->text(), c.typed);
        // The focus went back to the refused text, so leaving the box as it is would raise the
        // message again. The 1 is accepted and written; mark_sent in the next case keeps that
        // write out of the comparison.
        w.txt[c.box]->setText("1");  // a good text again before the next case
        w.cb_flag->setFocus(Qt::TabFocusReason);
      }
    }
  });
  // After the refused -1 the box was left with 1, then the next case wrote 0, so 0 is the last
  // value the unit got.
  EXPECT_EQ(line.unit('A').param("HH1"), "0");
}

TEST_F(Frame, ABoxLeftUnchangedWritesAgainAndSelectsItsTextOnFocus) {
  select(1);
  frm_probe w({.per_channel = true});
  run(w, [&] {
    mark_sent();
    for (int pass = 0; pass < 2; ++pass) {
      // Nothing is typed in either pass. Leaving the box writes its text all the same, so two
      // visits send HL19000 twice: HL, channel 1, 9000.
      w.txt[0]->setFocus(Qt::TabFocusReason);
      EXPECT_EQ(w.txt[0]->selectedText(), "9000");
      w.cb_flag->setFocus(Qt::TabFocusReason);
    }
    EXPECT_EQ(sent_since(), (std::vector<std::string>{"HL19000", "HL19000"}));
  });
}

TEST_F(Frame, LockedViewShowsValuesAndWritesNothing) {
  lock();
  select(1);
  frm_probe w({.per_channel = true});
  run(w, [&] {
    for (QWidget* c : std::initializer_list<QWidget*>{w.txt[0], w.txt[1], w.txt[2], w.cb_flag, w.rb[0], w.rb[2]})
      EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(w.btn_next->isEnabled());
    EXPECT_TRUE(w.btn_exit->isEnabled());
    EXPECT_EQ(w.txt[0]->text(), "9000");
    EXPECT_TRUE(w.rb[1]->isChecked());
    w.rb[2]->setChecked(true);  // a change by code still writes nothing
    w.btn_next->press();
  });
  EXPECT_EQ(sent(), (std::vector<std::string>{"HL1", "HH1", "FS1"}));
  EXPECT_EQ(dialogs::next_channel_requested, 1);
}

TEST_F(Frame, NextLeavesOneExitAndTheCloseBoxLeaveZero) {
  struct Case {
    const char* how;
    int next_requested;
  } cases[] = {{"next", 1}, {"exit", 0}, {"close", 0}};
  for (const Case& c : cases) {
    // The first pass leaves the request at 1; select sets it back to 0, so the Exit and close
    // passes do not inherit it.
    select(1);
    frm_probe w({.per_channel = true, .close_box = true});
    run(w, [&] {
      if (std::string(c.how) == "next") w.btn_next->press();
      if (std::string(c.how) == "exit") w.btn_exit->press();
      if (std::string(c.how) == "close") w.close();
      EXPECT_FALSE(w.is_loaded()) << c.how;
    });
    EXPECT_EQ(dialogs::next_channel_requested, c.next_requested) << c.how;
  }
}

TEST_F(Frame, WithoutACloseBoxTheFrameCannotCloseIt) {
  frm_probe w({.per_channel = false});
  run(w, [&] {
    EXPECT_EQ(w.btn_next, nullptr);
    w.close();
    EXPECT_TRUE(w.is_loaded());
  });
  // The script returns with the dialog still loaded, so the run helper presses Exit, and that does
  // unload it.
  EXPECT_FALSE(w.is_loaded());
}

TEST_F(Frame, F12FromAnyControlShowsTheTechnicalInformation) {
  select(1);
  frm_probe w({.per_channel = true, .f12 = true});
  run(w, [&] {
    ScriptedMessages messages;
    messages.answer("", 0);
    w.txt[1]->setFocus();
    QTest::keyClick(w.txt[1], Qt::Key_F12);
    QTest::keyClick(w.cb_flag, Qt::Key_F11);  // other keys do nothing
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].buttons, "OK");
    EXPECT_EQ(messages.shown()[0].font_name, "Courier New");
    EXPECT_EQ(messages.shown()[0].style, 0);
    EXPECT_NE(messages.shown()[0].prompt.find("WEPI"), std::string::npos);
  });
}

// The mask tells where the field sits: entry 2 under 0x70 is shifted by 4 to 0x20. Entry -1 keeps
// the bits that were read, 0x57 & 0x70 = 0x50. Entry 0 is a real choice and clears the field. Bits
// outside the mask are not in the result, so the rest of the word must be added by the caller.
TEST(FrameFields, AFieldWithoutAnEntryIsWrittenAsRead) {
  EXPECT_EQ(put_field_or_kept(2, 0x57, 0x70), 0x20);
  EXPECT_EQ(put_field_or_kept(-1, 0x57, 0x70), 0x50);
  EXPECT_EQ(put_field_or_kept(-1, 0xA3, 0xF0), 0xA0);
  EXPECT_EQ(put_field_or_kept(0, 0xA3, 0xF0), 0);
}

}  // namespace
}  // namespace dialogs
