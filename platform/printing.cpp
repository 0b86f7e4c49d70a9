#include "platform/printing.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/boxes.h"
#include "platform/file_system.h"

namespace platform {

namespace {
std::string& pdf_target() {
  static std::string path;
  return path;
}

// What ZELM_PRINT_PDF_DIR names, "" while it is unset or empty.
std::string pdf_folder() {
  const char* folder = std::getenv("ZELM_PRINT_PDF_DIR");
  return folder ? folder : "";
}

// Draws onto the page; the page rectangle is in the printer's pixels.
using Painting = std::function<void(QPainter&, const QRect& page)>;

bool paint(QPrinter& printer, const Painting& draw) {
  QPainter p;
  if (!p.begin(&printer)) return false;
  draw(p, p.viewport());
  return p.end();
}

// A PDF in the folder, written under a temporary name and then renamed, so
// that a reader never finds half a file.
bool print_to_folder(QPrinter& printer, const std::string& folder, const std::string& job_name, const Painting& draw,
                     std::string& error) {
  if (!is_folder(folder)) {
    error = "The PDF folder \"" + folder + "\" (ZELM_PRINT_PDF_DIR) does not exist";
    return false;
  }
  const std::string final_path = folder + "/" + pdf_file_name(job_name);
  const std::string temp_path = final_path + ".part" + std::to_string(QCoreApplication::applicationPid());
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromLocal8Bit(temp_path.c_str()));
  bool ok = paint(printer, draw);
  if (!ok) error = "Unable to write \"" + final_path + "\" in the PDF folder (ZELM_PRINT_PDF_DIR)";
  if (ok && std::rename(temp_path.c_str(), final_path.c_str()) != 0) {
    error = "Unable to write \"" + final_path + "\": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) std::remove(temp_path.c_str());
  return ok;
}

// With nobody to answer the print dialog: the default printer, if any.
bool print_unattended(QPrinter& printer, const std::string& job_name, const Painting& draw, std::string& error) {
  if (QPrinterInfo::defaultPrinter().isNull()) {
    error = "No printer for \"" + job_name + "\": none is set up, and ZELM_PRINT_PDF_DIR names no folder";
    return false;
  }
  if (paint(printer, draw)) return true;
  error = "Printing \"" + job_name + "\" on " + printer.printerName().toStdString() + " failed";
  return false;
}

bool print(const std::string& job_name, const Painting& draw, std::string* error) {
  std::string why;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromLatin1(job_name));
  bool ok = false;
  if (!pdf_target().empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLatin1(pdf_target()));
    ok = paint(printer, draw);
    if (!ok) why = "Unable to write \"" + pdf_target() + "\"";
  } else if (const std::string folder = pdf_folder(); !folder.empty()) {
    ok = print_to_folder(printer, folder, job_name, draw, why);
  } else if (unattended()) {
    ok = print_unattended(printer, job_name, draw, why);
  } else {
    QPrintDialog dialog(&printer);
    ok = dialog.exec() == QDialog::Accepted && paint(printer, draw);
    if (!ok && dialog.result() == QDialog::Accepted) why = "Printing \"" + job_name + "\" failed";
  }
  if (error) *error = why;
  return ok;
}
}  // namespace

bool print_image(const QImage& image, const std::string& job_name, std::string* error) {
  if (image.isNull()) {
    if (error) *error = "Nothing to print for \"" + job_name + "\"";
    return false;
  }
  return print(job_name, [&](QPainter& p, const QRect& page) {
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    p.setViewport(page.x(), page.y(), size.width(), size.height());
    p.setWindow(image.rect());
    p.drawImage(0, 0, image);
  }, error);
}

// The widget is recorded as drawing commands first: drawn onto a printer
// directly, Qt would print a bitmap of it, while the recording keeps its
// texts as text when it is played back onto the page.
bool print_widget(QWidget& widget, const std::string& job_name, const QRect& area, std::string* error) {
  const QRect source = area.isEmpty() ? widget.rect() : area;
  if (source.isEmpty()) {
    if (error) *error = "Nothing to print for \"" + job_name + "\"";
    return false;
  }
  QPicture picture;
  widget.render(&picture, QPoint(0, 0), QRegion(source), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return print(job_name, [&](QPainter& p, const QRect& page) {
    // A recording plays back at its natural size on the printer (its
    // resolution converted); the scale on top fits it to the page.
    const double natural = static_cast<double>(p.device()->logicalDpiX()) / picture.logicalDpiX();
    const double scale =
        std::min(page.width() / (source.width() * natural), page.height() / (source.height() * natural));
    p.translate(page.topLeft());
    p.scale(scale, scale);
    p.drawPicture(0, 0, picture);
  }, error);
}

void set_print_to_pdf(const std::string& path) { pdf_target() = path; }

std::string pdf_file_name(const std::string& job_name) {
  std::string name;
  for (char c : job_name) {
    const bool kept =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    if (kept) name += c;
  }
  return (name.empty() ? std::string("print") : name) + ".pdf";
}

}  // namespace platform
