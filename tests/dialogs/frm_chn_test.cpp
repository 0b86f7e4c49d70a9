// The channel settings dialog against the simulator.
#include "dialogs/frm_chn.h"

#include <gtest/gtest.h>

#include <sstream>

#include "library/colour.h"
#include "library/fingerprint.h"
#include "library/layout_kit.h"
#include "library/settings.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"

namespace dialogs {
namespace {

using Lines = std::vector<std::string>;
using zelm_test::ScriptedBoxes;
using zelm_test::ScriptedMessages;

// Stores technician code n (0 to 4: levels 31, 30, 20, 24, 16) as the
// "Tech Mode" fingerprint and loads it.
void tech_code(size_t n) {
  // The fingerprints are one text separated by white space, so n + 1 reads leave number n in fp:
  // for n = 2, the third. The setting has to be saved before load_tech_mode, which picks the level
  // up from it.
  std::istringstream in(library::tech_code_fingerprints());
  std::string fp;
  for (size_t i = 0; i <= n; ++i) in >> fp;
  library::save_setting("QEL-Shared", "Settings", "Tech Mode", fp);
  zlink::load_tech_mode();
}

QStringList entries(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

class ChannelSettings : public zelm_test::DialogFixture {
 protected:
  sim::Unit& unit() { return line.unit('A'); }
};

TEST_F(ChannelSettings, LoadReadsInOrderAndWritesOnlyTheFilterBack) {
  // Gives the load a filter to read with FL1 and write back as FL104: FL, channel 1, hex 04.
  // Channel 3 holds the CALC module and has no filter, so the list, its label and cb_stuff[6] stay
  // hidden and no FL command is sent.
  unit().command("FL104");
  struct Case {
    int channel;
    Lines sent;
    bool filter_shown;
  } cases[] = {
      {1, {"TY1", "FS1", "HL1", "LL1", "HH1", "LH1", "UN1", "LC1", "CK1", "FL1", "FL104"}, true},
      {3, {"TY3", "FS3", "HL3", "LL3", "HH3", "LH3", "UN3", "LC3", "CK3"}, false},
  };
  for (const Case& c : cases) {
    select(c.channel);
    frm_chn w;
    run(w, [&] {
      EXPECT_EQ(w.ls_filter->isVisible(), c.filter_shown);
      EXPECT_EQ(w.lb_filter->isVisible(), c.filter_shown);
      EXPECT_EQ(w.cb_stuff[6]->isVisible(), c.filter_shown);
      if (c.filter_shown) {
        EXPECT_EQ(w.ls_filter->currentRow(), 4);
      }
      EXPECT_EQ(w.txt_input[0]->text(), "9000");
      EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(sent(), c.sent) << "channel " << c.channel;
  }
}

TEST_F(ChannelSettings, CaptionLayoutAndDesignTexts) {
  select(1);
  frm_chn w;
  run(w, [&] {
    EXPECT_EQ(w.windowTitle(), "Settings CH1: DC Strain Gage Amplifier (Model RONK)");
    EXPECT_EQ(w.lb_box[0]->text(), "High Limit");
    EXPECT_EQ(w.lb_box[1]->text(), "High Hysteresis");
    EXPECT_EQ(w.lb_box[2]->text(), "Low Limit");
    EXPECT_EQ(w.lb_box[3]->text(), "Low Hysteresis");
    EXPECT_EQ(w.fr_limit_data->title(), "&Data for limit checking");
    EXPECT_EQ(w.cb_stuff[5]->text(), "Don't &flash backlight on limit violation");
    EXPECT_EQ(w.btn_next->text(), "&Next Channel");
    EXPECT_NEAR(library::left(w.txt_input[2]), 4080, library::twips_per_pixel());
    EXPECT_NEAR(library::top(w.cb_stuff[7]), 3060, library::twips_per_pixel());
    EXPECT_NEAR(library::top(w.btn_exit), 3480, library::twips_per_pixel());
    EXPECT_NEAR(library::width(&w), 9180, library::twips_per_pixel());
    // The filter list shows its 11 rows; without technician bits the
    // resolution list 5 of them.
    EXPECT_NEAR(library::height(w.ls_display), 2700.0 * 5 / 11, library::twips_per_pixel());
  });
}

TEST_F(ChannelSettings, ModuleDecidesTheTopFilterAndTheCounterBox) {
  struct Case {
    const char* module;
    const char* top_filter;
    bool counter_box;
  } cases[] = {{"RONK", "200 Hz", false}, {"RONT", "1000 Hz", false}, {"FOMY", "NONE", false},
               {"WEPI", "NONE", true},    {"SOPT", "200 Hz", false}};
  for (const Case& c : cases) {
    // The link need not connect again, because the dialog asks for the type itself with TY1 while
    // it loads.
    unit().set_module_type(1, c.module);
    select(1);
    frm_chn w;
    run(w, [&] {
      ASSERT_EQ(w.ls_filter->count(), 11);
      EXPECT_EQ(w.ls_filter->item(0)->text(), "0.1Hz");
      EXPECT_EQ(w.ls_filter->item(3)->text(), "1 Hz");
      EXPECT_EQ(w.ls_filter->item(10)->text(), c.top_filter) << c.module;
      EXPECT_EQ(w.cb_stuff[7]->isVisible(), c.counter_box) << c.module;
    });
  }
}

TEST_F(ChannelSettings, ResolutionListFollowsTheTechnicianLevel) {
  // The first digit of CK1 is the resolution entry: 20 selects row 2, "5.0", which both the short
  // and the long list have.
  unit().set_param("CK1", "20");
  // Both technician codes give the height of 9 rows, but only level 20 (16 + 4) brings the four
  // extra entries and the colour; level 24 (16 + 8) keeps the short list. The case without a level
  // must run first, since tech_code stores its level and nothing in the loop takes it back.
  struct Case {
    int code;  // -1: no technician mode
    QStringList entries;
    int rows;
    bool tech_colour;
  } cases[] = {
      {-1, {"1.0", "2.0", "5.0", "10.0"}, 5, false},
      {2, {"1.0", "2.0", "5.0", "10.0", "20.0", "50.0", "100.0", "None"}, 9, true},  // bits 2 and 4
      {3, {"1.0", "2.0", "5.0", "10.0"}, 9, false},                                  // bits 3 and 4
  };
  for (const Case& c : cases) {
    if (c.code >= 0) tech_code(static_cast<size_t>(c.code));
    select(1);
    frm_chn w;
    run(w, [&] {
      EXPECT_EQ(entries(w.ls_display), c.entries) << c.code;
      EXPECT_EQ(w.ls_display->currentRow(), 2);
      EXPECT_NEAR(library::height(w.ls_display), 2700.0 * c.rows / 11, library::twips_per_pixel()) << c.code;
      EXPECT_EQ(library::back_colour(w.ls_display) == library::bgr_colour(zlink::tech_key_colour()), c.tech_colour);
    });
  }
}

TEST_F(ChannelSettings, FilterOutOfRangeIsReportedAndTheTopFilterWritten) {
  // 0B is 11, one past the last row, as the 11 filters are numbered 0 to 10.
  unit().command("FL10B");
  select(1);
  ScriptedMessages messages;
  messages.answer("Filter Setting (11) out of range!\r\nDefaulting to highest filter setting", 0);
  frm_chn w;
  run(w, [&] { EXPECT_EQ(w.ls_filter->currentRow(), 10); });
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0].style, 16);
  EXPECT_EQ(messages.shown()[0].buttons, "OK");
  // The write-back follows the message as the load's last command and carries row 10 in hex, so
  // the unit ends with 0A in place of 0B.
  EXPECT_EQ(sent().back(), "FL10A");
  EXPECT_EQ(unit().command("FL1").text, "0A");
}

TEST_F(ChannelSettings, AFlagWritesBothWordsLimitControlFirst) {
  // In both words the first digit is a choice and the second a sum of flags. LC1 holds the limit
  // data option, CK1 the resolution entry.
  unit().set_param("LC1", "10");  // Max Data
  unit().set_param("CK1", "20");  // resolution entry 2
  select(1);
  frm_chn w;
  run(w, [&] {
    EXPECT_TRUE(w.rb_limit_data[1]->isChecked());
    mark_sent();
    // The latch flag is worth 2, so LC1 goes from 10 to 12. CK1 has not changed but is sent along
    // with it.
    w.cb_stuff[0]->click();  // Latch High Limit
    EXPECT_EQ(sent_since(), (Lines{"LC112", "CK120"}));
    w.rb_limit_data[4]->click();  // Held Data
    w.ls_display->setCurrentRow(3);
    w.cb_stuff[3]->click();  // Tare key doesn't tare
    w.cb_stuff[7]->click();  // hidden on RONK, written from its value
    // Four changes make four pairs. Option 4 turns LC1 into 42 and row 3 turns CK1 into 30; the
    // tare flag then adds 1 and the hidden counter box 8, which gives 39.
    EXPECT_EQ(sent_since(), (Lines{"LC142", "CK120", "LC142", "CK130", "LC142", "CK131", "LC142", "CK139"}));
  });
  EXPECT_EQ(unit().param("LC1"), "42");
  EXPECT_EQ(unit().param("CK1"), "39");
}

TEST_F(ChannelSettings, FieldsWithoutAnEntryAreWrittenBackAsRead) {
  // No option and no entry stands for 5, so neither shows a choice. The 8 in LC1 checks
  // cb_stuff[5], the 4 in CK1 cb_stuff[6].
  unit().set_param("LC1", "58");  // limit data 5, no flash
  unit().set_param("CK1", "54");  // resolution 5 beyond the four entries, raw max/min
  select(1);
  frm_chn w;
  run(w, [&] {
    for (QRadioButton* option : w.rb_limit_data) EXPECT_FALSE(option->isChecked());
    EXPECT_EQ(w.ls_display->selectedItems().size(), 0);
    EXPECT_TRUE(w.cb_stuff[5]->isChecked());
    EXPECT_TRUE(w.cb_stuff[6]->isChecked());
    // The focus alone selects no entry and writes nothing.
    w.ls_display->setFocus(Qt::TabFocusReason);
    mark_sent();
    // Absolute limits adds 1, so 58 becomes 59 with its 5 kept, and CK1 returns as the 54 that was
    // read. Taking a missing choice as 0 would send 09 and 04 and change settings the user never
    // touched.
    w.cb_stuff[2]->click();  // Absolute limits
    EXPECT_EQ(sent_since(), (Lines{"LC159", "CK154"}));
  });
}

TEST_F(ChannelSettings, UnitsTextIsTrimmedAndSentPrintable) {
  unit().set_param("UN2", "kg  ");
  select(2);
  frm_chn w;
  run(w, [&] {
    EXPECT_EQ(w.txt_unit->text(), "kg");
    mark_sent();
    // An empty text goes out as one blank, because UN2 alone is the command that reads the units.
    // Line breaks and tabs are dropped before the cut to four characters; cutting "ab\tcdef" first
    // would leave only "abc".
    struct Case {
      QString typed;
      const char* sent;
    } cases[] = {{"", "UN2 "}, {"N m", "UN2N m"}, {"k\r\ng", "UN2kg"}, {"ab\tcdef", "UN2abcd"}};
    for (const Case& c : cases) {
      w.txt_unit->setFocus(Qt::TabFocusReason);
      w.txt_unit->selectAll();
      w.txt_unit->insert(c.typed);  // as a paste puts it in
      w.btn_next->setFocus(Qt::TabFocusReason);
      EXPECT_EQ(sent_since(), Lines{c.sent}) << c.typed.toStdString();
    }
    // The text is selected when the box gets the focus.
    w.txt_unit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.txt_unit->selectedText(), w.txt_unit->text());
  });
}

TEST_F(ChannelSettings, LimitBoxesTurnRedWhileTheirTextIsRefused) {
  select(1);
  frm_chn w;
  run(w, [&] {
    // The boxes are not numbered like their labels: txt_input[2] writes HH, while the High
    // Hysteresis label is lb_box[1].
    library::TextBox* box = w.txt_input[2];  // High Hysteresis, rule 3
    const QColor window_colour = QApplication::palette().color(QPalette::Base);
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    {
      // One answer serves two keys. A minus sign alone may still become a number and raises no
      // box; "-2" is refused, which shows the message and turns the box red.
      ScriptedBoxes boxes;
      boxes.answer("Number must be >= 0", platform::kOk);
      QTest::keyClicks(box, "-");  // a partial entry passes
      EXPECT_EQ(library::back_colour(box), window_colour);
      QTest::keyClicks(box, "2");
      EXPECT_EQ(library::back_colour(box), library::bgr_colour(0x0000FF));
    }
    // Deleting the minus sign leaves "2", and the colour goes back at once, before the focus
    // moves. Leaving the box then sends HH, channel 1, 2.
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);  // "2"
    EXPECT_EQ(library::back_colour(box), window_colour);
    mark_sent();
    w.txt_input[3]->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(sent_since(), Lines{"HH12"});
  });
}

TEST_F(ChannelSettings, LockedShowsEverythingDisabledAndWritesNothing) {
  lock();
  unit().set_param("LC1", "02");
  select(1);
  frm_chn w;
  run(w, [&] {
    for (QWidget* c : std::initializer_list<QWidget*>{w.txt_input[0], w.txt_input[3], w.txt_unit, w.ls_filter,
                                                      w.ls_display, w.rb_limit_data[0], w.cb_stuff[0], w.cb_stuff[7]})
      EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(w.cb_stuff[0]->isChecked());
    EXPECT_TRUE(w.btn_next->isEnabled());
    EXPECT_TRUE(w.btn_exit->isEnabled());
    w.btn_next->press();
  });
  // The load's filter write-back is a set command too: none while locked.
  EXPECT_EQ(sent(), (Lines{"TY1", "FS1", "HL1", "LL1", "HH1", "LH1", "UN1", "LC1", "CK1", "FL1"}));
  EXPECT_EQ(dialogs::next_channel_requested, 1);
}

TEST_F(ChannelSettings, ExitAndTheCloseBoxLeaveTheNextRequestAtZero) {
  // With false the script does nothing and the run helper presses Exit, so the loop covers both
  // ways out.
  for (bool close_box : {false, true}) {
    select(1);
    frm_chn w;
    run(w, [&] {
      if (close_box) w.close();
      EXPECT_EQ(w.is_loaded(), !close_box);
    });
    EXPECT_EQ(dialogs::next_channel_requested, 0);
  }
}

// One write that fails: a silent unit and an "!" reply reach the
// Abort/Retry/Ignore box (Ignore), then Retry/Cancel; a reply other than
// "OK" goes to Retry/Cancel alone. After Cancel the dialog goes on with the
// user's value.
TEST_F(ChannelSettings, AFailedWriteAsksAndTheDialogGoesOn) {
  struct Case {
    sim::FaultKind kind;
    const char* text;
    bool abort_retry_ignore;
    // How often the write goes out: three times when the unit is silent or replies "!E", once when
    // it replies "ERR".
    int lines;
  } cases[] = {{sim::FaultKind::silent, "", true, 3},
               {sim::FaultKind::error, "!E", true, 3},
               {sim::FaultKind::error, "ERR", false, 1}};
  for (const Case& c : cases) {
    select(1);
    frm_chn w;
    run(w, [&] {
      // Added after the load and keyed to the start of the new value, so the fault meets this
      // write and not the reads of HL1.
      line.add_fault(sim::Fault(c.kind).for_unit('A').for_key("HL112").with_text(c.text));
      ScriptedBoxes boxes;
      if (c.abort_retry_ignore) boxes.answer("", platform::kIgnore);
      // Ignore does not turn the failed write into an "OK", so this second box follows in the
      // first two cases as well. Cancel then ends the attempt.
      boxes.answer("Expected:\"OK\"", platform::kCancel);
      mark_sent();
      enter(w.txt_input[0], "12.50", w.txt_input[1]);
      EXPECT_EQ(sent_since(), Lines(static_cast<size_t>(c.lines), "HL112.5"));
      EXPECT_EQ(boxes.beeps(), c.abort_retry_ignore ? 4 : 0);
      if (c.abort_retry_ignore) {
        ASSERT_GE(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].style & 7, platform::kAbortRetryIgnore);
      }
      EXPECT_EQ(boxes.shown().back().style & 7, platform::kRetryCancel);
      line.clear_faults();
      EXPECT_EQ(w.txt_input[0]->text(), "12.50");
      EXPECT_TRUE(w.is_loaded());
      mark_sent();
      // A flag click sends LC1 and CK1, so two commands show that the dialog still writes after
      // the failure.
      w.cb_stuff[1]->click();
      EXPECT_EQ(sent_since().size(), 2u);
    });
  }
}

}  // namespace
}  // namespace dialogs
