// The Additional Carriers window: the carriers that move the order in use
// besides carrier 1, edited in the order record itself. With option 23
// ("More Carriers") it shows carriers 2 to 5 with service, master waybill,
// company, charges and audit; otherwise carriers 2 and 3 with airline,
// service, waybill, truck, rate, charges, flight and audit. Non-modal,
// opened from the order form's additional carriers "Details" button.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "orders/windows/order_context.h"

class QGridLayout;
class QVBoxLayout;

namespace vantrel::ui {
class BoundControl;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::orders {

class AdditionalCarriersWindow : public QDialog {
 public:
  // `orderLocked`: the order form's lock rule is in force on this order.
  AdditionalCarriersWindow(OrderContext& ctx, bool orderLocked, QWidget* parent = nullptr);
  ~AdditionalCarriersWindow() override;

  // The order form tells the open window when its lock state changes.
  void setOrderLocked(bool locked);
  // The box bound to a field of the order, or nullptr when this variant has none.
  ui::BoundControl* box(std::string_view field) const;

  // Closing posts the order; a failure is shown and the window stays open.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildFourCarriers(QVBoxLayout& layout);
  void buildTwoCarriers(QVBoxLayout& layout);
  ui::BoundControl* addBox(QGridLayout& grid, const std::string& field, int row, int column,
                           const QString& hint = {});
  // The carrier audit rule: carriers 2 and 3 stay read-only, in blue, when
  // their audit is complete on a locked order.
  void applyAuditRule();

  OrderContext& m_ctx;
  bool m_orderLocked;
  std::unique_ptr<ui::DataSource> m_order;
  std::vector<ui::BoundControl*> m_boxes;
};

}  // namespace vantrel::orders
