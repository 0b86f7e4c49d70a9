#include "platform/picture.h"

namespace platform {

bool load_picture(const std::string& path, Picture& out) {
  QImage img;
  if (!img.load(QString::fromLatin1(path))) return false;
  // Dots per metre; a picture that names none is taken at 96 dpi.
  double dpm_x = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96.0 / 0.0254;
  double dpm_y = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96.0 / 0.0254;
  out.image = img;
  out.width_hmm = static_cast<long>(img.width() / dpm_x * 100000.0 + 0.5);
  out.height_hmm = static_cast<long>(img.height() / dpm_y * 100000.0 + 0.5);
  return true;
}

}  // namespace platform
