#include "platform/printing.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/file_system.h"

namespace platform {

namespace {
std::string& pdf_target() {
  static std::string path;
  return path;
}

// The folder that ZELM_PRINT_PDF_DIR names, "" while it names none.
std::string pdf_folder() {
  const char* folder = std::getenv("ZELM_PRINT_PDF_DIR");
  if (!folder || !*folder || !is_folder(folder)) return "";
  return folder;
}

using Painting = std::function<void(QPainter&)>;

// Draws `source`-sized content scaled to the page, keeping its proportions.
bool paint(QPrinter& printer, QSize source, const Painting& draw) {
  QPainter p;
  if (!p.begin(&printer)) return false;
  QRect page = p.viewport();
  QSize size = source;
  size.scale(page.size(), Qt::KeepAspectRatio);
  p.setViewport(page.x(), page.y(), size.width(), size.height());
  p.setWindow(QRect(QPoint(0, 0), source));
  draw(p);
  return p.end();
}

// A PDF in the folder, written under a temporary name and then renamed, so
// that a reader never finds half a file.
bool print_to_folder(QPrinter& printer, const std::string& folder, const std::string& job_name, QSize source,
                     const Painting& draw) {
  const std::string final_path = folder + "/" + pdf_file_name(job_name);
  const std::string temp_path =
      final_path + ".part" + std::to_string(QCoreApplication::applicationPid());
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromLocal8Bit(temp_path.c_str()));
  bool ok = paint(printer, source, draw) && std::rename(temp_path.c_str(), final_path.c_str()) == 0;
  if (!ok) std::remove(temp_path.c_str());
  return ok;
}

bool print(const std::string& job_name, QSize source, const Painting& draw) {
  if (source.isEmpty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromLatin1(job_name));
  if (!pdf_target().empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLatin1(pdf_target()));
    return paint(printer, source, draw);
  }
  const std::string folder = pdf_folder();
  if (!folder.empty()) return print_to_folder(printer, folder, job_name, source, draw);
  QPrintDialog dialog(&printer);
  if (dialog.exec() != QDialog::Accepted) return false;
  return paint(printer, source, draw);
}
}  // namespace

bool print_image(const QImage& image, const std::string& job_name) {
  return print(job_name, image.size(), [&](QPainter& p) { p.drawImage(0, 0, image); });
}

bool print_widget(QWidget& widget, const std::string& job_name, const QRect& area) {
  const QRect source = area.isEmpty() ? widget.rect() : area;
  return print(job_name, source.size(), [&](QPainter& p) {
    widget.render(&p, QPoint(0, 0), QRegion(source), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  });
}

void set_print_to_pdf(const std::string& path) { pdf_target() = path; }

std::string pdf_file_name(const std::string& job_name) {
  std::string name;
  for (char c : job_name) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '-' || c == '_';
    if (kept) name += c;
  }
  return (name.empty() ? std::string("print") : name) + ".pdf";
}

}  // namespace platform
