// The real platform message box (no responder installed).
#include "platform/boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "tests/support/scripted_boxes.h"

namespace {

TEST(PlatformMessageBox, ShowsItsTextAsPlainTextAndReturnsTheButtonPressed) {
  platform::set_box_responder(nullptr);
  const std::string text = "Sent \"AVR\", received \"<b>Z</b> & <i>\"";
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
  zelm_test::BoxGuardEnvironment().SetUp();  // back to failing unscripted boxes
  EXPECT_EQ(result, platform::kRetry);
  EXPECT_EQ(format, Qt::PlainText);
  EXPECT_EQ(shown.toStdString(), text);
}

}  // namespace
