/*
 * Lets a clerk choose a customer and type payments against that customer's invoiced orders. The
 * customer box holds a four-column table model; choosing an entry posts any pending edit,
 * refilters both HAWB cursors (the edited one and the grid's reader) to that customer's invoiced
 * orders, and reloads the grid. m_shownIndex remembers the customer the grid shows, so a failed
 * switch puts the box back and unknown typed text falls back to it. Closing posts too, and the
 * window stays open if that post fails.
 */
#include "billing/windows/payments_window.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "billing/receivables.h"
#include "db/cursor_catalog.h"
#include "db/data_module.h"
#include "engine/database.h"
#include "engine/text.h"
#include "orders/order_lock_rule.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"
#include "ui/upper_case_typing.h"

namespace vantrel::billing {
namespace {

// Column order of the customer model; kColumns gives its width.
enum CustomerColumn { kNumber, kName, kCity, kState, kColumns };

// Trimmed so the typed number and the listed one compare equal in findText.
QString text(const engine::Cursor& c, const char* field) {
  return QString::fromStdString(engine::trimmed(c.asString(field)));
}

}  // namespace

PaymentsWindow::PaymentsWindow(db::DataModule& data, bool lockInvoicedOption, QWidget* parent)
    : QDialog(parent), m_data(data) {
  setObjectName("TfrmPayments");
  setWindowTitle(tr("Invoice Payment"));
  setModal(true);
  ui::Prompt& prompt = data.prompt();

  m_customer = new QComboBox(this);
  m_customer->setObjectName("lupCustomer");
  m_customer->setMinimumContentsLength(10);
  // The number is typed (upper case, completed from the list) or picked
  // from the drop-down list; Enter on a known number or a pick shows it.
  m_customer->setEditable(true);
  m_customer->setInsertPolicy(QComboBox::NoInsert);
  QLineEdit* typed = m_customer->lineEdit();
  // Eight characters, the width of CUST_NUM.
  typed->setMaxLength(8);  // CUST_NUM
  ui::typeInUpperCase(*typed);
  // Leaving the box with Tab chooses a known number too; an unknown one
  // gives way to the customer shown.
  connect(typed, &QLineEdit::editingFinished, this, [this] {
    // findText matches the whole text exactly; with no customer shown yet (m_shownIndex below 0)
    // unknown text is cleared.
    const int found = m_customer->findText(m_customer->currentText());
    if (found >= 0)
      m_customer->setCurrentIndex(found);
    else
      m_customer->setEditText(m_shownIndex < 0 ? QString() : m_customer->itemText(m_shownIndex));
  });
  // A table view as the popup shows all four columns; it is parented to the box.
  auto* list = new QTableView(m_customer);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->horizontalHeader()->setStretchLastSection(true);
  list->setMinimumWidth(560);
  m_customer->setView(list);
  m_name = new QLabel(this);
  m_name->setObjectName("lblCustName");
  m_name->setMinimumWidth(260);
  fillCustomers();

  m_orders = data.database().open("HAWB");
  // Both cursors list by invoice number, so the grid and its reader keep the same order.
  m_orders->setIndex("INV_NUMC");
  m_reader = data.database().open("HAWB", {false, true});
  m_reader->setIndex("INV_NUMC");
  // Nothing is listed until a customer is chosen.
  filterInvoicedOrders(*m_orders, "");
  filterInvoicedOrders(*m_reader, "");
  // Placed on the first row before the DataSource binds to the cursor.
  m_orders->first();
  m_source = std::make_unique<ui::DataSource>(*m_orders, prompt);
  m_source->setMoneyFields(db::moneyFields(*m_orders));
  // Every order listed is invoiced.
  orders::OrderLockFacts facts;
  facts.lockInvoicedOption = lockInvoicedOption;
  facts.invoiced = true;
  facts.userLevel = data.user().level;
  // INV_DATE is read-only only when the lock rule, given an invoiced order, this option and the
  // user's level, says so; every other column's lock is fixed.
  const bool dateLocked = orders::decideOrderLock(facts).field("INV_DATE") == orders::FieldLock::kReadOnly;
  m_grid = new ui::DataGrid(*m_source, *m_reader,
                            {{"CUST_NUM", tr("CUSTOMER#"), 0, true},
                             {"ORDER_NUM", tr("ORDER#"), 0, true},
                             {"INV_NUMC", tr("INVOICE#"), 0, true},
                             {"INV_DATE", tr("INVOICE DATE"), 0, dateLocked},
                             {"INV_AMT", tr("INVOICE AMOUNT"), 0, true},
                             {"INV_AMT_PD", tr("AMOUNT PAID")},
                             {"INV_PD_D", tr("PAID DATE")},
                             {"INV_PD_REF", tr("PAID REFERENCE")}},
                            this);
  m_grid->setObjectName("grdPayments");
  m_navigator = new ui::RecordNavigator(
      *m_source, {ui::NavigatorButton::kPost, ui::NavigatorButton::kCancel, ui::NavigatorButton::kRefresh},
      this);

  // setCurrentIndex also fires this signal, so chooseCustomer and a Tab-completed number go
  // through customerPicked as well.
  connect(m_customer, &QComboBox::currentIndexChanged, this, &PaymentsWindow::customerPicked);
  // A customer chosen: straight on to typing payments.
  connect(m_customer, &QComboBox::activated, this, [this] { m_grid->view().setFocus(); });
  auto* close = new QPushButton(tr("&Close"), this);
  close->setObjectName("btnClose");
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, [this] { accept(); });

  auto* top = new QHBoxLayout;
  auto* label = new QLabel(tr("Customer #"), this);
  label->setBuddy(m_customer);
  top->addWidget(label);
  top->addWidget(m_customer);
  top->addWidget(m_name, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_navigator);
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_grid, 1);
  layout->addLayout(bottom);

  // The window is capped to the screen less a margin: 900 by 600 available gives a bound of 860 by
  // 520, so 860 by 480.
  QSize size(980, 480);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 80));
  resize(size);
  m_customer->setFocus();
}

PaymentsWindow::~PaymentsWindow() {
  // The grid and the navigator hold the source and the cursors: they go first.
  delete m_grid;
  delete m_navigator;
}

void PaymentsWindow::fillCustomers() {
  // Parented to the box, which owns the model from then on.
  auto* model = new QStandardItemModel(0, kColumns, m_customer);
  model->setHorizontalHeaderLabels({tr("CUSTOMER#"), tr("NAME"), tr("CITY"), tr("STATE")});
  auto customers = m_data.database().open("CUSTOMER", {false, true});
  customers->setIndex("CUST_NUM");
  for (customers->first(); !customers->eof(); customers->next()) {
    QList<QStandardItem*> row;
    for (const char* field : {"CUST_NUM", "NAME", "CITY_ST", "STATE"})
      row << new QStandardItem(text(*customers, field));
    model->appendRow(row);
  }
  m_customer->setModel(model);
  m_customer->setModelColumn(kNumber);
  // Index -1 leaves no customer chosen, matching the empty grid the constructor sets up.
  m_customer->setCurrentIndex(-1);
  auto* view = static_cast<QTableView*>(m_customer->view());
  view->resizeColumnsToContents();
}

// True only when the grid now shows that customer: false for a number not listed, and false when
// the switch failed and the box was put back.
bool PaymentsWindow::chooseCustomer(const std::string& customer) {
  const int index = m_customer->findText(QString::fromStdString(engine::trimmed(customer)));
  if (index < 0) return false;
  m_customer->setCurrentIndex(index);
  return m_shownIndex == index;
}

void PaymentsWindow::customerPicked(int index) {
  // Choosing the customer already shown neither posts nor reloads.
  if (index == m_shownIndex) return;
  // The pending edit is posted before the filter moves the cursors, so a payment typed for the
  // last customer is kept; if post or filtering throws, runGuarded returns false.
  const bool shown = ui::runGuarded(m_data.prompt(), [&] {
    m_source->post();
    const std::string customer = index < 0 ? "" : m_customer->itemText(index).toStdString();
    filterInvoicedOrders(*m_orders, customer);
    filterInvoicedOrders(*m_reader, customer);
    m_orders->first();
  });
  if (!shown) {
    // Signals are blocked so putting the old index back does not call customerPicked again.
    const QSignalBlocker block(m_customer);
    m_customer->setCurrentIndex(m_shownIndex);
    return;
  }
  m_shownIndex = index;
  auto* model = static_cast<QStandardItemModel*>(m_customer->model());
  m_name->setText(index < 0 ? QString() : model->item(index, kName)->text());
  // The grid reloads only after a successful switch, showing the new customer's orders.
  m_grid->model().reload();
}

// Every way the dialog ends, Close or reject alike, comes through done, so a pending payment is
// posted first; a failed post keeps the window open.
void PaymentsWindow::done(int result) {
  if (!ui::runGuarded(m_data.prompt(), [this] { m_source->post(); })) return;
  QDialog::done(result);
}

}  // namespace vantrel::billing
