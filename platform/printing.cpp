#include "platform/printing.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

namespace {
std::string& pdf_target() {
  static std::string path;
  return path;
}

bool paint(QPrinter& printer, const QImage& image) {
  QPainter p;
  if (!p.begin(&printer)) return false;
  QRect page = p.viewport();
  QSize size = image.size();
  size.scale(page.size(), Qt::KeepAspectRatio);
  p.setViewport(page.x(), page.y(), size.width(), size.height());
  p.setWindow(image.rect());
  p.drawImage(0, 0, image);
  return p.end();
}
}  // namespace

bool print_image(const QImage& image, const std::string& job_name) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromLatin1(job_name));
  if (!pdf_target().empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLatin1(pdf_target()));
    return paint(printer, image);
  }
  QPrintDialog dialog(&printer);
  if (dialog.exec() != QDialog::Accepted) return false;
  return paint(printer, image);
}

void set_print_to_pdf(const std::string& path) { pdf_target() = path; }

}  // namespace platform
