// regclear: deletes the settings sections the user ticks.
#include <QApplication>

#include "library/form.h"
#include "tools/regclear/frm_regclear.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::regclear::run();
}
