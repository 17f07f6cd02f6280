/*
 * A modal dialog for finding or adding an order: a browse cursor on the shared HawbSrch lease
 * feeds a read-only grid and an incremental search box, and a combo picks the index the box
 * searches. Choosing a row (Select, grid activation or a text search) moves the main Hawb cursor
 * to the same record number, stores the order in the shared session and tells the host form. Add
 * takes a drawn or typed number and appends an order. The dialog ends with an OrderSearchResult
 * code: kOk for a choice, kYes for an add, kCancel for Cancel.
 */
#include "orders/windows/order_search_window.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/cursor_catalog.h"
#include "db/data_module.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/expression.h"
#include "orders/new_order.h"
#include "orders/windows/order_context.h"
#include "orders/windows/order_form_host.h"
#include "orders/windows/text_search_window.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"
#include "ui/search_box.h"

namespace vantrel::orders {
namespace {

// Under a date order a part of a date means nothing: the search box moves
// the cursor only when it holds a full date or nothing.
constexpr int kFullDateLength = 10;  // mm/dd/yyyy

// Only read-only and satellite-office levels are limited, and only when an office is set; such a
// user with no office sees every order.
bool seesOnlyOwnOffice(const db::CurrentUser& user) {
  return (user.level == db::kLevelReadOnly || user.level == db::kLevelSatelliteOffice) &&
         !user.satelliteOffice.empty();
}

}  // namespace

// The combo is filled from this table in order, so a combo position is also an index here. Entry 0
// must stay ORDER_NUM because textSearchEnded looks up order numbers after setOrder(0).
const std::vector<OrderSortOrder>& orderSortOrders() {
  static const std::vector<OrderSortOrder> orders = {
      {"Order Number", "ORDER_NUM", false},
      {"Master Waybill Number", "AIR_AWBNUM", false},
      {"Customer Number", "CUST_NUM", false},
      {"Consignee", "DEL_NAME", false},
      {"Sales Rep", "CCN", false},
      {"Invoice Number", "INV_NUMC", false},
      {"Status Code", "STATUS", false},
      {"Order Date", "ORDER_DATE", true},
      {"Invoice Date", "INV_DATE", true},
  };
  return orders;
}

OrderSearchWindow::OrderSearchWindow(OrderContext& context, OrderFormHost* host, QWidget* parent)
    : QDialog(parent), m_context(context), m_host(host), m_customer(context.data, "Customer") {
  setObjectName("THAWBSearch");
  setWindowTitle(tr("Select an order"));
  setModal(true);
  db::DataModule& data = context.data;
  ui::Prompt& prompt = data.prompt();
  db::postChangesFirst(m_customer.cursor());

  m_browse = std::make_unique<ui::DataSource>(ui::CursorLease(data, "HawbSrch", "ORDER_NUM"), prompt,
                                              ui::DataSource::EditMode::kExplicitEdit);
  m_browse->setMoneyFields(db::moneyFields(m_browse->cursor()));
  engine::Cursor& browse = m_browse->cursor();
  // The filter is set before first(), so the browse opens on a record this office may see.
  if (seesOnlyOwnOffice(data.user())) {
    m_office = data.user().satelliteOffice;
    // The grid's reader copies this text, so the office goes in as a quoted literal.
    browse.setFilter("SAT = " + engine::quoteLiteral(m_office));
  }
  browse.first();
  // The grid reads its cells through this separate HAWB handle on the ORDER_NUM index, not through
  // the browse cursor.
  m_reader = data.database().open("HAWB", {false, true});
  m_reader->setIndex("ORDER_NUM");

  const bool addAllowed = context.session.addAllowed;
  m_label = new QLabel(
      addAllowed ? tr("Type Order # to Find (or press Add Button)") : tr("Type Waybill # to Find"), this);
  m_box = new ui::IncrementalSearchBox(*m_browse, this);
  // With a date order, four typed characters leave the cursor where it is, while ten characters or
  // an empty box move it; other orders search on every change.
  m_box->setSearchWhen([this](const QString& text) {
    return !m_dateOrder || text.isEmpty() || text.size() == kFullDateLength;
  });
  m_box->setUpperCase(true);
  m_label->setBuddy(m_box);
  auto* sortLabel = new QLabel(tr("Select Sort Order"), this);
  m_sort = new QComboBox(this);
  for (const OrderSortOrder& o : orderSortOrders()) m_sort->addItem(tr(o.caption));
  sortLabel->setBuddy(m_sort);
  m_partsButton = new QPushButton(tr("&Part #s"), this);
  m_partsButton->setToolTip(tr("Search based on Part #"));
  // The button is only shown when formKind is a blank character, and even then it stays disabled.
  m_partsButton->setVisible(context.options.formKind == ' ');
  // The part-number search belongs to the warehouse, which is not built yet.
  m_partsButton->setEnabled(false);
  auto* textButton = new QPushButton(tr("Text &Search"), this);
  textButton->setToolTip(tr("Search on multiple fields"));

  m_grid = new ui::DataGrid(*m_browse, *m_reader,
                            {{"ORDER_NUM", tr("Order #")},
                             {"ORDER_DATE", tr("Order Date")},
                             {"CUST_NUM", tr("Customer")},
                             {"AIR_AWBNUM", tr("Master WB#")},
                             {"ORIGIN", tr("Origin")},
                             {"PIK_NAME", tr("Pickup From")},
                             {"DEST", tr("Dest")},
                             {"DEL_NAME", tr("Deliver To")},
                             {"PO_NUM", tr("PO #")},
                             {"INV_DATE", tr("Invoice Date")},
                             {"INV_NUMC", tr("Invoice #")},
                             {"INV_AMT", tr("Amount")},
                             {"CCN", tr("Sales Rep")},
                             {"DEL_SHOW", tr("Del. Reference")},
                             {"AIR_TRUCK", tr("Carrier")},
                             {"STATUS", tr("Status")}},
                            this);
  m_grid->setReadOnly(true);
  m_box->setNavigationTarget(m_grid);
  m_navigator = new ui::RecordNavigator(
      *m_browse,
      {ui::NavigatorButton::kFirst, ui::NavigatorButton::kPrior, ui::NavigatorButton::kNext,
       ui::NavigatorButton::kLast, ui::NavigatorButton::kRefresh},
      this);

  auto* selectButton = new QPushButton(tr("&Select"), this);
  selectButton->setToolTip(tr("Choose a Waybill # and continue"));
  selectButton->setDefault(true);
  m_addButton = new QPushButton(tr("&Add"), this);
  m_addButton->setToolTip(tr("Will auto-number unless you enter a Waybill #"));
  m_addButton->setAutoDefault(false);
  m_addButton->setVisible(addAllowed);
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  cancelButton->setToolTip(tr("Back to the main menu"));
  cancelButton->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(m_label);
  top->addWidget(m_box, 1);
  top->addWidget(sortLabel);
  top->addWidget(m_sort);
  top->addWidget(m_partsButton);
  top->addWidget(textButton);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_navigator);
  bottom->addStretch();
  bottom->addWidget(selectButton);
  bottom->addWidget(m_addButton);
  bottom->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_grid, 1);
  layout->addLayout(bottom);

  // Cancel is not wrapped in ui::guarded like the other handlers and goes straight to the
  // overridden reject.
  connect(m_sort, &QComboBox::activated, this, ui::guarded(prompt, [this](int i) { setOrder(i); }));
  connect(textButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { textSearch(); }));
  connect(m_grid, &ui::DataGrid::recordActivated, this, ui::guarded(prompt, [this] { select(); }));
  connect(selectButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { select(); }));
  connect(m_addButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { add(); }));
  connect(cancelButton, &QPushButton::clicked, this, &OrderSearchWindow::reject);
  // changeEvent applies this same rectangle again each time the dialog is activated.
  setGeometry(25, 110, 900, 400);
  m_box->setFocus();
}

OrderSearchWindow::~OrderSearchWindow() {
  // HawbSrch is shared: the next user of it starts without this user's office filter.
  if (!m_office.empty()) m_browse->cursor().clearFilter();
}

engine::Cursor& OrderSearchWindow::browseCursor() const { return m_browse->cursor(); }

// While the order form is open the form's own Hawb cursor is used, so a choice moves the form too.
// Otherwise a private lease is opened on first use and reused for the rest of the dialog's life.
engine::Cursor& OrderSearchWindow::mainCursor() {
  if (m_context.session.formOpen) return m_context.data.cursor("Hawb");
  if (!m_hawb) m_hawb.emplace(m_context.data, "Hawb", "ORDER_NUM");
  return m_hawb->cursor();
}

void OrderSearchWindow::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Each activation also clears openedFromDispatch in the shared session.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    m_context.session.openedFromDispatch = false;
    setGeometry(25, 110, 900, 400);
  }
}

// position must be a valid table index, since at() throws otherwise. The combo index is set here
// too because textSearchEnded calls this without the combo. m_dateOrder changes before the box's
// order, so the box applies the new order's date rule.
void OrderSearchWindow::setOrder(int position) {
  const OrderSortOrder& o = orderSortOrders().at(static_cast<size_t>(position));
  m_sort->setCurrentIndex(position);
  m_dateOrder = o.date;
  m_box->changeOrder(o.tag);
  m_grid->showColumn(o.tag);  // the column the box now searches
}

void OrderSearchWindow::select() {
  // Pending browse changes are posted first, so the record number read below is current.
  m_browse->post();
  engine::Cursor& browse = m_browse->cursor();
  if (!browse.hasRecord()) return;
  engine::Cursor& hawb = mainCursor();
  db::postChangesFirst(hawb);
  // This relies on the browse and Hawb cursors numbering records alike. If the move fails, the
  // dialog stays open and the session is unchanged.
  if (!hawb.gotoRecord(browse.recordNumber())) return;
  OrderSession& session = m_context.session;
  session.chosenOrder = orderNumberKey(browse.asString("ORDER_NUM"));
  if (m_host) {
    // openFormOnChoice opens the form once and is then cleared; after showOrderForm, formOpen may
    // be true, so orderChosen can follow in the same call.
    if (session.openFormOnChoice && !session.formOpen) {
      session.openFormOnChoice = false;
      m_host->showOrderForm();
    }
    if (session.formOpen) m_host->orderChosen();
  }
  session.focusOrderDate = true;
  done(static_cast<int>(OrderSearchResult::kOk));
}

// A set m_askNumber hook replaces the dialog. Either way, no value means the user backed out and
// add() stops.
std::optional<std::string> OrderSearchWindow::askDrawnNumber() {
  if (m_askNumber) return m_askNumber();
  NewWaybillDialog dialog(m_context, m_waybillSetup, this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.orderNumber();
}

void OrderSearchWindow::add() {
  OrderSession& session = m_context.session;
  if (!session.addAllowed) return;
  m_browse->post();
  ui::Prompt& prompt = m_context.data.prompt();
  const std::string boxText = m_box->text().toStdString();
  std::string number;
  // A box holding only spaces counts as blank, so with the counter on, "   " draws a number
  // instead of being refused as a typed one.
  if (m_context.options.hawbCounter && QString::fromStdString(boxText).trimmed().isEmpty()) {
    std::optional<std::string> drawn = askDrawnNumber();
    if (!drawn) return;
    number = *drawn;
  } else {
    if (std::optional<TypedNumberRefusal> refusal = checkTypedNumber(boxText)) {
      prompt.warning(refusalText(*refusal));
      // A blank refusal has no text to select, so only focus returns to the box.
      if (*refusal != TypedNumberRefusal::kBlank) m_box->selectAll();
      m_box->setFocus();
      return;
    }
    number = orderNumberKey(boxText);
  }
  // On success the chosen order is the new number. The host hears orderAdded only if its form is
  // already open, but showOrderForm is called either way.
  if (!appendNewOrder(m_context.data, m_context.options, mainCursor(), number)) {
    // The number stays taken by the other order; nothing is being created.
    session.drawnNumber = 0;
    m_box->setFocus();
    return;
  }
  session.chosenOrder = number;
  session.focusOrderDate = true;
  if (m_host) {
    if (session.formOpen) m_host->orderAdded();
    m_host->showOrderForm();
  }
  done(static_cast<int>(OrderSearchResult::kYes));
}

// The text search gets this dialog's office, so it stays within the same office filter.
void OrderSearchWindow::textSearch() {
  TextSearchWindow window(m_context.data, m_office, this);
  const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  // A main window 1200 wide at left 40 gives a width of 1100 and a left of 40 + 50 = 90, centring
  // it. With no parent window, it uses 900 wide at 25.
  const int width = main ? main->width() - 100 : 900;
  const int left = main ? main->geometry().left() + (main->width() - width) / 2 : 25;
  window.setGeometry(left, 300, width, 400);
  window.exec();
  textSearchEnded(window.chosen());
}

// With no choice, select still acts on whatever row the browse cursor is on.
void OrderSearchWindow::textSearchEnded(const std::optional<std::string>& chosen) {
  if (chosen) {
    // The order-number order must be active before findKey so the key matches ORDER_NUM.
    setOrder(0);
    m_browse->cursor().findKey({engine::Value(*chosen)});
  }
  select();
}

// Clearing openFormOnChoice keeps a later choice from opening the form. Escape also ends here,
// since QDialog routes it through reject.
void OrderSearchWindow::reject() {
  m_context.session.openFormOnChoice = false;
  done(static_cast<int>(OrderSearchResult::kCancel));
}

}  // namespace vantrel::orders
