// "Dimensional Weights": the order's six dimension lines (pieces, length,
// width, height in inches), the extra lines of "More DIMS", the cubic
// measures and the dimensional weight they give. OK writes DIM_1..DIM_6,
// the factor, DIM_WEIGHT and the cubic measures and runs RecalcProfit, so
// a chargeable weight of 0 takes the new dimensional weight. While the
// order is locked every box is read-only with blue text and nothing is
// written.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

#include "orders/dimensional_weight.h"
#include "orders/windows/order_context.h"
#include "ui/cursor_lease.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel::ui {
class DataGrid;
class DataSource;
class RecordNavigator;
}  // namespace vantrel::ui

namespace vantrel::orders {

// Runs the dialog on the order in use; returns QDialog::Accepted when the
// dimensions were saved.
int runDimensions(OrderContext& ctx, bool locked, QWidget* parent);

class DimensionsDialog : public QDialog {
  Q_OBJECT

 public:
  DimensionsDialog(OrderContext& ctx, bool locked, QWidget* parent = nullptr);
  ~DimensionsDialog() override;

  // line 0..5, part 0..3: pieces, length, width, height.
  QLineEdit* partBox(int line, int part) const { return m_parts[size_t(line)][size_t(part)]; }
  QLineEdit* lineTotalBox(int line) const { return m_lineTotals[size_t(line)]; }
  QLineEdit* factorBox() const { return m_factor; }
  QLabel* cubicInchesLabel() const { return m_cubicInches; }
  QLabel* cubicFeetLabel() const { return m_cubicFeet; }
  QLabel* cubicMetersLabel() const { return m_cubicMeters; }
  QLabel* dimWeightLabel() const { return m_dimWeight; }
  QPushButton* moreButton() const { return m_more; }
  int64_t total() const { return m_total; }

  // What leaving a box does: the line left (or none, -1) is computed again,
  // then the total and the measures shown below.
  void recalculate(int line);
  // "More": the extra lines of the order.
  void openMoreDims();
  // OK.
  void accept() override;

 private:
  std::array<DimensionParts, kDimensionLines> typedLines() const;
  void showMeasures();

  OrderContext& m_ctx;
  bool m_locked;
  ui::CursorLease m_order;
  ui::CursorLease m_dims;
  std::array<std::array<QLineEdit*, 4>, kDimensionLines> m_parts{};
  std::array<QLineEdit*, kDimensionLines> m_lineTotals{};
  std::array<int64_t, kDimensionLines> m_lineValues{};
  QLineEdit* m_factor = nullptr;
  QLabel* m_cubicInches = nullptr;
  QLabel* m_cubicFeet = nullptr;
  QLabel* m_cubicMeters = nullptr;
  QLabel* m_dimWeight = nullptr;
  QPushButton* m_more = nullptr;
  int64_t m_total = 0;
};

// "More DIMS": a grid over the order's DIMS rows with a navigator. A row's
// TOTAL follows its pieces and sizes as they are typed; closing posts the
// row being edited and sets TOTAL on every row. Read-only while locked.
class MoreDimsDialog : public QDialog {
  Q_OBJECT

 public:
  MoreDimsDialog(OrderContext& ctx, engine::Cursor& dims, bool locked, QWidget* parent = nullptr);
  ~MoreDimsDialog() override;

  ui::DataGrid* grid() const { return m_grid; }
  ui::RecordNavigator* navigator() const { return m_navigator; }
  ui::DataSource& source() const { return *m_source; }
  // The sum of every row's TOTAL once the window has closed.
  int64_t extraTotal() const { return m_extraTotal; }

  void done(int result) override;

 private:
  void followSizes();

  bool m_locked;
  std::unique_ptr<ui::DataSource> m_source;
  std::unique_ptr<engine::Cursor> m_reader;
  ui::DataGrid* m_grid = nullptr;
  ui::RecordNavigator* m_navigator = nullptr;
  int64_t m_extraTotal = 0;
};

}  // namespace vantrel::orders
