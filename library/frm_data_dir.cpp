#include "library/frm_data_dir.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "library/data_dir.h"
#include "library/folders.h"
#include "library/layout_kit.h"
#include "library/number_text.h"
#include "library/numbers_dates.h"
#include "platform/boxes.h"
#include "platform/file_dialog.h"

namespace library {

namespace {

frm_data_dir* current = nullptr;

// Design heights (twips) of the controls; widths come from the layout.
constexpr double kDescWidth = 6855;
constexpr double kDescHeight = 1215;
constexpr double kFolderButtonHeight = 615;
constexpr double kRateLabelHeight = 315;
constexpr double kRateBoxHeight = 360;
constexpr double kSpecifyHeight = 375;
constexpr double kButtonHeight = 495;

const char* const kEventSaveCaption = "Event Save (one slice when \"Save\" is pressed)";
const char* const kLogicIoCaption = "Save data when IM2 is on (new file on rising edge)";

// The specify-file-name switch makes sense only when neither event save nor
// logic-I/O save decides when files start; load and clicks use this one rule.
bool specify_allowed(const QCheckBox* event_save, const QCheckBox* logic_io) {
  return !bool_from_check_box(event_save) && !bool_from_check_box(logic_io);
}

// A caption broken into lines that fit `width` pixels (check boxes do not wrap by themselves).
QString wrapped(const QFont& font, const QString& text, int width) {
  QFontMetrics fm(font);
  QStringList lines;
  QString line;
  for (const QString& word : text.split(' ')) {
    QString candidate = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
      lines << line;
      line = word;
    } else {
      line = candidate;
    }
  }
  lines << line;
  return lines.join('\n');
}

}  // namespace

frm_data_dir* frm_data_dir::shown() { return current; }

frm_data_dir::frm_data_dir() {
  setWindowTitle("Save Options");
  set_control_box(true);  // its close button leaves like Cancel, storing nothing
  set_font(this, "MS Sans Serif", 9.75, 0);
}

frm_data_dir::~frm_data_dir() {
  if (current == this) current = nullptr;
}

void frm_data_dir::form_unload() {
  if (current == this) current = nullptr;
}

void frm_data_dir::set_check_caption(QCheckBox* box, const std::string& caption) {
  box->setProperty("caption", QString::fromLatin1(caption));
  box->setText(QString::fromLatin1(caption));
}

void frm_data_dir::form_load() {
  lb_desc = new QLabel(this);
  lb_desc->setWordWrap(true);
  lb_desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  set_bounds(lb_desc, 0, 0, kDescHeight, kDescWidth);
  btn_fn = new CommandButton(this);
  btn_fn->setText("Change Save Directory");
  lb_save_rate = new QLabel("Save Rate (Sec/Sample)", this);
  lb_save_rate->setAlignment(Qt::AlignCenter);
  txt_save_rate = new TextBox(this);
  cb_specify = new QCheckBox(this);
  set_check_caption(cb_specify, "Specify File Name");
  cb_event_save = new QCheckBox(this);
  cb_logic_io = new QCheckBox(this);
  btn_cancel = new CommandButton(this);
  btn_cancel->setText("Cancel");
  btn_exit = new CommandButton(this);
  btn_exit->setText("O&K");
  for (auto [control, name] : {std::pair<QWidget*, const char*>{lb_desc, "lb_desc"},
                               {btn_fn, "btn_fn"},
                               {lb_save_rate, "lb_save_rate"},
                               {txt_save_rate, "txt_save_rate"},
                               {cb_specify, "cb_specify"},
                               {cb_event_save, "cb_event_save"},
                               {cb_logic_io, "cb_logic_io"},
                               {btn_cancel, "btn_cancel"},
                               {btn_exit, "btn_exit"}})
    control->setObjectName(name);

  // The switches' handlers run for values set by the load too, as for a click.
  connect(cb_event_save, &QCheckBox::toggled, this, [this] { cb_event_save_Click(); });
  connect(cb_logic_io, &QCheckBox::toggled, this, [this] { cb_logic_io_Click(); });

  // Steps 1 to 7 of the load: stored values, then the switches' interlocks.
  txt_save_rate->setText(QString::fromLatin1(single_text(save_rate())));
  check_box_from_bool(cb_event_save, event_save_enabled());
  set_check_caption(cb_event_save, kEventSaveCaption);
  check_box_from_bool(cb_specify, specify_file_name_enabled());
  check_box_from_bool(cb_logic_io, logic_io_save_enabled());
  set_check_caption(cb_logic_io, kLogicIoCaption);
  path_ = data_save_dir() + "/" + save_basename();
  txt_save_rate->setEnabled(!bool_from_check_box(cb_event_save));
  set_tool_tip(txt_save_rate, "Seconds per sample (0 means as fast as possible)");
  cb_event_save->setEnabled(true);
  cb_specify->setEnabled(specify_allowed(cb_event_save, cb_logic_io));
  cb_logic_io->setEnabled(true);
  btn_fn->setEnabled(true);
  lb_save_rate->setVisible(save_rate_option_shown());
  txt_save_rate->setVisible(save_rate_option_shown());
  cb_specify->setVisible(specify_option_shown());
  cb_event_save->setVisible(event_save_option_shown());
  cb_logic_io->setVisible(logic_io_option_shown());
  describe_save_path();

  connect(btn_fn, &QPushButton::clicked, this, [this] { btn_fn_Click(); });
  connect(btn_exit, &QPushButton::clicked, this, [this] { btn_exit_Click(); });
  connect(btn_cancel, &QPushButton::clicked, this, [this] { unload(); });
  built_ = true;
  current = this;
  Form_Resize();
  centre_on_screen(this);
}

void frm_data_dir::showEvent(QShowEvent* e) {
  Form::showEvent(e);
  Form_Resize();
  centre_on_screen(this);
}

void frm_data_dir::resizeEvent(QResizeEvent* e) {
  Form::resizeEvent(e);
  if (isVisible()) Form_Resize();
}

void frm_data_dir::Form_Resize() {
  if (!built_ || laying_out_) return;
  laying_out_ = true;
  place_at(lb_desc, -1, -1, -1);
  double m = layout_margin();
  double column = (library::width(lb_desc) - m) / 2;
  for (QWidget* w :
       {static_cast<QWidget*>(btn_fn), static_cast<QWidget*>(lb_save_rate), static_cast<QWidget*>(txt_save_rate),
        static_cast<QWidget*>(cb_specify), static_cast<QWidget*>(cb_event_save), static_cast<QWidget*>(cb_logic_io)})
    set_width(w, column);
  set_height(btn_fn, kFolderButtonHeight);
  set_height(lb_save_rate, kRateLabelHeight);
  set_height(txt_save_rate, kRateBoxHeight);
  set_height(cb_specify, kSpecifyHeight);
  set_height(cb_event_save, 2 * kSpecifyHeight);
  set_height(cb_logic_io, 2 * kSpecifyHeight);
  for (QCheckBox* cb : {cb_event_save, cb_logic_io})
    cb->setText(wrapped(cb->font(), cb->property("caption").toString(), cb->width() - 24));
  for (CommandButton* b : {btn_cancel, btn_exit}) {
    set_width(b, (column - m) / 2);
    set_height(b, kButtonHeight);
  }
  place_below(btn_fn, lb_desc, lr_left, 1);
  place_below(lb_save_rate, btn_fn, lr_left, 1);
  place_below(txt_save_rate, lb_save_rate, lr_left, 1);
  place_right_of(cb_specify, btn_fn, tb_top, 1);
  place_below(cb_event_save, cb_specify, lr_left, 1);
  place_below(cb_logic_io, cb_event_save, lr_left, 1);
  place_below(btn_cancel, txt_save_rate, lr_left, 1);
  place_right_of(btn_exit, btn_cancel, tb_top, 1);
  fit_form(this, lb_desc, cb_logic_io);
  laying_out_ = false;
}

// The description keeps its design height unless its text needs more in
// the font in use (a deep folder takes more lines), and the layout follows.
void frm_data_dir::describe_save_path() {
  lb_desc->setText(QString::fromLatin1("Data will be saved in a *.csv format in a file named like: \n   " + path_ +
                                       ".0000.csv\nThese files can be easily imported into most spreadsheet "
                                       "programs for further analysis."));
  const double needed = pixels_to_twips(lb_desc->heightForWidth(lb_desc->width()));
  set_height(lb_desc, std::max(kDescHeight, needed));
  Form_Resize();
}

void frm_data_dir::apply_interlocks(bool touch_logic_io) {
  const bool event_save = bool_from_check_box(cb_event_save);
  txt_save_rate->setEnabled(!event_save);
  cb_specify->setEnabled(specify_allowed(cb_event_save, cb_logic_io));
  if (touch_logic_io) cb_logic_io->setEnabled(!event_save);
  if (event_save) cb_specify->setChecked(false);
}

void frm_data_dir::cb_event_save_Click() { apply_interlocks(true); }
void frm_data_dir::cb_logic_io_Click() { apply_interlocks(false); }

std::string frm_data_dir::validate_save_options() const {
  // A hidden rate box cannot be corrected, so its text (a stored rate someone
  // may have edited by hand) must not keep the dialog from closing.
  if (save_rate_option_shown()) {
    std::string rate = txt_save_rate->text().toLatin1().toStdString();
    std::optional<double> value = parse_number(rate);
    // A number too large to be kept as a rate is no more use than a word.
    if (!value || !fits_save_rate(*value)) return "Save Rate must be numeric";
    if (*value < 0) return "Save Rate must be positive";
  }
  std::string folder = directory_part(path_);
  if (!data_dir_writeable(folder)) return "Unable to write to directory \"" + folder + "\"\r\nChoose another directory";
  return {};
}

// The choice in the file dialog is taken whatever the entries on the form
// hold: checking them first would keep a user whose stored folder cannot be
// written from ever choosing another one.
void frm_data_dir::btn_fn_Click() {
  std::string stored = data_save_dir() + "/" + save_basename();
  platform::FileDialogRequest request;
  request.save = true;
  request.title = "Save data in file " + path_ + ".000.cvs";
  request.initial_name = stored;
  request.initial_dir = data_save_dir();
  std::string chosen = platform::file_dialog(request);
  path_ = chosen.empty() ? stored : chosen;
  describe_save_path();
}

void frm_data_dir::btn_exit_Click() {
  std::string message = validate_save_options();
  if (!message.empty()) {
    platform::message_box(message, platform::kOkOnly | platform::kIconCritical, "Save Options");
    return;
  }
  save_data_options(directory_part(path_), txt_save_rate->text().toLatin1().toStdString(),
                    bool_from_check_box(cb_event_save), bool_from_check_box(cb_specify),
                    bool_from_check_box(cb_logic_io), file_name_part(path_));
  pause_ms(0);
  unload();
}

}  // namespace library
