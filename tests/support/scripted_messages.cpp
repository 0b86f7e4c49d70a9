/*
 * Answers the library's message boxes from a queue of expected prompts, each with a button index,
 * through one global responder. The guard, a scripted object and the real window take turns in
 * that responder, and the destructors put the guard back. A box out of turn is recorded, fails the
 * test and gets the guard's answer.
 */
#include "tests/support/scripted_messages.h"

#include <cstdlib>

#include "library/frm_gib.h"

namespace zelm_test {

namespace {
// A failing test that keeps meeting boxes (a question in a loop) is stopped outright.
constexpr int kMaxUnscripted = 200;
int unscripted_count = 0;

int unscripted(const library::MessageBoxRequest& r) {
  ADD_FAILURE() << "unscripted message box: title \"" << r.title << "\", buttons \"" << r.buttons << "\", prompt \""
                << r.prompt << "\"";
  // Counted over the whole test program, separately from the platform's boxes.
  if (++unscripted_count > kMaxUnscripted) std::abort();
  return safest_message_answer(r.buttons);
}

void install_guard() { library::set_message_box_responder(unscripted); }
}  // namespace

int safest_message_answer(const std::string& buttons) {
  library::ButtonList list = library::parse_button_list(buttons, [] { return 1.0; });
  // The outer loop ranks the captions, so "Cancel" wins wherever it stands: Yes, No, Cancel gives
  // 2, Yes, No gives 1, and a lone OK gives 0.
  for (const char* caption : {"Cancel", "No"})
    for (size_t i = 0; i < list.entries.size(); ++i)
      if (list.entries[i].caption == caption) return static_cast<int>(i);
  return 0;
}

ScriptedMessages::ScriptedMessages() {
  library::set_message_box_responder([this](const library::MessageBoxRequest& r) { return respond(r); });
}

ScriptedMessages::~ScriptedMessages() {
  install_guard();
  EXPECT_TRUE(script_.empty()) << script_.size() << " scripted message box(es) never shown, first: \""
                               << (script_.empty() ? "" : script_.front().contains) << "\"";
}

ScriptedMessages& ScriptedMessages::answer(const std::string& text, int index) {
  script_.push_back({text, index});
  return *this;
}

int ScriptedMessages::respond(const library::MessageBoxRequest& r) {
  shown_.push_back(r);
  // Only the front entry is compared; on a mismatch it stays there and still counts as pending.
  if (script_.empty() || r.prompt.find(script_.front().contains) == std::string::npos) return unscripted(r);
  int index = script_.front().index;
  script_.pop_front();
  return index;
}

RealMessageBoxes::RealMessageBoxes() { library::set_message_box_responder(nullptr); }

RealMessageBoxes::~RealMessageBoxes() {
  // The box is closed before the guard takes over again.
  library::close_message_box();
  install_guard();
}

void MessageBoxGuardEnvironment::SetUp() { install_guard(); }

}  // namespace zelm_test
