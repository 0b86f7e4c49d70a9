// outsweep: steps both analog outputs through fixed levels.
#include <QApplication>

#include "tools/outsweep/frm_outsweep.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::outsweep::run();
}
