// The Additional Charges Form.
#include "orders/windows/more_charges_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "engine/text.h"
#include "orders/windows/rating_window_support.h"
#include "ui/bound_edits.h"
#include "ui/field_text.h"
#include "ui/prompt.h"

namespace vantrel::orders {

int runMoreCharges(OrderContext& ctx, bool locked, QWidget* parent) {
  int result = QDialog::Rejected;
  // Building the dialog runs inside the guard too, so a failure while opening the order source is
  // shown and Rejected is returned.
  ui::runGuarded(ctx.data.prompt(), [&] {
    MoreChargesDialog dialog(ctx, locked, parent);
    result = dialog.exec();
  });
  return result;
}

MoreChargesDialog::MoreChargesDialog(OrderContext& ctx, bool locked, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_locked(locked), m_order(orderSource(ctx)) {
  setObjectName("TfrmMoreChgs");
  setWindowTitle(tr("Additional Charges Form"));
  ui::Prompt& prompt = ctx.data.prompt();

  auto* lines = new QGridLayout;
  int column = 0;
  for (const char* caption : {"Description", "Scale", "Rate", "Amount"})
    lines->addWidget(new QLabel(tr(caption), this), 0, column++);
  for (int line = 2; line <= 4; ++line) {
    const std::string n = std::to_string(line);
    auto* description = new ui::BoundLineEdit(*m_order, "DESC_MIS" + n, this);
    description->setToolTip(tr("Additional Charges Description #%1").arg(line - 1));
    auto* scale = new ui::BoundLineEdit(*m_order, "SCALE_MIS" + n, this);
    scale->setUpperCase(true);
    scale->setToolTip(tr("Enter your Zone Code\nor M for Manual Override."));
    auto* rate = new ui::BoundNumberEdit(*m_order, "RATE_MIS" + n, this);
    auto* amount = new ui::BoundNumberEdit(*m_order, "WRATE_MIS" + n, this);
    // Only leaving a rate box recalculates; a change to an amount waits for closing.
    onLeave(
        rate, prompt, [this] { recalc(); }, rate);
    column = 0;
    for (ui::BoundLineEdit* box : {description, scale, static_cast<ui::BoundLineEdit*>(rate),
                                   static_cast<ui::BoundLineEdit*>(amount)}) {
      // Named after the field, so box() and lookups by name find it.
      box->setObjectName(QString::fromStdString(box->fieldName()));
      lines->addWidget(box, line - 1, column++);
      m_controls.push_back(box);
    }
  }

  auto* close = new QPushButton(tr("Close"), this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &MoreChargesDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lines);
  layout->addLayout(bottom);
  if (locked)
    for (ui::BoundControl* control : m_controls) control->setLocked(true);
}

MoreChargesDialog::~MoreChargesDialog() = default;

// Matches with engine::sameName and returns the first box that matches.
QWidget* MoreChargesDialog::box(std::string_view field) const {
  for (ui::BoundControl* control : m_controls)
    if (engine::sameName(control->fieldName(), field)) return control->widget();
  return nullptr;
}

void MoreChargesDialog::recalc() {
  // While locked nothing is written and RecalcProfit is not run.
  if (m_locked) return;
  // The typed text has to reach the record before RecalcProfit reads the record.
  m_order->updateRecord();
  m_ctx.recalc.recalcProfit();
}

void MoreChargesDialog::done(int result) {
  // A failure is shown and the window stays open. This holds for Cancel as well, since both end in
  // done().
  if (!ui::runGuarded(m_ctx.data.prompt(), [this] { recalc(); })) return;
  QDialog::done(result);
}

}  // namespace vantrel::orders
