// The PO details window: the purchase-order numbers delivered under the
// order in use, one PO_DTL row each, in a grid filtered to the order.
// Modal, opened from the order form's PO "Input" button.
#pragma once

#include <QDialog>
#include <memory>

#include "orders/windows/order_context.h"

namespace vantrel::ui {
class DataGrid;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::orders {

class PoLinesDialog : public QDialog {
 public:
  PoLinesDialog(OrderContext& ctx, QWidget* parent = nullptr);
  ~PoLinesDialog() override;

  ui::DataGrid& grid() const { return *m_grid; }
  ui::RecordNavigator& navigator() const { return *m_navigator; }

  // Closing posts a pending line, then takes the filter off the shared
  // cursor before releasing it. A failing post is shown and the window
  // stays open.
  void done(int result) override;

 private:
  OrderContext& m_ctx;
  std::unique_ptr<engine::Cursor> m_reader;
  std::unique_ptr<ui::DataSource> m_lines;
  ui::DataGrid* m_grid = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
};

// Shows the window modally; returns the dialog's result.
int runPoLines(OrderContext& ctx, QWidget* parent);

}  // namespace vantrel::orders
