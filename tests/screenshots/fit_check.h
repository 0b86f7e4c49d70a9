#pragma once
// Whether a window shows everything it holds, as its picture's text file
// reports it in one line:
//   fits: caption yes|no, texts yes|no, inside yes|no
// - caption: the window is at least as wide as its title needs
//   (`library::caption_width`: the title in a bold title font, its icon and
//   its frame buttons), where it has a title bar (a menu has none);
// - texts: no visible control's text is wider or taller than the room the
//   control's style leaves for it, and lists show whole rows;
// - inside: every visible control lies within the client area.
// A "no" names the controls (and the sizes) that fail it.

#include <string>
#include <vector>

class QWidget;

namespace zelm_shots {

struct Fit {
  std::vector<std::string> caption, texts, inside;  // what fails each check
  bool whole() const { return caption.empty() && texts.empty() && inside.empty(); }
};

// `name_of` names a control as the text file does.
Fit check_fit(const QWidget* window, std::string (*name_of)(const QWidget*));
std::string fit_line(const Fit& fit);

}  // namespace zelm_shots
