#pragma once
// Printing a window: its image, or the window itself as drawn (text stays
// text), scaled to the page. A job goes to a printer chosen in the print
// dialog, or to a PDF file without a dialog when a target file is set
// (tests) or while the environment variable ZELM_PRINT_PDF_DIR is set: then
// every job writes "<folder>/<job>.pdf", and a folder that does not exist or
// cannot be written fails the job (never the dialog). With nobody at the
// screen (platform::unattended) a job goes to the default printer without
// a dialog, and fails when there is none.

#include <QImage>
#include <QRect>
#include <string>

class QWidget;

namespace platform {

// False when the user cancelled or printing failed; `error`, when given,
// then says why printing failed ("" after a Cancel).
bool print_image(const QImage& image, const std::string& job_name, std::string* error = nullptr);
// The widget drawn onto the printer; `area` (widget pixels) is the part
// printed, the whole widget when empty.
bool print_widget(QWidget& widget, const std::string& job_name, const QRect& area = QRect(),
                  std::string* error = nullptr);
// While set, every print writes a PDF to this path without a dialog.
void set_print_to_pdf(const std::string& path);
// The file name of a job's PDF in ZELM_PRINT_PDF_DIR: the job name reduced
// to letters, digits, ".", "-" and "_" ("print" when nothing is left), and
// ".pdf", so that it always names a file inside that folder.
std::string pdf_file_name(const std::string& job_name);

}  // namespace platform
