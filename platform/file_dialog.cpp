/*
 * Turns a request into a Qt open or save dialog and returns the chosen path in Latin-1. A set hook
 * answers first, an unattended run then gets an empty result, and only after that does a dialog
 * appear. The filter and start path are worked out by plain string functions that show nothing.
 */
#include "platform/file_dialog.h"

#include <QFileDialog>
#include <utility>
#include <vector>

#include "platform/boxes.h"

namespace platform {

namespace {
FileDialogHook& hook() {
  static FileDialogHook h;
  return h;
}

std::vector<std::string> split_bar(const std::string& s) {
  // Starting with one empty part means an empty text gives one part and "a||b" gives three.
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '|') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}
}  // namespace

std::string qt_filter(const std::string& filter) {
  std::vector<std::string> parts = split_bar(filter);
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string pattern = parts[i + 1];
    for (char& c : pattern)
      if (c == ';') c = ' ';
    std::string fixed;
    // "*.*" names every file, also those without a dot.
    for (size_t p = 0; p < pattern.size(); ++p) {
      if (pattern.compare(p, 3, "*.*") == 0) {
        fixed += "*";
        // Together with the loop's own step this passes all three characters of "*.*".
        p += 2;
      } else {
        fixed += pattern[p];
      }
    }
    if (!out.empty()) out += ";;";
    out += parts[i] + " (" + fixed + ")";
  }
  return out;
}

std::string dialog_start_path(const FileDialogRequest& r) {
  if (r.initial_name.empty()) return r.initial_dir;
  if (r.initial_dir.empty() || r.initial_name.front() == '/') return r.initial_name;
  return r.initial_dir + "/" + r.initial_name;
}

std::string file_dialog(const FileDialogRequest& r) {
  if (auto& h = hook()) return h(r);
  if (unattended()) return {};
  QString filter = QString::fromLatin1(qt_filter(r.filter));
  QStringList filters = filter.split(QStringLiteral(";;"));
  // With two filters, index 2 picks filters[1], while 0 or 3 leaves the first choice to Qt.
  QString selected = (r.filter_index >= 1 && r.filter_index <= filters.size()) ? filters[r.filter_index - 1] : QString();
  QString start = QString::fromLatin1(dialog_start_path(r));
  QString path = r.save ? QFileDialog::getSaveFileName(nullptr, QString::fromLatin1(r.title), start, filter, &selected)
                        : QFileDialog::getOpenFileName(nullptr, QString::fromLatin1(r.title), start, filter, &selected);
  if (path.isEmpty()) return {};
  // Only the last path component is searched for a dot, so "/a.b/run" with "txt" becomes
  // "/a.b/run.txt".
  if (r.save && !r.default_ext.empty() && !path.section('/', -1).contains('.'))
    path += QStringLiteral(".") + QString::fromLatin1(r.default_ext);
  return path.toLatin1().toStdString();
}

void set_file_dialog_hook(FileDialogHook h) { hook() = std::move(h); }

}  // namespace platform
