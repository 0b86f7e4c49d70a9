#pragma once
// The settings-clearing tool: finds the sections of the per-user settings
// store that the suite's programs and a fixed set of other programs wrote,
// under every variant of their application names, shows one check box per
// section that holds values, and deletes the ticked sections.

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <string>
#include <vector>

#include "library/form.h"

namespace tools::regclear {

// The application names in probing order, and the section names.
const std::vector<std::string>& application_names();
const std::vector<std::string>& section_names();

// Every application name under which `app` is probed, in probing order for
// one section: for j = 0 the plain and "QEL" variants and then "-COM0";
// for j = 1 .. 16 the one "-COM" & j name.
std::vector<std::string> probe_names(const std::string& app, int j);

class frm_regclear : public library::Form {
  Q_OBJECT
 public:
  explicit frm_regclear(QWidget* owner = nullptr);

  std::vector<library::CommandButton*> btn_cmd;
  std::vector<QCheckBox*> cb_reg;
  QMenu* mn_select_main;
  std::vector<QAction*> mn_select;

  int box_count = 0;
  int created_box_count = 0;
  // The application and section each box in use was found under.
  std::vector<std::string> box_app, box_section;

  void add_settings_entry(const std::string& app, const std::string& section);
  // Probes and lays out; false (after the message) when nothing was found.
  bool build_settings_list();
  void delete_selected();
  void select(int index);  // 0 all, 1 none, 2 invert
  // 0, or 1 once a section could not be deleted.
  int exit_status() const { return status_; }

 protected:
  void form_load() override;

 private:
  void finish_when_empty();

  int status_ = 0;
};

int run();

}  // namespace tools::regclear
