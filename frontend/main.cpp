/*
 * Creates the Qt application, shows the main window and returns the event loop's exit code.
 */
#include <QApplication>

#include "frontend/frm_ostrel.h"
#include "library/form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  ostrel::frm_ostrel window;
  window.show_modeless();
  return QApplication::exec();
}
