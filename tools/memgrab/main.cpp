// memgrab: dumps the instrument's RAM, EEPROM and flash to text files.
#include <QApplication>

#include "library/form.h"
#include "tools/memgrab/memgrab.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  library::init_application_style();
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::memgrab::run();
}
