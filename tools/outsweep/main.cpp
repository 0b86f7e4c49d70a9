// outsweep: steps both analog outputs through fixed levels.
#include <QApplication>

#include "library/form.h"
#include "tools/outsweep/frm_outsweep.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::outsweep::run();
}
