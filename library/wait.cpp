/*
 * Hands a caption, prompt and command to a modal window through strings kept at file level, and
 * returns the reply that run_wait_command left beside them.
 */
#include "library/wait.h"

#include "library/frm_wait.h"

namespace library {

namespace {
std::string caption_text, prompt_text, command_text, reply_text;
// Built on first use, so a link can register even while other globals are still being initialized.
WaitBoxExchange& exchange() {
  static WaitBoxExchange e;
  return e;
}
frm_wait* shown = nullptr;
}  // namespace

void set_wait_box_exchange(WaitBoxExchange e) { exchange() = std::move(e); }

const std::string& wait_caption() { return caption_text; }
const std::string& wait_prompt() { return prompt_text; }
const std::string& wait_command() { return command_text; }

void run_wait_command() {
  // Without a registered link there is nobody to send to: the reply is empty.
  reply_text = exchange() ? exchange()(command_text, 60) : std::string();
}

std::string show_wait_box(const std::string& caption, const std::string& prompt, const std::string& command) {
  caption_text = caption;
  prompt_text = prompt;
  command_text = command;
  frm_wait box;
  // A box opened while another is shown takes its place only until it closes.
  frm_wait* outer = shown;
  shown = &box;
  box.show_modal();
  shown = outer;
  return reply_text;
}

frm_wait* wait_box_window() { return shown; }

}  // namespace library
