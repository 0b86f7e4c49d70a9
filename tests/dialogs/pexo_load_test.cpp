// The amplifier calibration dialog against the simulator: what it reads and
// writes when it opens, and what it shows by module and calibration type.
#include <gtest/gtest.h>

#include "dialogs/frm_pexo.h"
#include "library/layout_kit.h"
#include "tests/dialogs/pexo_fixture.h"
#include "tests/support/scripted_messages.h"

namespace dialogs {
namespace {

using zelm_test::Lines;
using zelm_test::ScriptedMessages;

// The queries of an opening of channel 1 with three constants, around the
// calibration-flag writes of the two list selections.
Lines load_transcript(const Lines& writes) {
  Lines lines = {"@A1", "@B1", "CF1", "FS1", "CC1A", "CC1B", "CC1C"};
  lines.insert(lines.end(), writes.begin(), writes.end());
  lines.insert(lines.end(), {"UN1", "UN1", "UN1", "UN1"});
  return lines;
}

QStringList entries(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

class PexoLoad : public zelm_test::CalibrationFixture {};

// The newer layout (above 5.9) reads mV/V, load and positive-only bits; the
// older one only load (0x01000000) and positive-only (0x02000000).
TEST_F(PexoLoad, RontSelectsItsTypeByTheFirmwaresLayout) {
  struct Case {
    const char* identity;
    int type;
    const char* written;
    const char* zero_caption;
    bool plus_button;
    int types;  // the older layout has no mV/V bit: no mV/V types
  } cases[] = {
      {"Model Z32A v6.2", 5, "CF105050000", "Calibration", false, 6},
      {"Model Z32A v5.9", 2, "CF101050000", "Zero Calibration", true, 4},
      {"Model Z32A v5.4", 2, "CF101050000", "Zero Calibration", true, 4},
  };
  for (const auto& c : cases) {
    channel_1("RONT", "05050000", c.identity);
    frm_pexo w;
    run(w, [&] {
      EXPECT_EQ(w.ls_list[0]->currentRow(), c.type) << c.identity;
      EXPECT_EQ(w.ls_list[0]->count(), c.types);
      EXPECT_EQ(w.btn_pexo_cal[0]->text(), c.zero_caption);
      EXPECT_TRUE(w.btn_pexo_cal[0]->isVisible());
      EXPECT_EQ(w.btn_pexo_cal[1]->isVisible(), c.plus_button);
      EXPECT_FALSE(w.ls_list[1]->isVisible());
      EXPECT_EQ(w.windowTitle(), "Calibrate CH1: DC Strain Gage Amplifier (Model RONT)");
    });
    EXPECT_EQ(sent(), load_transcript({c.written, c.written})) << c.identity;
  }
}

// Both load writes carry the word read: the type's write comes before the
// excitation list has a selection, and takes the excitation read at load.
TEST_F(PexoLoad, LvdtListsTwoTypesAndShowsItsExcitation) {
  channel_1("SOPT", "13050000");  // positive only, load, 5 kHz
  frm_pexo w;
  run(w, [&] {
    EXPECT_EQ(entries(w.ls_list[0]), (QStringList{"Load-Pos/Neg Calibration", "Load-Positive Calibration"}));
    EXPECT_EQ(w.ls_list[0]->currentRow(), 1);
    EXPECT_EQ(entries(w.ls_list[1]), (QStringList{"2.5kHz", "3kHz", "5kHz", "10kHz"}));
    EXPECT_EQ(w.ls_list[1]->currentRow(), 2);
    EXPECT_TRUE(w.ls_list[1]->isVisible());
    EXPECT_EQ(w.lb_title[1]->text(), "Excitation Frequency");
    EXPECT_EQ(w.lb_value[1]->text(), "Plus CAL Point");
    EXPECT_FALSE(w.txt_value[3]->isVisible());
    mark_sent();
    w.ls_list[1]->setCurrentRow(3);
    w.ls_list[0]->setCurrentRow(0);
    EXPECT_EQ(sent_since(), (Lines{"CF11B050000", "CF11A050000"}));
    dialogs::skip_restore_prompt = true;
  });
  const Lines all = sent();
  const Lines load(all.begin(), all.end() - 2);
  EXPECT_EQ(load, (load_transcript({"CF113050000", "CF113050000"})));
  EXPECT_EQ(unit().param("CF1"), "1A050000");
}

// A "+" unit at 10.05 is above 5.9 as a number (not as a text): the newer
// layout; six constants kept, rows showing CC A, C and E.
class PlusPexoLoad : public zelm_test::CalibrationFixture {
 protected:
  void SetUp() override {
    zelm_test::TempEnv::SetUp();
    line.add_unit('A', sim::Edition::plus, {"RONK", "WEPI", "CALC"});
    ::setenv("ZELM_COM1", line.start().c_str(), 1);
    zlink::set_link_error("");
    connect();
    reset_shared();
    dialogs::skip_restore_prompt = false;
  }
};

TEST_F(PlusPexoLoad, SixConstantsTheNewerLayoutAndTenRestores) {
  unit().set_identity("Model Z32+ v3.05");
  reidentify();
  ASSERT_EQ(zlink::instrument_version(), "10.05");
  const Lines constants = {"2", "3", "4", "5", "-6", "7"};
  for (size_t i = 0; i < constants.size(); ++i)
    unit().set_param(std::string("CC1") + static_cast<char>('A' + i), constants[i]);
  unit().set_param("CF1", "01050000");  // positive only in the newer layout, load in the older
  const std::string scaling = unit().param("@A1"), record = unit().param("@B1");
  select(1);
  frm_pexo w;
  ScriptedMessages messages;
  messages.answer("Channel not calibrated.", 0);
  run(w, [&] {
    EXPECT_EQ(w.ls_list[0]->currentRow(), 1);
    EXPECT_EQ(w.txt_value[1]->text(), "2");
    EXPECT_EQ(w.txt_value[2]->text(), "4");
    EXPECT_EQ(w.txt_value[3]->text(), "-6");
    mark_sent();
    enter(w.txt_value[2], "1.25", w.txt_value[1]);
    EXPECT_EQ(sent_since(), Lines{"CC1C1.25"});
    mark_sent();
    w.btn_exit->press();
  });
  EXPECT_EQ(sent_since(), (Lines{"@A1" + scaling, "@B1" + record, "CF101050000", "FS110000", "CC1A2", "CC1B3", "CC1C4",
                                 "CC1D5", "CC1E-6", "CC1F7"}));
  const Lines all = sent();
  const Lines reads(all.begin(), all.begin() + 10);
  EXPECT_EQ(reads, (Lines{"@A1", "@B1", "CF1", "FS1", "CC1A", "CC1B", "CC1C", "CC1D", "CC1E", "CC1F"}));
  EXPECT_EQ(unit().param("CC1C"), "4");
}

// The mV/V bit on a PEXO names a type its list does not hold: no entry is
// selected and the type bits go back as read.
TEST_F(PexoLoad, TypeWithoutAnEntryShowsNoSelectionAndKeepsItsBits) {
  channel_1("PEXO", "04050000");
  frm_pexo w;
  run(w, [&] {
    EXPECT_EQ(w.ls_list[0]->count(), 4);
    EXPECT_TRUE(w.ls_list[0]->selectedItems().isEmpty());
    mark_sent();
    w.ls_list[1]->setCurrentRow(1);  // the hidden excitation list writes the same word
    EXPECT_EQ(sent_since(), Lines{"CF104050000"});
    dialogs::skip_restore_prompt = true;
  });
  const Lines all = sent();
  const Lines load(all.begin(), all.end() - 1);
  EXPECT_EQ(load, load_transcript({"CF104050000"}));
}

// Locked: every value shown, nothing editable, no write, no step.
TEST_F(PexoLoad, LockedShowsEverythingAndWritesNothing) {
  channel_1("RONK", "02050000");
  lock();
  frm_pexo w;
  run(w, [&] {
    EXPECT_EQ(w.ls_list[0]->currentRow(), 2);
    EXPECT_EQ(w.txt_value[0]->text(), "10000");
    for (QWidget* c : std::vector<QWidget*>{w.ls_list[0], w.txt_value[0], w.txt_value[3], w.btn_pexo_cal[0]})
      EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(w.btn_exit->isEnabled());
    EXPECT_TRUE(w.btn_next->isEnabled());
  });
  EXPECT_EQ(sent(), load_transcript({}));
  EXPECT_FALSE(dialogs::analog_adjust_pending);
}

// F12 from any control; no close box.
TEST_F(PexoLoad, HasTheTechnicalInformationKeyAndNoCloseBox) {
  channel_1("RONK", "02050000");
  frm_pexo w;
  run(w, [&] {
    ScriptedMessages messages;
    messages.answer("", 0);
    w.txt_value[1]->setFocus();
    QTest::keyClick(w.txt_value[1], Qt::Key_F12);
    EXPECT_EQ(messages.shown().size(), 1u);
    w.close();
    EXPECT_TRUE(w.is_loaded());
  });
}

// What each module shows for each type: rows 1 to 3 (label, box, unit as
// "1"/"0"), their captions, the buttons (zero, plus, minus) and where the
// zero button stands.
TEST_F(PexoLoad, FieldsCaptionsAndButtonsByModuleAndType) {
  struct Case {
    int type;
    const char* rows;  // row 1 LBU, row 2 LBU, row 3 LBU
    const char* captions[3];
    const char* buttons;
    const char* zero_caption;
    double zero_top;
  };
  struct Module {
    const char* module;
    std::vector<Case> cases;
  };
  const Case shunt[] = {
      {0, "111111111", {"Plus CAL Value", "Zero CAL Value", "Minus CAL Value"}, "100", "Shunt Calibration", 540},
      {1, "111111000", {"Plus CAL Value", "Zero CAL Value", "Minus CAL Value"}, "100", "Shunt Calibration", 540},
  };
  const Case load[] = {
      {2, "111111111", {"Plus Load Value", "Zero Load Value", "Minus Load Value"}, "111", "Zero Calibration", 120},
      {3, "111111000", {"Plus Load Value", "Zero Load Value", "Minus Load Value"}, "110", "Zero Calibration", 120},
  };
  const Module modules[] = {
      {"PEXO", {shunt[0], shunt[1], load[0], load[1]}},
      {"ROMB",
       {{0, "111111111", {"Plus CAL Value", "Zero CAL Value", "Minus CAL Value"}, "100", "Remote Calibration", 540},
        {1, "111111000", {"Plus CAL Value", "Zero CAL Value", "Minus CAL Value"}, "100", "Remote Calibration", 540},
        load[0],
        load[1]}},
      {"RONT",
       {shunt[0],
        shunt[1],
        load[0],
        load[1],
        {4, "110000110", {"mV/V at Plus FS", "", "mV/V at Minus FS"}, "100", "Calibration", 540},
        {5, "110000000", {"mV/V at Plus FS", "", ""}, "100", "Calibration", 540}}},
      {"SOPT",
       {{0, "111111111", {"Plus CAL Point", "Zero Point", "Minus CAL Point"}, "111", "Zero Calibration", 120},
        {1, "111111000", {"Plus CAL Point", "Zero Point", "Minus CAL Point"}, "110", "Zero Calibration", 120}}},
  };
  for (const Module& m : modules) {
    channel_1(m.module, "00050000");
    frm_pexo w;
    run(w, [&] {
      EXPECT_EQ(w.lb_value[0]->text(), "Full Scale");
      dialogs::skip_restore_prompt = true;  // leave without the question
      for (const Case& c : m.cases) {
        SCOPED_TRACE(std::string(m.module) + " type " + std::to_string(c.type));
        w.ls_list[0]->setCurrentRow(c.type);
        std::string rows;
        for (size_t r = 1; r <= 3; ++r)
          for (QWidget* control : std::vector<QWidget*>{w.lb_value[r], w.txt_value[r], w.lb_unit[r]})
            rows += control->isVisible() ? '1' : '0';
        EXPECT_EQ(rows, c.rows);
        for (size_t r = 0; r < 3; ++r)
          if (*c.captions[r]) {
            EXPECT_EQ(w.lb_value[r + 1]->text().toStdString(), c.captions[r]);
          }
        std::string buttons;
        for (auto* b : w.btn_pexo_cal) buttons += b->isVisible() ? '1' : '0';
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(w.btn_pexo_cal[0]->text().toStdString(), c.zero_caption);
        EXPECT_NEAR(library::top(w.btn_pexo_cal[0]), c.zero_top, library::twips_per_pixel());
      }
    });
  }
}

// One margin above the lists' title, lists sized by their entries, rows
// below them one label height apart with each label centred on its box, the
// buttons one margin below the last row and one margin from the right edge,
// the window round them; the tab order.
TEST_F(PexoLoad, LayoutFollowsTheModule) {
  struct Case {
    const char* module;
    double list_height;
    double first_row;
  } cases[] = {
      {"RONK", 6 * 270, 60 + 255 + 6 * 270 + 60},
      {"PEXO", 4 * 270, 60 + 255 + 4 * 270 + 60},
      {"SOPT", 2 * 270, 60 + 255 + 2 * 270 + 60 + 255 + 4 * 270 + 60},
  };
  const double pixel = library::twips_per_pixel();
  for (const Case& c : cases) {
    channel_1(c.module, "00050000");
    unit().set_param("CC1C", "-1");  // passes when the tabbing leaves it
    frm_pexo w;
    run(w, [&] {
      SCOPED_TRACE(c.module);
      EXPECT_NEAR(library::top(w.lb_title[0]), 60, pixel);
      EXPECT_NEAR(library::top(w.ls_list[0]), 60 + 255, pixel);
      EXPECT_NEAR(library::height(w.ls_list[0]), c.list_height, pixel);
      for (size_t r = 0; r < 4; ++r) {
        EXPECT_NEAR(library::top(w.lb_value[r]), c.first_row + 375 * static_cast<double>(r), 2 * pixel);
        for (const QLabel* label : {w.lb_value[r], w.lb_unit[r]}) {
          EXPECT_EQ(label->geometry().center().y(), w.txt_value[r]->geometry().center().y()) << r;
          EXPECT_TRUE(label->alignment() & Qt::AlignVCenter);
        }
      }
      for (const QWidget* b : {static_cast<QWidget*>(w.btn_exit), static_cast<QWidget*>(w.btn_pexo_cal[0])})
        EXPECT_NEAR(library::left(b) + library::width(b), library::scale_width(&w) - 60, pixel);
      const double buttons = c.first_row + 4 * 375 + 60;
      EXPECT_NEAR(library::top(w.btn_exit), buttons, 2 * pixel);
      EXPECT_NEAR(library::top(w.btn_next), buttons, 2 * pixel);
      EXPECT_NEAR(library::scale_height(&w), buttons + 435 + 60, 3 * pixel);
      // Tab order: "E&xit", the lists, "&Next Channel", the rows, the steps.
      std::vector<QWidget*> order = {w.btn_exit, w.ls_list[0], w.ls_list[1], w.btn_next};
      order.insert(order.end(), w.txt_value.begin(), w.txt_value.end());
      order.insert(order.end(), w.btn_pexo_cal.begin(), w.btn_pexo_cal.end());
      std::vector<QWidget*> shown;
      for (QWidget* control : order)
        if (control->isVisible()) shown.push_back(control);
      w.btn_exit->setFocus(Qt::TabFocusReason);
      for (size_t i = 1; i < shown.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), shown[i]) << i;
      }
    });
  }
}

// A type without some rows stacks the rows it shows: the buttons one
// margin below the last of them, with no empty band; changing the type
// stacks them again.
TEST_F(PexoLoad, RowsShownStackWithoutGaps) {
  channel_1("RONT", "05050000");  // mV/V, positive only: full scale and plus only
  ScriptedMessages messages;
  messages.answer("Channel not calibrated.", 0);  // leaving after the type change: restore
  frm_pexo w;
  run(w, [&] {
    ASSERT_FALSE(w.txt_value[2]->isVisible());
    ASSERT_FALSE(w.txt_value[3]->isVisible());
    const double pitch = library::top(w.txt_value[1]) - library::top(w.txt_value[0]);
    EXPECT_NEAR(pitch, 375, library::twips_per_pixel());
    const double last_bottom = library::top(w.txt_value[1]) + library::height(w.txt_value[1]);
    EXPECT_NEAR(library::top(w.btn_exit), last_bottom + 60, library::twips_per_pixel());
    EXPECT_NEAR(library::scale_height(&w), library::top(w.btn_exit) + library::height(w.btn_exit) + 60,
                2 * library::twips_per_pixel());
    // Shunt, positive and negative: all four rows, the buttons below the fourth.
    select_entry(w.ls_list[0], 0);
    ASSERT_TRUE(w.txt_value[3]->isVisible());
    const double fourth_bottom = library::top(w.txt_value[3]) + library::height(w.txt_value[3]);
    EXPECT_NEAR(library::top(w.txt_value[3]) - library::top(w.txt_value[0]), 3 * 375, 2 * library::twips_per_pixel());
    EXPECT_NEAR(library::top(w.btn_exit), fourth_bottom + 60, library::twips_per_pixel());
  });
}

}  // namespace
}  // namespace dialogs
