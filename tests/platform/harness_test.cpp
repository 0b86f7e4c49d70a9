// The test harness itself: scripted boxes and the end_program replacement.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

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

}  // namespace
