// The rate selection dialog of the order's freight line.
#include "orders/windows/rate_selection_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "engine/cursor.h"
#include "engine/money.h"
#include "orders/road_distance.h"
#include "orders/windows/rating_window_support.h"
#include "ui/bound_control.h"
#include "ui/bound_form.h"
#include "ui/data_source.h"
#include "ui/lookup_list.h"
#include "ui/prompt.h"

namespace vantrel::orders {
namespace {

// This tooltip is shared by the rate boxes of the rate-sheet panel and the customer panel.
constexpr const char* kDefaultRateHint = "Blank field to load default rate";
constexpr const char* kCalculateHint = "View Calculated Rate (automatic on exit)";

// Maps a RATES row's RBASED_ON code to the caption shown after "Based On:". A code not in the
// table gives an empty string, so the label goes blank. For example, "WT" gives "Weight Rate by
// lb".
QString basisCaption(const std::string& basis) {
  static const std::pair<const char*, const char*> kCaptions[] = {
      {"FR", "Flat Rate"},         {"FP", "Flat Rate per piece"},
      {"WT", "Weight Rate by lb"}, {"WH", "Weight Rate by 100 weight"},
      {"UN", "By Unit"},           {"MI", "By Miles"},
      {"PC", "Percent of "}};
  for (const auto& [code, caption] : kCaptions)
    if (basis == code) return QString::fromLatin1(caption);
  return {};
}

}  // namespace

// Constructing the dialog can throw. So can anything during exec. In either case the prompt shows
// the error and Rejected is returned, because result keeps its starting value.
int runRateSelection(OrderContext& ctx, bool locked, QWidget* parent) {
  int result = QDialog::Rejected;
  ui::runGuarded(ctx.data.prompt(), [&] {
    RateSelectionDialog dialog(ctx, locked, parent);
    result = dialog.exec();
  });
  return result;
}

// m_order holds the Hawb cursor through orderSource for the dialog's whole life. m_rates leases
// tblRates on its DESC index, which feeds the description list below.
RateSelectionDialog::RateSelectionDialog(OrderContext& ctx, bool locked, QWidget* parent)
    : QDialog(parent),
      m_ctx(ctx),
      m_locked(locked),
      m_order(orderSource(ctx)),
      m_rates(ctx.data, "tblRates", "DESC"),
      m_lookups(ctx.data.database()) {
  setObjectName("TfrmRates");
  setWindowTitle(tr("Select rate type and amount"));
  ui::Prompt& prompt = ctx.data.prompt();
  // open() runs only for an unlocked order, and before any widget reads the record. This lets the
  // zone text and the starting panel see the filled RTYPE_AF and MILES. If it fails (for example,
  // the record is held elsewhere), the error is shown and the dialog is still built.
  if (!locked) ui::runGuarded(prompt, [this] { open(); });
  engine::Cursor& order = m_order->cursor();

  m_panels = new QButtonGroup(this);
  auto* choice = new QGroupBox(this);
  auto* choiceLayout = new QHBoxLayout(choice);
  int id = 0;
  // Button ids 0, 1 and 2 follow the Panel enum. They also match the order in which the panels are
  // added to m_stack below. choosePanel and panel() rely on both matches.
  for (const char* caption : {"Manual", "By Rate Sheet", "By Customer"}) {
    auto* button = new QRadioButton(tr(caption), choice);
    button->setEnabled(!locked);
    m_panels->addButton(button, id++);
    choiceLayout->addWidget(button);
  }

  // Manual: the freight typed by hand.
  m_manualForm =
      new ui::BoundForm(*m_order, {{"WRATE_AF", tr("Freight Charge")}, {"RNOTE_AF", tr("Note")}}, this);

  // By rate sheet.
  auto* sheetPanel = new QWidget(this);
  // The description choices are read from the rates cursor once, at construction. RATES rows added
  // while the dialog is open do not appear.
  ui::LookupList descriptions = ui::LookupList::fromCursor(m_rates.cursor(), "DESC", "DESC");
  m_rateSheetForm =
      new ui::BoundForm(*m_order,
                        {{"RDESC_AF", tr("Rate Description"), ui::FieldKind::kLookup, descriptions},
                         {"RATE_AF", tr("Rate")},
                         {"MILES", tr("Miles")},
                         {"CRG_WEIGHT", tr("Chargeable Weight")},
                         {"CNF_UNIT", tr("Unit")},
                         {"RNOTE_AF", tr("Note")},
                         {"WRATE_AF", tr("Freight Charge")}},
                        sheetPanel);
  m_rateSheetForm->widget("RATE_AF")->setToolTip(tr(kDefaultRateHint));
  m_basis = new QLabel(sheetPanel);
  m_basis->setObjectName("lblBasedOn");
  m_minimum = new QLineEdit(sheetPanel);
  m_minimum->setObjectName("edtMin");
  m_comments = new QLineEdit(sheetPanel);
  m_comments->setObjectName("edtComments");
  for (QLineEdit* box : {m_minimum, m_comments}) box->setReadOnly(true);
  m_rateSheetButton = new QPushButton(tr("View Calculated Rate"), sheetPanel);
  m_rateSheetButton->setToolTip(tr(kCalculateHint));
  auto* rowInfo = new QFormLayout;
  rowInfo->addRow(tr("Based On:"), m_basis);
  rowInfo->addRow(tr("Minimum:"), m_minimum);
  rowInfo->addRow(tr("Comments:"), m_comments);
  auto* sheetLayout = new QVBoxLayout(sheetPanel);
  sheetLayout->addWidget(m_rateSheetForm);
  sheetLayout->addLayout(rowInfo);
  sheetLayout->addWidget(m_rateSheetButton);
  QWidget* description = m_rateSheetForm->widget("RDESC_AF");
  // The info row is refreshed both when focus leaves the description box and when an entry is
  // picked from its list. showRateRow reads RDESC_AF from the record, not from the box text.
  onLeave(description, prompt, [this] { showRateRow(); });
  connect(static_cast<QComboBox*>(description), &QComboBox::activated, this,
          ui::guarded(prompt, [this] { showRateRow(); }));

  // By customer: the zone of the customer's tariff.
  auto* customerPanel = new QWidget(this);
  m_zone = new QComboBox(customerPanel);
  m_zone->setObjectName("cbxZone");
  m_zone->setEditable(true);
  m_zone->setInsertPolicy(QComboBox::NoInsert);
  // Zones Z1 to Z8 are offered. Because the box is editable with NoInsert, a typed zone such as
  // "7" is not added to the list, but it is still read back through currentText.
  for (int zone = 1; zone <= 8; ++zone) m_zone->addItem(QStringLiteral("Z%1").arg(zone));
  // The typed zone is limited to the width of the SCALE_AF field, so it always fits when it is
  // written back.
  m_zone->lineEdit()->setMaxLength(order.field(order.fieldIndex("SCALE_AF")).width);
  m_zone->setEditText(QString::fromStdString(order.asString("SCALE_AF")));
  // The rate-unit caption is chosen from the recalc settings once, when the dialog is built.
  // Changing the settings later needs a new dialog to show the change.
  m_rateUnit = new QLabel(ctx.recalc.settings().ratePerPound ? tr("Rate per lb") : tr("Rate per 100 wt"),
                          customerPanel);
  m_rateUnit->setObjectName("lblRateUnit");
  m_customerForm = new ui::BoundForm(*m_order,
                                     {{"RATE_AF", tr("Rate")},
                                      {"WRATE_AF", tr("Freight Charge")},
                                      {"CRG_WEIGHT", tr("Chargeable Weight")},
                                      {"CNF_UNIT", tr("Unit")},
                                      {"RNOTE_AF", tr("Note")}},
                                     customerPanel);
  QWidget* customerRate = m_customerForm->widget("RATE_AF");
  customerRate->setToolTip(tr(kDefaultRateHint));
  m_customerButton = new QPushButton(tr("View Calculated Rate"), customerPanel);
  m_customerButton->setToolTip(tr(kCalculateHint));
  auto* zoneRow = new QFormLayout;
  zoneRow->addRow(tr("Zone:"), m_zone);
  zoneRow->addRow(tr("Rate unit:"), m_rateUnit);
  auto* customerLayout = new QVBoxLayout(customerPanel);
  customerLayout->addLayout(zoneRow);
  customerLayout->addWidget(m_customerForm);
  customerLayout->addWidget(m_customerButton);
  customerLayout->addStretch();
  // Leaving the zone box reprices by customer. Leaving the customer rate box does the same, but it
  // passes that box's bound control. If the typed rate could not be stored, the repricing is
  // skipped.
  onLeave(m_zone, prompt, [this] { calculateByCustomer(); });
  onLeave(
      customerRate, prompt, [this] { calculateByCustomer(); }, m_customerForm->control("RATE_AF"));

  m_stack = new QStackedWidget(this);
  m_stack->addWidget(m_manualForm);
  m_stack->addWidget(sheetPanel);
  m_stack->addWidget(customerPanel);

  // Shown only while debug.txt is in the data folder.
  m_debug = new QGroupBox(tr("Debug"), this);
  m_debug->setObjectName("pnlDebug");
  auto* debugForm = new ui::BoundForm(*m_order,
                                      {{"SCALE_AF", "SCALE_AF", ui::FieldKind::kAuto, {}, true},
                                       {"RATE_AF", "RATE_AF", ui::FieldKind::kAuto, {}, true},
                                       {"RBASED_ON", "RBASED_ON", ui::FieldKind::kAuto, {}, true},
                                       {"WRATE_AF", "WRATE_AF", ui::FieldKind::kAuto, {}, true},
                                       {"RTYPE_AF", "RType_Af", ui::FieldKind::kAuto, {}, true}},
                                      m_debug);
  (new QVBoxLayout(m_debug))->addWidget(debugForm);
  // existingDataFile matches the name without regard to case. The panel is shown only when the
  // file exists at the moment the dialog is built.
  m_debug->setVisible(!existingDataFile(ctx.data, "debug.txt").empty());

  auto* continueButton = new QPushButton(tr("&Continue"), this);
  continueButton->setDefault(true);
  connect(continueButton, &QPushButton::clicked, this, &RateSelectionDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(continueButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(choice);
  layout->addWidget(m_stack);
  layout->addWidget(m_debug);
  layout->addLayout(bottom);

  const std::string source = order.asString("RTYPE_AF");
  // "C" starts on the customer panel and "R" on the rate sheet. Any other value starts on Manual,
  // including "M", an empty source on a locked order, or an unknown code such as "X".
  const Panel start = source == "C" ? kCustomer : source == "R" ? kRateSheet : kManual;
  // The panel is set directly, not through choosePanel, so building the dialog writes nothing
  // beyond what open() already wrote.
  m_panels->button(start)->setChecked(true);
  m_stack->setCurrentIndex(start);
  showRateRow();
  connect(m_panels, &QButtonGroup::idClicked, this,
          ui::guarded(prompt, [this](int chosen) { choosePanel(static_cast<Panel>(chosen)); }));
  connect(m_rateSheetButton, &QPushButton::clicked, this,
          ui::guarded(prompt, [this] { calculateByRateSheet(); }));
  connect(m_customerButton, &QPushButton::clicked, this,
          ui::guarded(prompt, [this] { calculateByCustomer(); }));

  // The radio buttons were already disabled when they were created. The zone box and both
  // calculate buttons are not bound to fields, so they are locked and disabled here by hand.
  if (locked) {
    ui::setControlsLocked(*this, true);
    setBoxLocked(m_zone, true);
    m_zone->setEnabled(false);
    m_rateSheetButton->setEnabled(false);
    m_customerButton->setEnabled(false);
  }
}

RateSelectionDialog::~RateSelectionDialog() = default;

// editOrder runs first, so a record held elsewhere aborts the whole fill. An empty rate source is
// derived from the zone: a non-empty zone other than "M" gives "C", as "Z3" → "C". An empty zone
// or "M" gives "M". MILES is overwritten with the road distance every time the dialog opens on an
// unlocked order.
void RateSelectionDialog::open() {
  engine::Cursor& order = m_order->cursor();
  editOrder();
  if (order.isEmpty("RTYPE_AF")) {
    const std::string zone = order.asString("SCALE_AF");
    order.setString("RTYPE_AF", !zone.empty() && zone != "M" ? "C" : "M");
  }
  order.setInteger("MILES", roadDistance(order, m_lookups));
  m_order->post();
}

// updateRecord writes any pending box text into the record before edit(). If edit() returns false,
// AbortOperation is thrown, which ends the guarded caller before any field is set.
void RateSelectionDialog::editOrder() {
  m_order->updateRecord();
  if (!m_order->edit()) throw engine::AbortOperation{};
}

RateSelectionDialog::Panel RateSelectionDialog::panel() const {
  return static_cast<Panel>(m_stack->currentIndex());
}

// The radio button and the stack are synced even on a locked order, so the view follows the
// choice. Only the write is skipped. Manual also resets SCALE_AF to "M". The other two panels
// leave the zone as it is.
void RateSelectionDialog::choosePanel(Panel chosen) {
  m_panels->button(chosen)->setChecked(true);
  m_stack->setCurrentIndex(chosen);
  if (m_locked) return;
  engine::Cursor& order = m_order->cursor();
  editOrder();
  switch (chosen) {
    case kManual:
      order.setString("RTYPE_AF", "M");
      order.setString("SCALE_AF", "M");
      break;
    case kRateSheet:
      order.setString("RTYPE_AF", "R");
      break;
    case kCustomer:
      order.setString("RTYPE_AF", "C");
      break;
  }
  // Choosing a panel posts the rate source but does not run recalcProfit. The freight is
  // recomputed by the calculate buttons and on close.
  m_order->post();
}

void RateSelectionDialog::calculateByRateSheet() {
  if (m_locked) return;
  engine::Cursor& order = m_order->cursor();
  editOrder();
  // A zero rate counts as blank and is loaded from the RATES row named by RDESC_AF. A non-zero
  // rate is kept as typed. If no row matches, the rate stays 0.
  if (order.asFloat("RATE_AF") == 0) {
    if (const engine::Cursor* row = m_lookups.rate(order.asString("RDESC_AF")))
      order.setFloat("RATE_AF", row->asFloat("RATE"));
  }
  order.setString("RTYPE_AF", "R");
  m_order->post();
  // recalcProfit prices the posted order. In the test, 30 lb at 0.50 is 15.00, which is raised to
  // the row's 20.00 minimum.
  m_ctx.recalc.recalcProfit();
}

void RateSelectionDialog::calculateByCustomer() {
  if (m_locked) return;
  engine::Cursor& order = m_order->cursor();
  editOrder();
  order.setString("RTYPE_AF", "C");
  // The zone is taken from the box's edit text with surrounding spaces trimmed. This can be a zone
  // that is not in the list.
  order.setString("SCALE_AF", m_zone->currentText().trimmed().toStdString());
  m_order->post();
  m_ctx.recalc.recalcProfit();
}

void RateSelectionDialog::showRateRow() {
  // When no RATES row matches RDESC_AF, all three boxes are cleared. A row's minimum is shown with
  // two decimals, for example 20 as "20.00".
  const engine::Cursor* row = m_lookups.rate(m_order->cursor().asString("RDESC_AF"));
  m_basis->setText(row ? basisCaption(row->asString("RBASED_ON")) : QString());
  m_minimum->setText(row ? QString::fromStdString(engine::moneyText(row->asFloat("MIN"), 2)) : QString());
  m_comments->setText(row ? QString::fromStdString(row->asString("COMMENTS")) : QString());
}

// A locked order closes without writing anything. Otherwise, updateRecord runs on its own first:
// if it fails, done returns without closing, so the bad text stays in its box.
void RateSelectionDialog::done(int result) {
  if (!m_locked) {
    ui::Prompt& prompt = m_ctx.data.prompt();
    // A box whose text cannot be stored keeps it for correcting.
    if (!ui::runGuarded(prompt, [this] { m_order->updateRecord(); })) return;
    // Errors in this second block are shown but do not stop the close. If edit() returns false,
    // the block ends with nothing written and the dialog still closes.
    ui::runGuarded(prompt, [this] {
      engine::Cursor& order = m_order->cursor();
      if (!m_order->edit()) return;  // held by another user: said so, nothing to write
      switch (panel()) {
        case kCustomer:
          order.setString("RTYPE_AF", "C");
          order.setString("SCALE_AF", m_zone->currentText().trimmed().toStdString());
          break;
        case kRateSheet:
          order.setString("RTYPE_AF", "R");
          // Closing on the rate-sheet panel marks the zone "RS". choosePanel and
          // calculateByRateSheet leave the zone unchanged.
          order.setString("SCALE_AF", "RS");
          break;
        case kManual:
          order.setString("RTYPE_AF", "M");
          order.setString("SCALE_AF", "M");
          break;
      }
      m_order->post();
      m_ctx.recalc.recalcProfit();
    });
  }
  QDialog::done(result);
}

}  // namespace vantrel::orders
