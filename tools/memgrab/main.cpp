// memgrab: dumps the instrument's RAM, EEPROM and flash to text files.
#include <QApplication>

#include "tools/memgrab/memgrab.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("Fusion");
  QApplication::setQuitOnLastWindowClosed(false);
  return tools::memgrab::run();
}
