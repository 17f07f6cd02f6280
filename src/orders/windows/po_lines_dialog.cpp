/*
 * Shows, in a modal grid, the PO_DTL rows of the order that is current on the Hawb cursor. Edits
 * go through a leased tblPODtl cursor wrapped in a DataSource. The grid reads its rows through its
 * own PO_DTL cursor, which has the same ORDER_NUM filter. Closing first posts any pending line,
 * then clears the filter on the leased cursor. If that fails, the error is shown and the dialog
 * stays open.
 */
#include "orders/windows/po_lines_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "engine/database.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::orders {
namespace {

// This one-parameter filter is shared by both cursors. Each binds the same order number, so the
// edited rows and the displayed rows stay the same set.
constexpr const char* kOrderFilter = "ORDER_NUM = ?";

}  // namespace

PoLinesDialog::PoLinesDialog(OrderContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  setObjectName("TfrmPODtl");
  ui::Prompt& prompt = ctx.data.prompt();
  // The order number is read once, at construction. Moving Hawb later does not change this
  // window's title or its filters.
  std::string order = ctx.data.cursor("Hawb").asString("ORDER_NUM");
  setWindowTitle(tr("PO#s for Waybill# ") + QString::fromStdString(order));

  ui::CursorLease lease(ctx.data, "tblPODtl", "ORDER_NUM");
  lease->setFilter(kOrderFilter, {engine::Value(order)});
  lease->first();
  // The lease is moved into the DataSource, which owns it from here on. The local lease must not
  // be used after this line.
  m_lines = std::make_unique<ui::DataSource>(std::move(lease), prompt);
  // The grid reads its rows through a cursor of its own, filtered the same way.
  m_reader = ctx.data.database().open("PO_DTL", {false, true});
  m_reader->setIndex("ORDER_NUM");
  m_reader->setFilter(kOrderFilter, {engine::Value(order)});

  m_grid = new ui::DataGrid(*m_lines, *m_reader,
                            {{"PO_NUM", tr("PO#")},
                             {"DEPT_NUM", tr("PO DEPARTMENT#")},
                             {"PIECES", tr("PO PIECES")},
                             {"CTN_COUNT", tr("CARTON COUNT")},
                             {"WEIGHT", tr("WEIGHT")}},
                            this);
  m_navigator = new ui::RecordNavigator(
      *m_lines,
      {ui::NavigatorButton::kInsert, ui::NavigatorButton::kDelete, ui::NavigatorButton::kEdit,
       ui::NavigatorButton::kPost, ui::NavigatorButton::kRefresh},
      this);

  auto* close = new QPushButton(tr("&Close"), this);
  connect(close, &QPushButton::clicked, this, [this] { accept(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_navigator);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);
  resize(760, 320);
}

PoLinesDialog::~PoLinesDialog() = default;

// runGuarded returns false when the action throws, and the prompt shows the error. Only a
// successful post and filter clear let QDialog::done close the window. Otherwise the user can
// correct the line and close again.
void PoLinesDialog::done(int result) {
  bool saved = ui::runGuarded(m_ctx.data.prompt(), [this] {
    m_lines->post();
    // The filter is cleared after the post succeeds. If the post throws, the filter is still on
    // while the window stays open.
    m_lines->cursor().clearFilter();
  });
  if (saved) QDialog::done(result);
}

// The dialog lives on the stack. Its lease and reader cursor are released as soon as exec returns.
int runPoLines(OrderContext& ctx, QWidget* parent) {
  PoLinesDialog dialog(ctx, parent);
  return dialog.exec();
}

}  // namespace vantrel::orders
