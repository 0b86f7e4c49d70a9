// The test harness itself: scripted boxes, the end_program replacement and
// the per-test time limit.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdlib>

#include "platform/boxes.h"
#include "platform/end_program.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_env.h"

namespace {

using zelm_test::ScriptedBoxes;

TEST(ScriptedBoxesTest, AnswersInOrderAndRecordsWhatWasShown) {
  ScriptedBoxes boxes;
  boxes.answer("Retry opening?", platform::kNo).type("Send", "AVR");
  EXPECT_EQ(platform::message_box("Retry opening? x.csv", platform::kYesNoCancel, "File"), platform::kNo);
  EXPECT_EQ(platform::input_box("Send Message", "Ostrel"), "AVR");
  platform::beep();
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].title, "File");
  EXPECT_EQ(boxes.beeps(), 1);
}

TEST(ScriptedBoxesTest, AnUnscriptedBoxFailsTheTestAndGetsTheSafestAnswer) {
  int result = 0;
  EXPECT_NONFATAL_FAILURE(
      { result = platform::message_box("Unexpected", platform::kAbortRetryIgnore, "Link"); }, "unscripted");
  EXPECT_EQ(result, platform::kIgnore);
}

TEST(EndProgramTest, TheReplacementLetsATestAssertThatAPathEnds) {
  zelm_test::EndProgramTrap trap;
  bool closed = false;
  int owner = 0;
  platform::register_closer(&owner, [&] { closed = true; });
  try {
    platform::end_program(3);
    FAIL() << "end_program returned";
  } catch (const zelm_test::ProgramEnded& e) {
    EXPECT_EQ(e.code, 3);
  }
  EXPECT_TRUE(closed);
}

// Run by the test below in a program of its own: a test that never ends,
// busy in its event loop as a hung window would be. Without the variable it
// ends at once.
TEST(TimeLimitTest, HangsWhenAsked) {
  if (!std::getenv("ZELM_HARNESS_HANG")) return;
  for (;;) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
}

TEST(TimeLimitTest, AHungTestFailsNamedWithinItsLimit) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ZELM_HARNESS_HANG", "1");
  env.insert("ZELM_TEST_LIMIT_SECONDS", "1");
  child.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TimeLimitTest.HangsWhenAsked"});
  ASSERT_TRUE(child.waitForFinished(30000)) << "the hung test was not ended";
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 1);
  const std::string err = child.readAllStandardError().toStdString();
  EXPECT_NE(err.find("[  FAILED  ] TimeLimitTest.HangsWhenAsked: still running after its limit of 1 s"),
            std::string::npos)
      << err;
}

}  // namespace
