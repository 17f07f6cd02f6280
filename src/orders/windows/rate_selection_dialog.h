// "Select rate type and amount": how the order's freight is rated, chosen
// among three panels: "Manual" (the freight typed by hand), "By Rate Sheet"
// (a RATES row by description; the order's rate applied by the row's
// basis, raised to its minimum) and "By Customer" (the zone of the
// customer's tariff). Opening fills an empty rate source and the road
// distance; choosing a panel, its calculate button and closing write the
// rate source (and zone) and run RecalcProfit. While the order is locked
// nothing can be changed and nothing is written.
#pragma once

#include <QDialog>
#include <memory>

#include "orders/rating_lookups.h"
#include "orders/windows/order_context.h"
#include "ui/cursor_lease.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vantrel::ui {
class BoundForm;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::orders {

// Runs the dialog on the order in use; returns what exec() returned.
int runRateSelection(OrderContext& ctx, bool locked, QWidget* parent);

class RateSelectionDialog : public QDialog {
  Q_OBJECT

 public:
  enum Panel { kManual = 0, kRateSheet = 1, kCustomer = 2 };

  RateSelectionDialog(OrderContext& ctx, bool locked, QWidget* parent = nullptr);
  ~RateSelectionDialog() override;

  Panel panel() const;
  // The user picks a panel: its rate source is written and posted.
  void choosePanel(Panel panel);
  // The calculate buttons (also leaving the zone box or the customer rate).
  void calculateByRateSheet();
  void calculateByCustomer();
  // Shows the basis, minimum and comments of the RATES row the order names.
  void showRateRow();
  // "&Continue" and the window's close: the chosen panel's rate source is
  // written and RecalcProfit runs.
  void done(int result) override;

  QComboBox* zoneBox() const { return m_zone; }
  QLabel* rateUnitLabel() const { return m_rateUnit; }
  QLabel* basisLabel() const { return m_basis; }
  QLineEdit* minimumBox() const { return m_minimum; }
  QLineEdit* commentsBox() const { return m_comments; }
  QGroupBox* debugPanel() const { return m_debug; }
  QButtonGroup* panelButtons() const { return m_panels; }
  QPushButton* rateSheetButton() const { return m_rateSheetButton; }
  QPushButton* customerButton() const { return m_customerButton; }
  ui::BoundForm* manualForm() const { return m_manualForm; }
  ui::BoundForm* rateSheetForm() const { return m_rateSheetForm; }
  ui::BoundForm* customerForm() const { return m_customerForm; }

 private:
  void editOrder();
  void open();

  OrderContext& m_ctx;
  bool m_locked;
  std::unique_ptr<ui::DataSource> m_order;
  ui::CursorLease m_rates;
  RatingLookups m_lookups;
  QButtonGroup* m_panels = nullptr;
  QStackedWidget* m_stack = nullptr;
  QComboBox* m_zone = nullptr;
  QLabel* m_rateUnit = nullptr;
  QLabel* m_basis = nullptr;
  QLineEdit* m_minimum = nullptr;
  QLineEdit* m_comments = nullptr;
  QGroupBox* m_debug = nullptr;
  QPushButton* m_rateSheetButton = nullptr;
  QPushButton* m_customerButton = nullptr;
  ui::BoundForm* m_manualForm = nullptr;
  ui::BoundForm* m_rateSheetForm = nullptr;
  ui::BoundForm* m_customerForm = nullptr;
};

}  // namespace vantrel::orders
