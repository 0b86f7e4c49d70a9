// Test main: an offscreen QApplication for every test program, and the
// platform boxes answered by the scripted responder (an unscripted box fails
// the test instead of waiting for a person), and so is the suite's own
// general message box. A test that runs past its time limit fails and ends
// the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "library/form.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/time_limit.h"

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new zelm_test::BoxGuardEnvironment);
  ::testing::AddGlobalTestEnvironment(new zelm_test::MessageBoxGuardEnvironment);
  zelm_test::install_time_limit(zelm_test::test_time_limit_seconds(std::getenv("ZELM_TEST_LIMIT_SECONDS")));
  return RUN_ALL_TESTS();
}
