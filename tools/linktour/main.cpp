// linktour: the serial protocol in its simplest form.
#include <QApplication>
#include <QStyle>

#include "tools/linktour/frm_linktour.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The suite's look without its library: Fusion with its own palette.
  if (QStyle* fusion = QApplication::setStyle("Fusion")) QApplication::setPalette(fusion->standardPalette());
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::linktour::run();
}
