#pragma once
// Scripted answers for the platform's boxes. A test says which boxes it
// expects, in order, with the answer for each; every box shown is recorded.
// A box that nobody scripted is a test failure at once and is answered with
// its safest button (Cancel, Ignore, No or OK), so a test never hangs.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/boxes.h"

namespace zelm_test {

struct ScriptedAnswer {
  std::string contains;  // the prompt must contain this text ("" = any)
  platform::BoxAnswer answer;
};

class ScriptedBoxes {
 public:
  ScriptedBoxes();
  ~ScriptedBoxes();

  // Expect a message box whose prompt contains `text`, answered with `result`.
  ScriptedBoxes& answer(const std::string& text, int result);
  // Expect an input box whose prompt contains `text`, answered with `typed`.
  ScriptedBoxes& type(const std::string& text, const std::string& typed);

  const std::vector<platform::BoxRequest>& shown() const { return shown_; }
  int beeps() const { return beeps_; }
  size_t pending() const { return script_.size(); }

 private:
  platform::BoxAnswer respond(const platform::BoxRequest& r);
  std::deque<ScriptedAnswer> script_;
  std::vector<platform::BoxRequest> shown_;
  int beeps_ = 0;
};

// For a long run on a faulty line: every box shown while it lives must be
// the link's failure box, and is answered Retry; they are counted.
class RetryingLinkBoxes {
 public:
  RetryingLinkBoxes();
  int count() const { return count_; }

 private:
  ScriptedBoxes guard_;  // puts the guard back at the end
  int count_ = 0;
};

// The safest answer of a message box style (Cancel, then Ignore, No, OK).
int safest_result(int style);

// Installed for every test program: boxes outside any ScriptedBoxes fail.
class BoxGuardEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
};

}  // namespace zelm_test
