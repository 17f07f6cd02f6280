// "Zone Reset" (the order form's "Miles:" button): the road distance of the
// order, and how its freight is to be set from it: the zone of the
// customer's mileage tariff, miles x a rate, or miles x weight x a rate.
// Whatever the answer, MILES takes the distance.
#pragma once

#include <QDialog>
#include <optional>

#include "orders/windows/order_context.h"
#include "orders/zone_reset.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::orders {

// Runs the dialog and applies its answer (OK or Cancel) to the order in
// use, which is left in edit mode with MILES set. Returns what exec()
// returned.
int runZoneReset(OrderContext& ctx, QWidget* parent);

class ZoneResetDialog : public QDialog {
  Q_OBJECT

 public:
  ZoneResetDialog(int distance, ui::Prompt& prompt, QWidget* parent = nullptr);

  QRadioButton* choiceButton(ZoneResetChoice choice) const;
  QLineEdit* milesRateBox() const { return m_milesRate; }
  QLineEdit* milesWeightRateBox() const { return m_milesWeightRate; }
  QLabel* distanceLabel() const { return m_distance; }

  // The answer of OK; valid once the dialog was accepted.
  const ZoneReset& request() const { return m_request; }
  // OK: a rate box that is not a number is reported and the dialog stays open.
  void accept() override;

 private:
  QLineEdit* rateBox(ZoneResetChoice choice) const;

  ui::Prompt& m_prompt;
  QRadioButton* m_choices[3] = {};
  QLineEdit* m_milesRate = nullptr;
  QLineEdit* m_milesWeightRate = nullptr;
  QLabel* m_distance = nullptr;
  ZoneReset m_request;
};

}  // namespace vantrel::orders
