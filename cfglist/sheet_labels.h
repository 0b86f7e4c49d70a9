#pragma once
// The labels of the lister's printable sheets: plain text (a file's texts
// are never read as markup), top-aligned, on a white or the platform's own
// label background.

#include <QLabel>
#include <QRect>
#include <string>

namespace cfglist {

// The caption of the configuration sheet and of the lister's boxes.
inline constexpr const char* kListerCaption = "Print Zelm Configuration";
// The sheets' type: Arial's widths, which the designed cells were made for.
inline constexpr const char* kSheetFont = "Arial";

QLabel* make_sheet_label(QWidget* parent, Qt::Alignment horizontal, bool white = true);
// Top, left, width and height in twips of the parent's client area.
void place_label(QLabel* label, double left, double top, double width, double height);
void paint_white(QWidget* widget);
// Sets the label's text in its own type, made smaller (down to 6 points)
// while a line of it is wider than the label.
void set_fitted_text(QLabel* label, const QString& text);

// A note to the user: a box (OK), or a line on standard error while the
// lister prints unattended, so that printing needs no user action.
void report_to_user(const std::string& message, bool unattended);
// Prints a sheet (the part `area` of it, the whole when empty); a failure
// other than a cancelled print dialog is reported as report_to_user does.
bool print_sheet(QWidget& sheet, const std::string& job_name, const QRect& area, bool unattended);

}  // namespace cfglist
