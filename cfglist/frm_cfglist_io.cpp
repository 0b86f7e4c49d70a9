/*
 * Builds the logic I/O sheet's labels in code, fills them from the listed file and, when the
 * shared printing flag is set, prints the sheet and closes it. Loading lays out the labels first,
 * then reads and decodes the file into an IoSheet whose rows are copied to the labels by index.
 * Layout and decoding both take the pattern count from the shared state, so it has to be set
 * before loading and must not change in between. A one-shot timer, started at the end of loading,
 * leads to the printing.
 */
#include "cfglist/frm_cfglist_io.h"

#include "cfglist/config_lines.h"
#include "cfglist/frm_cfglist_init.h"
#include "cfglist/global_variables.h"
#include "cfglist/sheet_labels.h"
#include "library/layout_kit.h"

namespace cfglist {

namespace {

// Set on load and cleared on unload; it does not own the window.
frm_cfglist_io* g_current = nullptr;

constexpr int kTimerMs = 100;
constexpr double kRow = 225;  // d, the height of a row
constexpr double kFirstRow = 1080;
constexpr double kWidth = 10950;
constexpr double kDivider = 6960;
constexpr double kHeadingTop = 660;
constexpr double kHeadingHeight = 435;
constexpr double kFilenameTop = 120;
constexpr double kFilenameHeight = 435;
constexpr double kMargin = 60;
// The 11 input rows of a channel plus one empty row, in which the rule between two channels is
// drawn.
constexpr int kRowsPerBlock = 12;

struct Column {
  double left, width;
};
constexpr Column kIaTitle = {60, 1515};
constexpr Column kIaCells[] = {{1620, 555}, {2220, 735}, {3000, 735}};
constexpr Column kOeTitle = {4020, 1155};
constexpr Column kOeCells[] = {{5220, 735}, {6000, 735}};
constexpr Column kSpTitle = {7080, 1515};
constexpr Column kSpCells[] = {{8640, 555}, {9240, 735}, {10020, 735}};
// Pattern outputs have no inputs cell, so they reuse the last two pattern columns and stand under
// the same headings.
constexpr Column kSpoCells[] = {kSpCells[1], kSpCells[2]};
// In the order in which lay_out joins the cell columns: three for input actions, two for output
// events, three for patterns.
const char* const kHeadings[] = {"Logic Inputs",    "Logic Outputs", "Internal Matrix", "Logic Outputs",
                                 "Internal Matrix", "Logic Inputs",  "Logic Outputs",   "Internal Matrix"};

// Latin-1 turns each byte into one character, so no byte of the file can be rejected as badly
// encoded.
QString text(const std::string& s) { return QString::fromLatin1(s.c_str(), static_cast<int>(s.size())); }

QLabel* title_label(QWidget* parent, Column c, double top) {
  QLabel* l = make_sheet_label(parent, Qt::AlignRight);
  place_label(l, c.left, top, c.width, kRow);
  return l;
}

QLabel* cell_label(QWidget* parent, Column c, double top) {
  QLabel* l = make_sheet_label(parent, Qt::AlignHCenter);
  place_label(l, c.left, top, c.width, kRow);
  library::set_font(l, "Courier New", 8.25, 0);
  return l;
}

// Appends one row's cells left to right. With N columns, row i therefore starts at cells[N * i],
// which the calls of show_row rely on.
template <size_t N>
void add_cells(QWidget* parent, std::vector<QLabel*>& cells, const Column (&columns)[N], double top) {
  for (const Column& c : columns) cells.push_back(cell_label(parent, c, top));
}

// `first` is the index of the row's first label in the flat `cells`. Title and cells are shown or
// hidden together, and a hidden row leaves its place empty because nothing below it moves up.
void show_row(const IoRow& row, QLabel* title, std::vector<QLabel*>& cells, size_t first) {
  set_fitted_text(title, text(row.title));
  title->setVisible(row.visible);
  for (size_t c = 0; c < row.cells.size(); ++c) {
    cells[first + c]->setText(text(row.cells[c]));
    cells[first + c]->setVisible(row.visible);
  }
}

}  // namespace

frm_cfglist_io* frm_cfglist_io::current() { return g_current; }

frm_cfglist_io::frm_cfglist_io(QWidget* owner) : Form(owner) {
  setWindowTitle(" I/O ");
  set_control_box(true);
  library::set_font(this, kSheetFont, 8.25, 0);
  paint_white(this);
  tmr_io = new QTimer(this);
  tmr_io->setSingleShot(true);
  tmr_io->setInterval(kTimerMs);
  connect(tmr_io, &QTimer::timeout, this, [this] { tmr_io_Timer(); });
}

void frm_cfglist_io::form_load() {
  g_current = this;
  // The labels must exist before decoding, which writes to them by index.
  lay_out(pattern_count());
  decode_io_lines();
  library::centre_on_screen(this);
  tmr_io->start();
}

void frm_cfglist_io::form_unload() {
  tmr_io->stop();
  // Another sheet loaded in the meantime may have taken the pointer, and it must keep it.
  if (g_current == this) g_current = nullptr;
}

void frm_cfglist_io::lay_out(int patterns) {
  // Two full blocks, the third channel's 11 rows and half a row of margin: 1080 + 5400 + 2475 +
  // 112.5 = 9067.5.
  const double bottom = kFirstRow + 2 * kRowsPerBlock * kRow + kInputRowsPerChannel * kRow + kRow / 2;
  // The difference between outer and inner size is added so that the inner area gets the wanted
  // width; the height below works the same way.
  library::set_width(this, kWidth + library::width(this) - library::scale_width(this));
  library::set_height(this, bottom + library::height(this) - library::scale_height(this));

  lb_filename = make_sheet_label(this, Qt::AlignHCenter);
  place_label(lb_filename, kMargin, kFilenameTop, kWidth - 2 * kMargin, kFilenameHeight);
  library::set_font(lb_filename, kSheetFont, 12, library::font_bold);

  auto* divider = new library::Line(this);
  divider->set_points(kDivider, kFirstRow, kDivider, bottom);
  ln_line.push_back(divider);
  for (int c = 0; c < 3; ++c) {
    const double block = kFirstRow + c * kRowsPerBlock * kRow;
    if (c > 0) {
      auto* rule = new library::Line(this);
      // Half a row above the block: channel 2 starts at 3780, the inputs of channel 1 end at 3555,
      // and the rule lies between them at 3667.5.
      rule->set_points(0, block - kRow / 2, kDivider, block - kRow / 2);
      ln_line.push_back(rule);
    }
    for (int r = 0; r < kInputRowsPerChannel; ++r) {
      lb_ia_title.push_back(title_label(this, kIaTitle, block + r * kRow));
      add_cells(this, lb_ia_value, kIaCells, block + r * kRow);
    }
    for (int r = 0; r < kOutputRowsPerChannel; ++r) {
      lb_oe_title.push_back(title_label(this, kOeTitle, block + r * kRow));
      add_cells(this, lb_oe_value, kOeCells, block + r * kRow);
    }
  }
  for (int k = 0; k < patterns; ++k) {
    lb_sp_title.push_back(title_label(this, kSpTitle, kFirstRow + k * kRow));
    add_cells(this, lb_sp_value, kSpCells, kFirstRow + k * kRow);
  }
  // One empty row below the definitions, then two output rows a pattern.
  for (int j = 0; j < 2 * patterns; ++j) {
    // With 8 patterns the first output row is at 1080 + 9 * 225 = 3105 and the last one ends at
    // 6705, well above the bottom edge.
    const double top = kFirstRow + (patterns + 1 + j) * kRow;
    lb_spo_title.push_back(title_label(this, kSpTitle, top));
    add_cells(this, lb_spo_value, kSpoCells, top);
  }
  std::vector<Column> heading_columns(std::begin(kIaCells), std::end(kIaCells));
  heading_columns.insert(heading_columns.end(), std::begin(kOeCells), std::end(kOeCells));
  heading_columns.insert(heading_columns.end(), std::begin(kSpCells), std::end(kSpCells));
  for (size_t i = 0; i < heading_columns.size(); ++i) {
    QLabel* h = make_sheet_label(this, Qt::AlignHCenter);
    h->setWordWrap(true);
    place_label(h, heading_columns[i].left, kHeadingTop, heading_columns[i].width, kHeadingHeight);
    h->setText(kHeadings[i]);
    lb_title.push_back(h);
  }
}

void frm_cfglist_io::decode_io_lines() {
  const std::string& listed = listed_config_file();
  set_fitted_text(lb_filename, text(listed));
  std::vector<std::string> lines;
  std::string error;
  const bool read = read_config_lines(listed, lines, error);
  // The qualified name is needed because this method hides the free function. Decoding runs even
  // after a failed read, so the rows still get their titles and visibility before the error is
  // reported.
  sheet_ = cfglist::decode_io_lines(lines, pattern_count());
  for (size_t i = 0; i < sheet_.input_actions.size(); ++i)
    show_row(sheet_.input_actions[i], lb_ia_title[i], lb_ia_value, 3 * i);
  for (size_t i = 0; i < sheet_.output_events.size(); ++i)
    show_row(sheet_.output_events[i], lb_oe_title[i], lb_oe_value, 2 * i);
  for (size_t i = 0; i < sheet_.patterns.size(); ++i) show_row(sheet_.patterns[i], lb_sp_title[i], lb_sp_value, 3 * i);
  for (size_t i = 0; i < sheet_.pattern_outputs.size(); ++i)
    show_row(sheet_.pattern_outputs[i], lb_spo_title[i], lb_spo_value, 2 * i);
  if (!read) {
    // Without a configuration sheet there is no print mode, and the error is reported as to an
    // attended user.
    const frm_cfglist_init* main = frm_cfglist_init::current();
    report_to_user(error, main && main->print_mode());
  }
}

void frm_cfglist_io::tmr_io_Timer() {
  tmr_io->stop();
  if (!printing_io_sheet()) return;
  const frm_cfglist_init* main = frm_cfglist_init::current();
  // The result is stored before unloading so that printed() can give it afterwards. A sheet that
  // was only viewed keeps the initial true.
  printed_ = print_sheet(*this, print_job_name("-io"), QRect(), main && main->print_mode());
  unload();
}

}  // namespace cfglist
