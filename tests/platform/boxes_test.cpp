// The real platform message box (no responder installed).
#include "platform/boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <iterator>

#include "tests/support/scripted_boxes.h"

namespace {

// The box blocks its caller, so the press comes from a timer that fires inside the box's own event
// loop. It has to be started before message_box is called.
TEST(PlatformMessageBox, ShowsItsTextAsPlainTextAndReturnsTheButtonPressed) {
  platform::set_box_responder(nullptr);
  platform::set_attendance(platform::Attendance::attended);  // offscreen, yet answered below
  // The tags would be rendered, and so vanish from the screen, if the box took its text as rich
  // text.
  const std::string text = "Sent \"AVR\", received \"<b>Z</b> & <i>\"";
  // Starts at a value other than the expected one, so the test also fails when the timer's
  // function never reaches the box.
  Qt::TextFormat format = Qt::AutoText;
  QString shown;
  QTimer::singleShot(50, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    format = box->textFormat();
    shown = box->text();
    box->button(QMessageBox::Retry)->click();
  });
  QTimer guard;  // a box left up fails the test instead of hanging it
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  guard.start(10000);
  int result = platform::message_box(text, platform::kRetryCancel | platform::kIconExclamation, "Model Zelm Error");
  platform::set_attendance(platform::Attendance::by_platform);
  // The settings changed above outlive this test, so they are put back before the checks.
  zelm_test::BoxGuardEnvironment().SetUp();  // back to failing unscripted boxes
  EXPECT_EQ(result, platform::kRetry);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown.toStdString(), text);
}

// With nobody at the screen every box gives up at once and its text goes to
// standard error, one line end a line.
TEST(PlatformMessageBox, UnattendedBoxesWriteTheirTextAndGiveUp) {
  platform::set_box_responder(nullptr);
  platform::set_attendance(platform::Attendance::unattended);
  // Cancel is the result where the box has that button, otherwise No or Abort. The default button
  // does not count: the third row names the second button and still gets Abort.
  struct Case {
    int style;
    int result;
  } cases[] = {{platform::kOkOnly, platform::kOk},
               {platform::kOkCancel, platform::kCancel},
               {platform::kAbortRetryIgnore | platform::kDefaultButton2, platform::kAbort},
               {platform::kYesNoCancel, platform::kCancel},
               {platform::kYesNo | platform::kIconQuestion, platform::kNo},
               {platform::kRetryCancel, platform::kCancel}};
  // The capture has to start before the first box, as the texts are written during the calls.
  testing::internal::CaptureStderr();
  for (const Case& c : cases) EXPECT_EQ(platform::message_box("text", c.style, ""), c.result) << c.style;
  // Mixes "\r\n" with a lone "\r": each becomes a single "\n" in the output, and the title goes in
  // front with a colon.
  platform::message_box("Time-Out Error\r\nReceived: \"\":\rConfiguration file:x", platform::kOkOnly, "Model Zelm Error");
  // The offered text "B" is not taken as an answer: the result is empty, and nothing of this box
  // appears in the expected output.
  const std::string typed = platform::input_box("Add Zelm Id", "", "B");
  const std::string errors = testing::internal::GetCapturedStderr();
  platform::set_attendance(platform::Attendance::by_platform);
  zelm_test::BoxGuardEnvironment().SetUp();
  EXPECT_EQ(typed, "");
  std::string expected;
  for (size_t i = 0; i < std::size(cases); ++i) expected += "text\n";
  EXPECT_EQ(errors, expected + "Model Zelm Error: Time-Out Error\nReceived: \"\":\nConfiguration file:x\n");
}

}  // namespace
