/*
 * Runs the modal password window and exchanges data with it through one shared state object. Mode
 * and caption must be stored before the window opens, and its result is read after it has closed;
 * since there is one state, two dialogs cannot overlap.
 */
#include "link/password.h"

#include "link/frm_password.h"

namespace zlink {

namespace {

struct dialog_state {
  bool change_mode = false;
  std::string caption;
  bool ok = false;
  std::string first;
  std::string second;
};
dialog_state state;

}  // namespace

bool run_password_dialog(bool change_mode, std::string& first, std::string& second, const std::string& caption) {
  state.change_mode = change_mode;
  state.caption = caption;
  {
    frm_password window;
    window.show_modal();
  }
  bool ok = state.ok;
  // Without OK the caller's strings keep what they held.
  if (ok) {
    first = state.first;
    second = state.second;
  }
  // Clears the entries on both outcomes; a leftover ok would make the next cancelled dialog look
  // confirmed.
  reset_password_dialog_result();
  return ok;
}

bool ask_password(std::string& text, const std::string& caption) {
  std::string unused;
  return run_password_dialog(false, text, unused, caption);
}

bool ask_password_change(std::string& current, std::string& fresh, const std::string& caption) {
  return run_password_dialog(true, current, fresh, caption);
}

bool password_dialog_mode() { return state.change_mode; }
std::string password_dialog_caption() { return state.caption; }

void set_password_dialog_result(bool ok, const std::string& first, const std::string& second) {
  state.ok = ok;
  state.first = first;
  state.second = second;
}

void reset_password_dialog_result() { set_password_dialog_result(false, "", ""); }

}  // namespace zlink
