#pragma once
// Printing a window's image: to a printer chosen in the print dialog, or to a
// PDF file when a target file is set (tests, and printing to a file).
#include <QImage>
#include <string>

namespace platform {

// False when the user cancelled or printing failed.
bool print_image(const QImage& image, const std::string& job_name);

// While set, print_image writes a PDF to this path without a dialog.
void set_print_to_pdf(const std::string& path);

}  // namespace platform
