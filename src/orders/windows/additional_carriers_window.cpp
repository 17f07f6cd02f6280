/*
 * Lays out a non-modal dialog of edit boxes bound to the carrier fields of the current order,
 * through one DataSource on a lease of the Hawb cursor. The grid has two or four carriers, chosen
 * by ctx.options.moreCarriers. Every box goes into m_boxes, which feeds the money field list, the
 * box lookup and the audit lock rule. applyAuditRule runs once at construction, then on each
 * change the data source reports, on each show and whenever setOrderLocked is called. done posts
 * the order before the window may close.
 */
#include "orders/windows/additional_carriers_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "db/cursor_catalog.h"
#include "db/data_module.h"
#include "engine/text.h"
#include "orders/carrier_audit_rule.h"
#include "ui/bound_edits.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::orders {
namespace {

// Replaces the first '#' with the carrier number, so "AIR#_SERV" with carrier 2 gives "AIR2_SERV".
// With a pattern that has no '#', find returns npos and replace throws std::out_of_range.
std::string carrierField(const char* pattern, int carrier) {
  std::string field = pattern;
  field.replace(field.find('#'), 1, std::to_string(carrier));
  return field;
}

}  // namespace

AdditionalCarriersWindow::AdditionalCarriersWindow(OrderContext& ctx, bool orderLocked, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_orderLocked(orderLocked) {
  setObjectName(ctx.options.moreCarriers ? "TfrmMultiCarriers" : "TAddCarForm");
  setWindowTitle(tr("Additional Carriers"));
  // The dialog is deleted when it closes, and m_order and its cursor lease go with it.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  m_order = std::make_unique<ui::DataSource>(
      ui::CursorLease(ctx.data, "Hawb"), ctx.data.prompt(),
      ctx.options.autoEdit ? ui::DataSource::EditMode::kAutoEdit : ui::DataSource::EditMode::kExplicitEdit);

  auto* layout = new QVBoxLayout(this);
  if (ctx.options.moreCarriers) {
    buildFourCarriers(*layout);
  } else {
    buildTwoCarriers(*layout);
  }
  auto* ok = new QPushButton(tr("&OK"), this);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  // This list is built after both layouts, so every bound field is known; the data source is then
  // told which of those fields hold money.
  std::vector<std::string> money;
  for (ui::BoundControl* b : m_boxes)
    if (db::isMoneyField(b->fieldName())) money.push_back(b->fieldName());
  m_order->setMoneyFields(money);
  // Leaving an audit box writes the flag into the record, which reports a
  // field change: the rule follows every change of the order.
  connect(m_order.get(), &ui::DataSource::changed, this,
          ui::guarded(ctx.data.prompt(), [this] { applyAuditRule(); }));
  applyAuditRule();
}

AdditionalCarriersWindow::~AdditionalCarriersWindow() = default;

void AdditionalCarriersWindow::buildFourCarriers(QVBoxLayout& layout) {
  auto* intro = new QLabel(
      tr("Use this section to log other Airlines, Trucks, or services used for this shipment"), this);
  intro->setWordWrap(true);
  auto* grid = new QGridLayout;
  const QString columns[] = {tr("Service"), tr("Master WB #"), tr("Company"), tr("Charges"), tr("Audit")};
  for (int c = 0; c < 5; ++c) grid->addWidget(new QLabel(columns[c], this), 0, c + 1);
  // Row 0 holds the column headings and column 0 the carrier labels, so carrier n goes to row n-1
  // and its boxes start at column 1.
  for (int carrier = 2; carrier <= 5; ++carrier) {
    int row = carrier - 1;
    grid->addWidget(new QLabel(tr("Carrier %1").arg(carrier), this), row, 0);
    addBox(*grid, carrierField("AIR#_SERV", carrier), row, 1);
    addBox(*grid, carrierField("AIR#_AWBN", carrier), row, 2);
    addBox(*grid, carrierField("AIR#_TRUCK", carrier), row, 3, tr("If Trucked instead of Flown"));
    addBox(*grid, carrierField("AIR#_CHARG", carrier), row, 4);
    addBox(*grid, carrierField("AIR#_AUD", carrier), row, 5, tr("Enter Audit Code"));
  }
  layout.addWidget(intro);
  layout.addLayout(grid);
}

void AdditionalCarriersWindow::buildTwoCarriers(QVBoxLayout& layout) {
  auto* grid = new QGridLayout;
  const QString columns[] = {tr("Airline"),  tr("Service"), tr("AWB #"),     tr("Truck"),
                             tr("Rate CWT"), tr("Charges"), tr("Flight No"), tr("Audit")};
  for (int c = 0; c < 8; ++c) grid->addWidget(new QLabel(columns[c], this), 0, c + 1);
  for (int carrier = 2; carrier <= 3; ++carrier) {
    int row = carrier - 1;
    grid->addWidget(new QLabel(tr("Airline %1").arg(carrier), this), row, 0);
    addBox(*grid, carrierField("AIRLINE#", carrier), row, 1, tr("Enter Airline Code (or Trucker Below)"));
    addBox(*grid, carrierField("AIR#_SERV", carrier), row, 2);
    addBox(*grid, carrierField("AIR#_AWBN", carrier), row, 3);
    addBox(*grid, carrierField("AIR#_TRUCK", carrier), row, 4);
    addBox(*grid, carrierField("AIR#_RATE", carrier), row, 5);
    addBox(*grid, carrierField("AIR#_CHARG", carrier), row, 6);
    addBox(*grid, carrierField("AIR#_FLTNO", carrier), row, 7);
    addBox(*grid, carrierField("AIR#_AUD", carrier), row, 8);
  }
  layout.addLayout(grid);
}

ui::BoundControl* AdditionalCarriersWindow::addBox(QGridLayout& grid, const std::string& field, int row,
                                                   int column, const QString& hint) {
  // The field's definition on the order cursor decides both the kind of box (a number edit for
  // numeric fields) and its width.
  const engine::FieldDefinition& definition = m_order->cursor().field(m_order->cursor().fieldIndex(field));
  bool number = definition.type == engine::FieldType::kNumeric;
  ui::BoundLineEdit* edit =
      number ? new ui::BoundNumberEdit(*m_order, field, this) : new ui::BoundLineEdit(*m_order, field, this);
  edit->setObjectName(QString::fromStdString(field));
  // Codes stay narrow, names and numbers get room for what they hold.
  int chars = std::clamp(definition.width + 1, 4, 22);
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * chars + 8);
  if (definition.width <= 3) edit->setMaximumWidth(edit->minimumWidth());
  edit->setToolTip(hint);
  grid.addWidget(edit, row, column);
  m_boxes.push_back(edit);
  return edit;
}

// Scans only the boxes built for this variant and returns the first one whose field matches by
// engine::sameName.
ui::BoundControl* AdditionalCarriersWindow::box(std::string_view field) const {
  for (ui::BoundControl* b : m_boxes)
    if (engine::sameName(b->fieldName(), field)) return b;
  return nullptr;
}

void AdditionalCarriersWindow::setOrderLocked(bool locked) {
  m_orderLocked = locked;
  applyAuditRule();
}

void AdditionalCarriersWindow::showEvent(QShowEvent* event) {
  ui::runGuarded(m_ctx.data.prompt(), [this] { applyAuditRule(); });
  QDialog::showEvent(event);
}

void AdditionalCarriersWindow::applyAuditRule() {
  engine::Cursor& order = m_order->cursor();
  // There is nothing to read when the cursor is browsing with no record; in insert or edit state
  // the rule still runs.
  if (!order.hasRecord() && order.state() == engine::CursorState::kBrowse) return;
  auto locks = carrierAuditLocks(m_ctx.options.lockInvoiced, m_orderLocked, order.asString("AIR2_AUD"),
                                 order.asString("AIR3_AUD"));
  // When no lock set comes back, the boxes keep whatever locked state they already had.
  if (!locks) return;
  // Every box, in either variant, takes its locked state from the lock set by its field name.
  for (ui::BoundControl* b : m_boxes) b->setLocked(locks->locks(b->fieldName()));
}

void AdditionalCarriersWindow::done(int result) {
  // QDialog::done runs only when runGuarded reports that the post went through; otherwise the
  // error is shown and the dialog stays open.
  if (ui::runGuarded(m_ctx.data.prompt(), [this] { m_order->post(); })) QDialog::done(result);
}

}  // namespace vantrel::orders
