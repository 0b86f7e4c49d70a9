#include <QApplication>

#include "frontend/frm_ostrel.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setQuitOnLastWindowClosed(false);
  ostrel::frm_ostrel window;
  window.show_modeless();
  return QApplication::exec();
}
