#pragma once
// Loading a JPEG or bitmap picture with its size in 0.01-mm units.
#include <QImage>
#include <string>

namespace platform {

struct Picture {
  QImage image;
  long width_hmm = 0;   // 0.01 mm
  long height_hmm = 0;  // 0.01 mm
};

// False when the file is missing or is not a picture.
bool load_picture(const std::string& path, Picture& out);

}  // namespace platform
