/*
 * Replaces the platform's box and beep hooks so that no test waits for a user. Each box is checked
 * against the front of a queue of expected prompts; a match takes its answer from the queue, and
 * anything else goes to the guard, which fails the test. The guard is also what stays installed
 * between scripts.
 */
#include "tests/support/scripted_boxes.h"

#include <cstdlib>

namespace zelm_test {

namespace {
// A failing test that keeps meeting boxes (a retry loop) is stopped outright.
constexpr int kMaxUnscripted = 200;
int unscripted_count = 0;

platform::BoxAnswer unscripted(const platform::BoxRequest& r) {
  ADD_FAILURE() << "unscripted " << (r.kind == platform::BoxRequest::kInput ? "input" : "message")
                << " box: title \"" << r.title << "\", prompt \"" << r.text << "\"";
  // The count runs over the whole test program and is not reset between tests, so the 201st
  // unscripted box aborts it.
  if (++unscripted_count > kMaxUnscripted) std::abort();
  return {safest_result(r.style), {}};
}

void install_guard() {
  platform::set_box_responder(unscripted);
  platform::set_beep_hook([] {});
}
}  // namespace

int safest_result(int style) {
  switch (platform::box_buttons(style)) {
    case platform::kOkCancel:
    case platform::kYesNoCancel:
    case platform::kRetryCancel: return platform::kCancel;
    case platform::kAbortRetryIgnore: return platform::kIgnore;
    case platform::kYesNo: return platform::kNo;
    default: return platform::kOk;
  }
}

ScriptedBoxes::ScriptedBoxes() {
  platform::set_box_responder([this](const platform::BoxRequest& r) { return respond(r); });
  platform::set_beep_hook([this] { ++beeps_; });
}

ScriptedBoxes::~ScriptedBoxes() {
  // The hooks set by the constructor capture this object, so they must be replaced before it goes.
  install_guard();
  EXPECT_TRUE(script_.empty()) << script_.size() << " scripted box(es) never shown, first: \""
                               << (script_.empty() ? "" : script_.front().contains) << "\"";
}

RetryingLinkBoxes::RetryingLinkBoxes() {
  // guard_ is constructed before this body and has installed its own responder, which this one
  // replaces. Its beep hook stays, and its destructor restores the guard.
  platform::set_box_responder([this](const platform::BoxRequest& r) {
    EXPECT_EQ(r.title, "Model Zelm Error") << r.text;
    ++count_;
    return platform::BoxAnswer{platform::kRetry, ""};
  });
}

ScriptedBoxes& ScriptedBoxes::answer(const std::string& text, int result) {
  script_.push_back({text, {result, {}}});
  return *this;
}

ScriptedBoxes& ScriptedBoxes::type(const std::string& text, const std::string& typed) {
  script_.push_back({text, {platform::kOk, typed}});
  return *this;
}

platform::BoxAnswer ScriptedBoxes::respond(const platform::BoxRequest& r) {
  shown_.push_back(r);
  // A box that does not match leaves the script as it was. With "Save" expected, a box asking
  // "Delete?" fails the test, and "Save" is still next in turn.
  if (script_.empty() || r.text.find(script_.front().contains) == std::string::npos) return unscripted(r);
  platform::BoxAnswer a = script_.front().answer;
  script_.pop_front();
  return a;
}

void BoxGuardEnvironment::SetUp() { install_guard(); }

}  // namespace zelm_test
