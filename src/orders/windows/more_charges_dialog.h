// "Additional Charges Form": the order's additional charge lines 2 to 4,
// each a description, a scale, a rate and an amount. Leaving a rate box
// and closing run RecalcProfit, so the amounts and INV_AMT follow. While
// the order is locked every box is read-only with blue text.
#pragma once

#include <QDialog>
#include <memory>
#include <string_view>
#include <vector>

#include "orders/windows/order_context.h"

namespace vantrel::ui {
class BoundControl;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::orders {

// Runs the dialog on the order in use; returns what exec() returned.
int runMoreCharges(OrderContext& ctx, bool locked, QWidget* parent);

class MoreChargesDialog : public QDialog {
  Q_OBJECT

 public:
  MoreChargesDialog(OrderContext& ctx, bool locked, QWidget* parent = nullptr);
  ~MoreChargesDialog() override;

  // The box bound to a field (DESC_MIS2, RATE_MIS3, ...), or nullptr.
  QWidget* box(std::string_view field) const;

  // "Close" and the window's close: RecalcProfit, unless the order is locked.
  void done(int result) override;

 private:
  void recalc();

  OrderContext& m_ctx;
  bool m_locked;
  std::unique_ptr<ui::DataSource> m_order;
  std::vector<ui::BoundControl*> m_controls;
};

}  // namespace vantrel::orders
