#pragma once
// Scripted answers for the suite's own general message box (show_message_box),
// as ScriptedBoxes gives them for the platform's boxes. A test says which
// boxes it expects, in order, with the index of the button to choose; every
// box is recorded. A box that nobody scripted fails the test at once and is
// answered with its safest button ("Cancel", else "No", else the first), so
// a test never hangs. Tests that drive the box's window itself make a
// RealMessageBoxes for their duration.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "library/gib.h"

namespace zelm_test {

class ScriptedMessages {
 public:
  ScriptedMessages();
  ~ScriptedMessages();

  // Expect a box whose prompt contains `text`, answered with button `index`.
  ScriptedMessages& answer(const std::string& text, int index);

  const std::vector<library::MessageBoxRequest>& shown() const { return shown_; }
  size_t pending() const { return script_.size(); }

 private:
  struct Expected {
    std::string contains;
    int index;
  };
  int respond(const library::MessageBoxRequest& r);
  std::deque<Expected> script_;
  std::vector<library::MessageBoxRequest> shown_;
};

// While alive, show_message_box shows its real window.
class RealMessageBoxes {
 public:
  RealMessageBoxes();
  ~RealMessageBoxes();
};

// The safest button of a list: "Cancel", else "No", else the first.
int safest_message_answer(const std::string& buttons);

// Installed for every test program: general message boxes outside any
// ScriptedMessages or RealMessageBoxes fail.
class MessageBoxGuardEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
};

}  // namespace zelm_test
