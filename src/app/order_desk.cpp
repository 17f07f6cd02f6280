/*
 * Runs the order windows for the main window: the single order form held in a QPointer, the order
 * search with or without Add, the new-order customer step and the dispatch board. While no form is
 * open, options and the company's rating settings are read into the shared OrderContext and
 * ProfitRecalc before each use. The OrderSession flags are set before each search, so the search
 * window knows what it was opened for. The form and the board are created through
 * MainWindow::showSingle, and they get their openers and activation hooks only when the factory
 * lambda actually ran.
 */
#include "app/order_desk.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <memory>

#include "app/main_window.h"
#include "dispatch/site_settings.h"
#include "dispatch/windows/dispatch_board_window.h"
#include "dispatch/windows/order_notes_openers.h"
#include "engine/text.h"
#include "orders/new_order.h"
#include "orders/rating_settings.h"
#include "orders/windows/customer_step.h"
#include "orders/windows/order_form.h"
#include "orders/windows/order_search_window.h"
#include "parties/windows/customer_type_dialog.h"
#include "ui/cursor_lease.h"
#include "ui/window_manager.h"

namespace vantrel::app {
namespace {

// Passed to showSingle to identify the one order form and the one dispatch board.
constexpr const char* kOrderFormWindow = "EnterWaybills1";
constexpr const char* kDispatchBoardWindow = "Dispatching1";

orders::RatingSettings companyRatingSettings(db::DataModule& data) {
  // The lease holds the Company cursor only while the settings are read from its first record.
  ui::CursorLease company(data, "Company");
  company.cursor().first();
  return orders::readRatingSettings(company.cursor());
}

}  // namespace

// Most flags are Y/N through yes(). Auto-edit instead treats any character but 'N' as on, so a
// blank position turns it on. Form kind, e-mail notification and customer search keep the raw
// character.
orders::OrderOptions orderOptions(const db::OptionString& o) {
  orders::OrderOptions out;
  out.autoEdit = o.at(db::kOptAutoEditWaybill) != 'N';
  out.formKind = o.at(db::kOptWaybillFormKind);
  out.shipToDatabase = o.yes(db::kOptShipToDatabase);
  out.hawbCounter = o.yes(db::kOptHawbCounter);
  out.emailNotification = o.at(db::kOptEmailNotification);
  out.lockInvoiced = o.yes(db::kOptLockInvoiced);
  out.hideProfit = o.yes(db::kOptHideProfit);
  out.customerSearch = o.at(db::kOptCustomerSearch);
  out.pallets = o.yes(db::kOptPallets);
  out.moreCarriers = o.yes(db::kOptMoreCarriers);
  out.upperCaseCities = o.yes(db::kOptUpperCaseCities);
  out.chainOfCustody = o.yes(db::kOptChainOfCustody);
  out.loginScreen = o.yes(db::kOptLoginScreen);
  out.driversNotAgents = o.yes(db::kOptDriversNotAgents);
  return out;
}

// m_recalc starts with empty RatingSettings until readSettings fills in the company's. m_orders
// refers to m_session and m_recalc, so both must be constructed before it, which the member order
// in the header ensures.
OrderDesk::OrderDesk(AppContext& context, MainWindow& window)
    : m_ctx(context),
      m_window(window),
      m_recalc(context.data, orders::RatingSettings{}),
      m_orders{context.data, orderOptions(context.settings.options), m_session, m_recalc, context.reports} {}

OrderDesk::~OrderDesk() = default;

void OrderDesk::openOrders() {
  // An open form is only brought forward; no settings are reread and no search runs.
  if (m_form) {
    showOrderForm();
    return;
  }
  // A failure while reading settings goes to the prompt and ends the Orders entry.
  if (!ui::runGuarded(m_ctx.prompt, [this] { readSettings(); })) return;
  m_session.openFormOnChoice = true;
  searchWithAdd(&m_window);
}

void OrderDesk::readSettings() {
  // Read afresh for each new use, so what Setup saved meanwhile applies.
  m_orders.options = orderOptions(m_ctx.settings.options);
  m_recalc.setSettings(companyRatingSettings(m_ctx.data));
}

void OrderDesk::searchWithAdd(QWidget* parent) {
  m_session.addAllowed = true;
  int result = 0;
  {
    // Gone before the customer step: its own hold on Hawb posts a pending edit when released.
    orders::OrderSearchWindow search(m_orders, this, parent);
    result = search.exec();
  }
  // Both flags are reset whatever the search returned, so the session does not keep Add after the
  // search is gone.
  m_session.addAllowed = false;
  m_session.openFormOnChoice = false;
  // Only the Yes result goes on to the customer step; any other result ends here.
  if (result != static_cast<int>(orders::OrderSearchResult::kYes)) return;
  ui::runGuarded(m_ctx.prompt, [&] {
    orders::runCustomerStep(m_orders, orders::standardCustomerStepHooks(m_orders, parent, [parent] {
                              return parties::askCustomerType(parent);
                            }));
  });
  // A form that exists after the customer step is told it became active.
  if (m_form) m_form->becameActive();
}

std::optional<std::string> OrderDesk::pickOrder(QWidget* parent) {
  // While a form is open, the settings in use stay as they are. Otherwise they are read first, and
  // a failure returns nothing.
  if (!m_form && !ui::runGuarded(m_ctx.prompt, [this] { readSettings(); })) return std::nullopt;
  m_session.addAllowed = false;
  m_session.openFormOnChoice = false;
  m_session.chosenOrder.clear();
  // No host is passed, so this search cannot reach the order form.
  orders::OrderSearchWindow search(m_orders, nullptr, parent);
  if (search.exec() != static_cast<int>(orders::OrderSearchResult::kOk)) return std::nullopt;
  // Trailing blanks are dropped from the chosen key; for example, "100   " becomes "100".
  return std::string(engine::withoutTrailingBlanks(m_session.chosenOrder));
}

void OrderDesk::showOrderForm() {
  bool created = false;
  // created is set only when the factory runs, which tells a new form apart from one that was
  // brought forward.
  QMdiSubWindow* sub = m_window.showSingle(kOrderFormWindow, [this, &created]() -> QWidget* {
    auto* form = new orders::OrderForm(m_orders);
    plugOpeners(*form);
    m_form = form;
    created = true;
    return form;
  });
  // A form that was brought forward already has its openers and hook, so nothing is wired twice.
  if (!created || !m_form) return;
  // Inside the MDI area the form learns from its frame that it became active.
  QObject::connect(sub, &QMdiSubWindow::aboutToActivate, m_form, [form = m_form] {
    if (form) form->becameActive();
  });
  // The new form is told once now, since the connection above covers only later activations.
  m_form->becameActive();
}

void OrderDesk::orderChosen() {
  // Forwarded only while a form exists; otherwise the call does nothing.
  if (m_form) m_form->orderChosen();
}

void OrderDesk::orderAdded() {
  if (m_form) m_form->orderAdded();
}

void OrderDesk::plugOpeners(orders::OrderForm& form) {
  using B = orders::OrderFormButton;
  // The maps base is read from the data folder's site settings once, when the form is created.
  form.setMapsBase(dispatch::readSiteSettings(m_ctx.dataFolder).mapsBase);
  // The form's Select runs the search with Add, parented to the form.
  form.setOpener(B::kSelect, [this] { searchWithAdd(m_form); });
  form.setOpener(B::kOrderNotes, [this] { dispatch::openOrderNotes(m_ctx.data, m_orders.options, m_form); });
  form.setOpener(B::kCarrierNotes,
                 [this] { dispatch::openCarrierNotes(m_ctx.data, m_orders.options, m_form); });
  // Status changes go to the dispatch code together with the previous status and the current
  // options.
  form.setStatusChangeHandler([this](orders::StatusChangeAction action, const std::string& previous) {
    dispatch::afterStatusChange(m_ctx.data, m_orders.options, action, previous, m_form);
  });
}

void OrderDesk::openDispatchBoard() {
  dispatch::DispatchBoardWindow* board = nullptr;
  // board stays null unless the factory ran, so a board that was already open gets no new
  // connections.
  QMdiSubWindow* sub = m_window.showSingle(kDispatchBoardWindow, [this, &board]() -> QWidget* {
    const db::OptionString& options = m_ctx.settings.options;
    dispatch::BoardSettings settings;
    settings.shortDetails = options.yes(db::kOptShortDispatchForm);
    settings.emailOption = options.at(db::kOptEmailNotification);
    settings.openOrderForm = [this] { showOrderFromBoard(); };
    board = new dispatch::DispatchBoardWindow(m_ctx.data, std::move(settings));
    return board;
  });
  if (!sub || !board) return;
  // Each activation puts the board 100 pixels from the top, centred, as wide as
  // its columns want (1320) or the area allows.
  auto place = [sub] {
    if (!sub->mdiArea()) return;
    const QSize area = sub->mdiArea()->viewport()->size();
    // A 1000-pixel-wide area gives width 920 at x 40; a 1600-wide area gives 1320 at x 140. Height
    // is the area's height minus 200, but at least 200.
    const int width = area.width() < 1320 ? area.width() - 80 : 1320;
    sub->setGeometry((area.width() - width) / 2, 100, width, std::max(area.height() - 200, 200));
  };
  place();
  // The board is the connection's context, so placement stops when the board is destroyed.
  QObject::connect(sub, &QMdiSubWindow::aboutToActivate, board, place);
  // Back on the order it was on whenever the board is the active window again.
  QObject::connect(sub, &QMdiSubWindow::windowStateChanged, board,
                   [board](Qt::WindowStates before, Qt::WindowStates now) {
                     // Leaving the active state saves the position that the next activation
                     // restores.
                     if ((before & Qt::WindowActive) && !(now & Qt::WindowActive)) board->rememberPosition();
                     if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)) board->restorePosition();
                   });
}

void OrderDesk::showOrderFromBoard() {
  // Same rule as pickOrder: settings are reread only while no form is open.
  if (!m_form && !ui::runGuarded(m_ctx.prompt, [this] { readSettings(); })) return;
  m_session.openedFromDispatch = true;
  // The chosen order is the current record of the data module's Hawb cursor, turned into an order
  // key.
  m_session.chosenOrder = orders::orderNumberKey(m_ctx.data.cursor("Hawb").asString("ORDER_NUM"));
  showOrderForm();
  // The form is shown first so that orderChosen reaches an existing form rather than being
  // skipped.
  orderChosen();
}

}  // namespace vantrel::app
