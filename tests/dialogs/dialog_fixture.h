#pragma once
// The dialogs' tests: the simulator on COM1 (unit "A": RONK, WEPI, CALC),
// the link connected, the main window's shared variables reset, and a
// dialog opened as the main window opens it: shown modally, with a script
// run from a timer once it is up, and left by "E&xit" when the script did
// not close it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_frame.h"
#include "dialogs/shared_state.h"
#include "link/passwordzelm.h"
#include "link/technician.h"
#include "tests/support/instrument_fixture.h"

namespace zelm_test {

class DialogFixture : public InstrumentFixture {
 protected:
  void SetUp() override {
    InstrumentFixture::SetUp();
    // A slow answer on a loaded machine is an answer: the failing writes
    // here come from faults that never answer.
    zlink::set_least_reply_wait(kGenerousReplyWait);
    connect();
    reset_shared();
  }
  void TearDown() override {
    zlink::set_tech_mode("", false);
    InstrumentFixture::TearDown();
  }
  static void reset_shared() {
    dialogs::next_channel_requested = 0;
    dialogs::analog_adjust_pending = false;
    dialogs::config_modified = false;
  }

  // What the main window does before a channel dialog.
  void select(int n) {
    zlink::select_channel(static_cast<int16_t>(n));
    dialogs::next_channel_requested = 0;
    line.clear_trace();
    seen_ = 0;
  }
  static void lock() { zlink::save_lock_state(false, zlink::stored_password_fingerprint()); }

  sim::Unit& unit() { return line.unit('A'); }
  // The unit's firmware changes and the link identifies it again.
  void firmware(const std::string& identity) {
    unit().set_identity(identity);
    reidentify();
    line.clear_trace();
  }

  // Shows `dialog` modally and runs `script` inside its modal loop, with the
  // window active; then "E&xit" unless the script closed the dialog.
  void run(dialogs::DialogFrame& dialog, const std::function<void()>& script = nullptr) {
    QTimer::singleShot(0, [&] {
      QApplication::setActiveWindow(&dialog);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
      if (script) script();
      if (dialog.is_loaded()) dialog.btn_exit->press();
    });
    // A dialog that would not close ends the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      ADD_FAILURE() << "the dialog did not close";
      dialog.unload();
    });
    guard.start(15000);
    dialog.show_modal();
    for (const std::string& s : sent()) {
      EXPECT_NE(s.rfind("T0", 0), 0u) << "a dialog sent " << s;
      EXPECT_NE(s.rfind("RS", 0), 0u) << "a dialog sent " << s;
    }
  }

  // The commands the host sent, without the unit ID.
  std::vector<std::string> sent() const {
    std::vector<std::string> lines;
    for (const std::string& l : received()) lines.push_back(l.substr(1));
    return lines;
  }
  // Sent since the last call (or the last clear of the trace).
  std::vector<std::string> sent_since() {
    std::vector<std::string> all = sent();
    std::vector<std::string> fresh(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
    seen_ = all.size();
    return fresh;
  }
  void mark_sent() { seen_ = sent().size(); }

  // The user types `text` over the box's text and leaves it for `next`.
  static void enter(library::TextBox* box, const QString& text, QWidget* next) {
    box->setFocus(Qt::TabFocusReason);
    box->setText(text);
    next->setFocus(Qt::TabFocusReason);
  }

 private:
  size_t seen_ = 0;
};

}  // namespace zelm_test
