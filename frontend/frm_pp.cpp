/*
 * Shows one data file as plain text in a resizable window. Loading sizes the window and starts a
 * short single-shot timer; its tick asks for the file and fills the box, so the dialog opens only
 * after loading has returned. Each resize runs the layout again.
 */
#include "frontend/frm_pp.h"

#include <QApplication>

#include "library/files.h"
#include "library/layout_kit.h"
#include "library/settings.h"

namespace ostrel {

// Line ends are rebuilt as CR LF whatever the reader stripped, so the last line gets one too. File
// number 0 means the open failed.
std::string data_file_text(const std::string& path) {
  const int file = library::open_file(path, library::file_mode_input);
  if (file == 0) return "";
  std::string text;
  while (!library::end_of_file(file)) text += library::read_line(file) + "\r\n";
  library::close_file(file);
  return text;
}

frm_pp::frm_pp(QWidget* owner) : library::Form(owner) {
  setWindowTitle("Display Data");
  set_control_box(true);
  set_fixed_border(false);
  rt_out = new QPlainTextEdit(this);
  rt_out->setReadOnly(true);
  rt_out->setLineWrapMode(QPlainTextEdit::NoWrap);
  btn_exit = new library::CommandButton(this);
  btn_exit->setText("E&xit");
  tmr_exit = new QTimer(this);
  tmr_exit->setInterval(50);
  tmr_exit->setSingleShot(true);
  connect(tmr_exit, &QTimer::timeout, this, &frm_pp::timer_tick);
  connect(btn_exit, &QPushButton::clicked, this, &frm_pp::unload);
}

void frm_pp::form_load() {
  library::set_width(this, 4605);
  library::set_height(this, 3930);
  library::set_bounds(btn_exit, 0, 0, 375, 1095);
  lay_out();
  library::centre_on_screen(this);
  tmr_exit->start();
}

void frm_pp::timer_tick() {
  tmr_exit->stop();
  std::string error;
  // The NUL divides the filter's name from its pattern. It is appended as a character because
  // inside a literal it would end the string.
  const std::string filters = std::string("Data Files") + '\0' + "Ostrel.*.csv";
  const std::string path =
      library::choose_file(library::file_mode_input, filters,
                           library::get_setting("Ostrel", "Directories", "Data Directory", ""), "", error, "");
  if (path.empty()) {
    unload();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  rt_out->setPlainText(QString::fromLatin1(data_file_text(path)));
  QApplication::restoreOverrideCursor();
}

void frm_pp::resizeEvent(QResizeEvent* event) {
  library::Form::resizeEvent(event);
  lay_out();
}

// Only in the normal state: a maximised or minimised viewer keeps its controls.
void frm_pp::lay_out() {
  if (isMaximized() || isMinimized()) return;
  const double m = library::layout_margin();
  const double inner_width = library::scale_width(this), inner_height = library::scale_height(this);
  library::set_left(rt_out, m);
  library::set_top(rt_out, m);
  library::set_width(rt_out, std::max(0.0, inner_width - 2 * m));
  // The button is placed before the box gets its height, which is measured from the button's top.
  // The lower bound of 0 covers windows too small for both.
  library::set_top(btn_exit, inner_height - library::height(btn_exit) - m);
  library::set_left(btn_exit, inner_width - library::width(btn_exit) - m);
  library::set_height(rt_out, std::max(0.0, library::top(btn_exit) - m - library::top(rt_out)));
}

}  // namespace ostrel
