/*
 * Shows and edits the export declaration row of the order in use, plus the order's cubic meters
 * and release date, through two data sources: one over the Internat cursor and one over Hawb,
 * whose edit mode follows the autoEdit option. Opening the window never creates the row; an event
 * filter on every box bound to the international source catches the first key or click that would
 * change it and appends the row then, provided the order has a record. The declared-value label is
 * worked out again on each change signal of the international source. Closing posts the
 * international row, then the order, and puts the order back into edit mode.
 */
#include "orders/windows/international_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "db/data_module.h"
#include "engine/database.h"
#include "ui/bound_edits.h"
#include "ui/bound_form.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::orders {
namespace {

// Boxes bound to the INTERNAT row above the declaration lines. Every one is watched by the event
// filter, so a click on the NDR checkbox also creates the row.
const std::vector<ui::FormField> kShipmentFields = {
    {"DEL_CNTRY", "Enter Delivery Country"},
    {"ECCN", "ECCN"},
    {"EXP_LIC", "Export License #"},
    {"EIN_NUM", "EIN #"},
    {"PTOFORIG", "Pt Of Orig"},
    {"INS_VAL", "Insured Value for Customs"},
    {"NDR", "No Declaration Required"},
};

// Bound to the order (Hawb), not to INTERNAT. These boxes are not watched, so typing in them never
// creates an international row.
const std::vector<ui::FormField> kOrderFields = {
    {"CUBICMETER", "Cubic Meter"},
    {"RELEASEDD", "Release Date"},
};

// One column of the declaration lines: the field of line 1; lines 2 to 4
// add their number to it.
struct LineColumn {
  const char* field;
  const char* caption;
  // True gives a BoundNumberEdit instead of a plain line edit.
  bool number;
};

// Seven columns; the table shows them left to right, and the total label lines up under the last
// one, EXD_VAL.
const LineColumn kLineColumns[] = {
    {"EXD_DF", "D/F", false},      {"EXD_SCHED", "Schedule B #", false}, {"EXD_DESC", "Description", false},
    {"EXD_CHECK", "Check", false}, {"EXD_QTY", "Quantity", false},       {"EXD_KILO", "Kilos", true},
    {"EXD_VAL", "Value $", true},
};

constexpr int kLines = 4;

std::string lineField(const char* field, int line) {
  return line == 1 ? std::string(field) : std::string(field) + std::to_string(line);
}

// The key test of the bound controls, so the row appears on exactly the
// keys that would change a box.
struct ChangingKey : ui::BoundControl {
  using BoundControl::isChangingKey;
};

}  // namespace

InternationalDataDialog::InternationalDataDialog(OrderContext& ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx) {
  setObjectName("TInternationalForm");
  setWindowTitle(tr("International Data"));
  ui::Prompt& prompt = ctx.data.prompt();
  // Both data sources must exist before the forms below, which bind to them.
  m_internat = std::make_unique<ui::DataSource>(ui::CursorLease(ctx.data, "Internat"), prompt);
  m_order = std::make_unique<ui::DataSource>(
      ui::CursorLease(ctx.data, "Hawb"), prompt,
      ctx.options.autoEdit ? ui::DataSource::EditMode::kAutoEdit : ui::DataSource::EditMode::kExplicitEdit);

  auto* shipment = new ui::BoundForm(*m_internat, kShipmentFields, this);
  // Watching the shipment boxes lets a first change there create the missing row.
  for (ui::BoundControl* control : shipment->controls()) control->widget()->installEventFilter(this);
  QWidget* lines = buildDeclarationLines();
  auto* order = new ui::BoundForm(*m_order, kOrderFields, this);

  auto* close = new QPushButton(tr("&Close"), this);
  // Close goes through accept() and so through done(), where the posting happens.
  connect(close, &QPushButton::clicked, this, [this] { accept(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(shipment);
  layout->addWidget(lines);
  layout->addWidget(order);
  layout->addLayout(buttons);

  connect(m_internat.get(), &ui::DataSource::changed, this, [this] { showTotal(); });
  showTotal();
}

InternationalDataDialog::~InternationalDataDialog() = default;

QWidget* InternationalDataDialog::buildDeclarationLines() {
  auto* box = new QGroupBox(tr("Export Declaration"), this);
  auto* grid = new QGridLayout(box);
  int column = 0;
  for (const LineColumn& c : kLineColumns) grid->addWidget(new QLabel(tr(c.caption), box), 0, column++);
  for (int line = 1; line <= kLines; ++line) {
    column = 0;
    for (const LineColumn& c : kLineColumns) {
      std::string field = lineField(c.field, line);
      ui::BoundLineEdit* edit = c.number ? new ui::BoundNumberEdit(*m_internat, field, box)
                                         : new ui::BoundLineEdit(*m_internat, field, box);
      // Named after the field, so a box can be found by its field name, such as "EXD_VAL2".
      edit->setObjectName(QString::fromStdString(field));
      edit->installEventFilter(this);
      grid->addWidget(edit, line, column++);
    }
  }
  m_total = new QLabel(box);
  m_total->setObjectName("DecValCus");
  m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(new QLabel(tr("Total Value $"), box), kLines + 1, column - 2);
  grid->addWidget(m_total, kLines + 1, column - 1);
  grid->setColumnStretch(1, 2);
  grid->setColumnStretch(2, 3);
  return box;
}

QString InternationalDataDialog::totalText() const { return m_total->text(); }

// With no row and the cursor in browse there are no fields to read, so "0" is shown. Otherwise
// each value is cut to its whole part before it is added: 10.9 and 5.5 give 15, not 16. A row just
// appended in insert state is summed too.
void InternationalDataDialog::showTotal() {
  engine::Cursor& internat = m_internat->cursor();
  if (!internat.hasRecord() && internat.state() == engine::CursorState::kBrowse) {
    m_total->setText("0");
    return;
  }
  double total = 0;
  for (int line = 1; line <= kLines; ++line)
    total += std::trunc(internat.asFloat(lineField("EXD_VAL", line)));
  m_total->setText(QString::number(total, 'f', 0));
}

// A key counts as a change when the bound controls' own key test says so, or when it is Space on a
// checkbox. A mouse press counts only on a checkbox, because a click into a line edit changes
// nothing. The event is always passed on, so the box still gets the key once the row exists.
bool InternationalDataDialog::eventFilter(QObject* watched, QEvent* event) {
  bool changing = false;
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    changing =
        ChangingKey::isChangingKey(key) || (qobject_cast<QCheckBox*>(watched) && key->key() == Qt::Key_Space);
  } else if (event->type() == QEvent::MouseButtonPress) {
    changing = qobject_cast<QCheckBox*>(watched) != nullptr;
  }
  if (changing) ui::runGuarded(m_ctx.data.prompt(), [this] { createRowIfMissing(); });
  return QDialog::eventFilter(watched, event);
}

void InternationalDataDialog::createRowIfMissing() {
  engine::Cursor& internat = m_internat->cursor();
  // A cursor already inserting or editing means the row is on its way, so repeated keys never
  // append a second one.
  if (internat.hasRecord() || internat.state() != engine::CursorState::kBrowse) return;
  // With no order record the new row would have no order to belong to.
  if (!m_order->cursor().hasRecord()) return;
  // The data module's new-row rule fills ORDER_NUM, the EIN of the order's
  // own customer and NDR.
  internat.append();
}

// Both OK and Cancel end here, so Cancel posts too. edit() after the order's post leaves Hawb in
// edit mode for the order form.
void InternationalDataDialog::done(int result) {
  bool saved = ui::runGuarded(m_ctx.data.prompt(), [this] {
    m_internat->post();
    m_order->post();
    m_order->edit();
  });
  if (saved) QDialog::done(result);
}

int runInternationalData(OrderContext& ctx, QWidget* parent) {
  // The dialog lives on the stack, so its data sources and their cursor leases go when exec()
  // returns.
  InternationalDataDialog dialog(ctx, parent);
  return dialog.exec();
}

}  // namespace vantrel::orders
