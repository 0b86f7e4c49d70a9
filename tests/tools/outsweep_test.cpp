// The analog-output stepping tool against the simulator: the set-up, the
// levels, the keypad, and the restore that must leave the instrument as it
// was and the saved file only when the restore failed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "link/frm_key.h"
#include "link/szelm.h"
#include "tests/support/comma_locale.h"
#include "tests/support/instrument_fixture.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"
#include "tools/outsweep/frm_outsweep.h"

namespace tools::outsweep {
namespace {

using zelm_test::ScriptedBoxes;
using zelm_test::ScriptedMessages;

TEST(OutputLevels, CaptionsAndCommands) {
  struct Case {
    int index;
    const char* caption;
    const char* command;
  } cases[] = {{0, "5.0 or 10.0 volts", "CC3A5"},      {1, "4.5 or 9.0 volts", "CC3A4.5"},
               {9, "0.5 or 1.0 volts", "CC3A0.5"},     {10, "0.0 volts", "CC3A0"},
               {11, "-0.5 or -1.0 volts", "CC3A-0.5"}, {20, "-5.0 or -10.0 volts", "CC3A-5"}};
  zelm_test::CommaLocale comma;
  for (const Case& c : cases) {
    EXPECT_EQ(level_caption(output_level(c.index)), c.caption) << c.index;
    EXPECT_EQ(level_command(output_level(c.index)), c.command) << c.index;
  }
}

class UniqueTempFile : public zelm_test::TempEnv {};

TEST_F(UniqueTempFile, TakesTheFirstFreeNumberAndReservesItForTheUser) {
  const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
  const std::string base = path("tmp") + "/outsweep-20260304050607-";
  zelm_test::write_file(base + "0.zelm", "taken");
  // A link planted under the next name is not followed either.
  ASSERT_EQ(::symlink(path("elsewhere").c_str(), (base + "1.zelm").c_str()), 0);
  EXPECT_EQ(unique_temp_file("outsweep", ".zelm", when), base + "2.zelm");
  struct stat st {};
  ASSERT_EQ(::stat((base + "2.zelm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere")));
  EXPECT_EQ(unique_temp_file("outsweep", ".zelm", when), base + "3.zelm");
}

// Runs the stepper's tick directly, with a script of user actions that are
// taken one at a time whenever the window waits for the user.
class Stepper : public zelm_test::InstrumentFixture {
 protected:
  void SetUp() override {
    InstrumentFixture::SetUp();
    line.unit('A').set_rs_delay_ms(20);
    line.unit('A').set_cal_delay_ms(20);
    line.unit('A').set_rsa_delay_ms(20);
  }
  void TearDown() override {
    window_.reset();
    InstrumentFixture::TearDown();
  }
  // The notes of a run that ends by a restore.
  void expect_notes(ScriptedMessages& notes, bool restore = true) {
    notes.answer("Configuring the Zelm...", 0).answer("Adjusting the analog outputs...", 0);
    if (restore) notes.answer("Restoring Zelm Configuration...", 0);
  }
  void then(std::function<void(frm_outsweep&)> action) { actions_.push_back(std::move(action)); }
  // Loads the window, then runs its tick with the actions; the exit status.
  int run() {
    window_ = std::make_unique<frm_outsweep>();
    window_->show_modeless();
    if (!window_->is_loaded()) return window_->exit_status();
    window_->Timer1->stop();
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [this] {
      if (actions_.empty() || !window_->btn_exit->isEnabled() || window_->stepper_state != kIdle) return;
      auto action = std::move(actions_.front());
      actions_.pop_front();
      action(*window_);
    });
    driver.start(5);
    window_->run_stepper();
    return window_->exit_status();
  }
  std::vector<std::string> sent_after(const std::string& first) {
    std::vector<std::string> r = received();
    auto at = std::find(r.begin(), r.end(), first);
    return at == r.end() ? std::vector<std::string>{} : std::vector<std::string>(at, r.end());
  }
  std::vector<std::string> temp_files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path("tmp"))) names.push_back(e.path().string());
    return names;
  }

  std::unique_ptr<frm_outsweep> window_;
  std::deque<std::function<void(frm_outsweep&)>> actions_;
  QTimer again_;
};

TEST_F(Stepper, SetsUpStepsTheLevelsAndRestoresEverything) {
  const auto before = line.unit('A').params();
  ScriptedMessages notes;
  expect_notes(notes);
  zelm_test::CommaLocale comma;
  for (int i : {0, 9, 10, 20}) then([i](frm_outsweep& w) { w.rb_val[static_cast<size_t>(i)]->click(); });
  then([](frm_outsweep& w) { w.btn_exit->click(); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(notes.pending(), 0u);
  const std::vector<std::string> setup = {"ACF31A000000", "A@B3410000000000000000000000",
                                          "AFS35",        "AA102",
                                          "AA202",        "ACL3A",
                                          "ARS",          "ACC3A5",
                                          "ACC3A0.5",     "ACC3A0",
                                          "ACC3A-5"};
  std::vector<std::string> sent = sent_after("ACF31A000000");
  ASSERT_GE(sent.size(), setup.size());
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + static_cast<long>(setup.size())), setup);
  EXPECT_EQ(sent.back(), "ARSA");
  EXPECT_EQ(line.unit('A').params(), before);
  EXPECT_TRUE(temp_files().empty());
  EXPECT_FALSE(zlink::is_connected());
}

TEST_F(Stepper, KeypadAndBack) {
  ScriptedMessages notes;
  expect_notes(notes);
  bool keypad_seen = false;
  then([&](frm_outsweep& w) {
    QTimer::singleShot(300, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* key = qobject_cast<zlink::frm_key*>(top); key && key->isVisible()) {
          keypad_seen = true;
          EXPECT_FALSE(window_->btn_exit->isEnabled());
          key->btn_exit->click();
        }
    });
    w.btn_key->click();
  });
  then([](frm_outsweep& w) { w.rb_val[0]->click(); });
  then([](frm_outsweep& w) { w.btn_exit->click(); });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(keypad_seen);
  std::vector<std::string> sent = sent_after("ARS");
  EXPECT_NE(std::find(sent.begin(), sent.end(), "AL1"), sent.end()) << "the keypad read the display";
  EXPECT_NE(std::find(sent.begin(), sent.end(), "ACC3A5"), sent.end()) << "levels work after the keypad";
}

// The close box while idle is Exit; pressed again during the restore, it
// does not start a second one.
TEST_F(Stepper, TheCloseBoxWhileIdleRestoresLikeExit) {
  ScriptedMessages notes;
  expect_notes(notes);
  then([this](frm_outsweep& w) {
    w.close();
    QObject::connect(&again_, &QTimer::timeout, &w, [&w] { w.close(); });
    again_.start(10);
  });
  EXPECT_EQ(run(), 0);
  again_.stop();
  EXPECT_EQ(received().back(), "ARSA");
  const std::vector<std::string> sent = received();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ARSA"), 1);
  EXPECT_TRUE(temp_files().empty());
}

// The restore refused (channel 3 now holds another module): the saved
// configuration stays in its file, and the user is told where.
TEST_F(Stepper, ARefusedRestoreKeepsAndNamesTheFile) {
  ScriptedMessages notes;
  expect_notes(notes);
  ScriptedBoxes boxes;
  boxes.answer("do not match the channels in the Model Zelm (RONK,WEPI,RONK)", platform::kOk)
      .answer("It is kept in \"", platform::kOk);
  then([this](frm_outsweep& w) {
    line.unit('A').set_module_type(3, "RONK");
    w.btn_exit->click();
  });
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(boxes.pending(), 0u);
  std::vector<std::string> files = temp_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(boxes.shown().back().text.find(files[0]), std::string::npos);
  EXPECT_NE(zelm_test::read_file(files[0]).find("######## Channel #3 Settings #######"), std::string::npos);
  const std::vector<std::string> sent = received();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ARSA"), 0);
}

// Abort in the link's box during the restore ends the program at once; the
// file that holds the user's only copy is named first, on standard error and
// in a box.
TEST_F(Stepper, AbortInAFailedRestoreNamesTheKeptFile) {
  ScriptedMessages notes;
  expect_notes(notes);
  zelm_test::EndProgramTrap trap;
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kAbort).answer("It is kept in \"", platform::kOk);
  then([this](frm_outsweep& w) {
    line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("FS1"));
    w.btn_exit->click();
  });
  testing::internal::CaptureStderr();
  std::optional<int> ended;
  try {
    run();
  } catch (const zelm_test::ProgramEnded& e) {
    ended = e.code;
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(boxes.pending(), 0u);
  std::vector<std::string> files = temp_files();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(errors.find("Model Zelm Error: Time-Out Error: Message: \"AFS1"), std::string::npos) << errors;
  EXPECT_NE(errors.find("It is kept in \"" + files[0] + "\"."), std::string::npos) << errors;
  EXPECT_NE(boxes.shown().back().text.find(files[0]), std::string::npos);
}

// Posts a click on the button to the event queue, as the window system
// queues a click the user makes while the program is busy.
void post_click(QWidget* button) {
  const QPointF at = QRectF(button->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    QCoreApplication::postEvent(button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                         Qt::NoModifier));
}

// The second half of a double click as the window system delivers it.
void second_press_of_double_click(QWidget* button) {
  const QPointF at = QRectF(button->rect()).center();
  QMouseEvent press(QEvent::MouseButtonDblClick, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at.toPoint());
}

// One gesture sends its level once: the second press of a double click is
// no click of its own, and a click made while a level is being sent is
// dropped, not taken once the window is enabled again.
TEST_F(Stepper, OneGestureSendsItsLevelOnce) {
  ScriptedMessages notes;
  expect_notes(notes);
  // A slow line, so that the reply held back three seconds is still awaited.
  ASSERT_TRUE(zlink::set_baud("1200"));
  line.add_fault(sim::Fault(sim::FaultKind::delay).for_unit('A').for_key("CC3A-5").with_ms(3000));
  auto count = [this](const std::string& command) {
    const std::vector<std::string> sent = received();
    return std::count(sent.begin(), sent.end(), command);
  };
  std::thread clicker;
  then([&](frm_outsweep& w) {
    QWidget* five = w.rb_val[0];
    clicker = std::thread([&count, five] {
      for (int i = 0; i < 10000 && count("ACC3A-5") == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      post_click(five);  // while "CC3A-5" waits for its reply
    });
    QTest::mouseClick(w.rb_val[20], Qt::LeftButton);
  });
  then([](frm_outsweep& w) { second_press_of_double_click(w.rb_val[20]); });
  then([](frm_outsweep& w) { w.btn_exit->click(); });
  EXPECT_EQ(run(), 0);
  clicker.join();
  EXPECT_EQ(count("ACC3A-5"), 1);
  EXPECT_EQ(count("ACC3A5"), 0);
}

TEST_F(Stepper, AFailedSaveSendsNoSetUpCommand) {
  ASSERT_TRUE(zlink::set_baud("115200"));  // shorter waits for the silent unit
  line.add_fault(sim::Fault(sim::FaultKind::silent).for_unit('A').for_key("FS1"));
  ScriptedMessages notes;
  notes.answer("Configuring the Zelm...", 0);
  ScriptedBoxes boxes;
  boxes.answer("Time-Out Error", platform::kIgnore).answer("could not be saved, so nothing was changed", platform::kOk);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(boxes.pending(), 0u);
  EXPECT_TRUE(sent_after("ACF31A000000").empty());
  EXPECT_TRUE(temp_files().empty());
  EXPECT_FALSE(zlink::is_connected());
}

}  // namespace
}  // namespace tools::outsweep
