#pragma once
// The window of the wait box (module wait).

#include <QLabel>
#include <QTimer>

#include "library/form.h"

namespace library {

class frm_wait : public Form {
  Q_OBJECT
 public:
  frm_wait();

  QLabel* lb_prompt = nullptr;
  CommandButton* btn_ok = nullptr;
  QTimer tmr_timer;   // sends the command, once
  QTimer tmr_timer2;  // turns the pie

  double pie_angle() const { return pie_angle_; }
  QPointF pie_centre() const { return {pie_x_, pie_y_}; }
  double pie_radius() const { return pie_radius_; }

 protected:
  void form_load() override;

 private:
  void btn_ok_Click();
  void tmr_timer_Timer();
  void tmr_timer2_Timer();

  double pie_angle_ = 0;                          // radians
  float pie_x_ = 0, pie_y_ = 0, pie_radius_ = 0;  // twips
};

}  // namespace library
