// busdeck: the front end for several Model Zelm units on one RS-485 line.
#include <QApplication>

#include "busdeck/frm_485.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  busdeck::frm_485 window;
  window.show_modeless();
  return QApplication::exec();
}
