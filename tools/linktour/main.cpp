// linktour: the serial protocol in its simplest form.
#include <QApplication>

#include "tools/linktour/frm_linktour.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::linktour::run();
}
