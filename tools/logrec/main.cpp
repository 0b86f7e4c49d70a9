// logrec: records the instrument's continuous data output.
#include <QApplication>

#include "library/form.h"
#include "tools/logrec/frm_logrec.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::logrec::run();
}
