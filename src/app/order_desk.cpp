#include "app/order_desk.h"

#include <QMdiSubWindow>
#include <memory>

#include "app/main_window.h"
#include "dispatch/site_settings.h"
#include "engine/text.h"
#include "orders/rating_settings.h"
#include "orders/windows/customer_step.h"
#include "orders/windows/order_form.h"
#include "orders/windows/order_search_window.h"
#include "parties/windows/customer_type_dialog.h"
#include "ui/cursor_lease.h"
#include "ui/window_manager.h"

namespace vantrel::app {
namespace {

constexpr const char* kOrderFormWindow = "EnterWaybills1";

orders::RatingSettings companyRatingSettings(db::DataModule& data) {
  ui::CursorLease company(data, "Company");
  company.cursor().first();
  return orders::readRatingSettings(company.cursor());
}

}  // namespace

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

OrderDesk::OrderDesk(AppContext& context, MainWindow& window)
    : m_ctx(context),
      m_window(window),
      m_recalc(context.data, orders::RatingSettings{}),
      m_orders{context.data, orderOptions(context.settings.options), m_session, m_recalc, context.reports} {}

OrderDesk::~OrderDesk() = default;

void OrderDesk::openOrders() {
  if (m_form) {
    showOrderForm();
    return;
  }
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
  m_session.addAllowed = false;
  m_session.openFormOnChoice = false;
  if (result != static_cast<int>(orders::OrderSearchResult::kYes)) return;
  ui::runGuarded(m_ctx.prompt, [&] {
    orders::runCustomerStep(m_orders, orders::standardCustomerStepHooks(m_orders, parent, [parent] {
                              return parties::askCustomerType(parent);
                            }));
  });
  if (m_form) m_form->becameActive();
}

std::optional<std::string> OrderDesk::pickOrder(QWidget* parent) {
  if (!m_form && !ui::runGuarded(m_ctx.prompt, [this] { readSettings(); })) return std::nullopt;
  m_session.addAllowed = false;
  m_session.openFormOnChoice = false;
  m_session.chosenOrder.clear();
  orders::OrderSearchWindow search(m_orders, nullptr, parent);
  if (search.exec() != static_cast<int>(orders::OrderSearchResult::kOk)) return std::nullopt;
  return std::string(engine::withoutTrailingBlanks(m_session.chosenOrder));
}

void OrderDesk::showOrderForm() {
  bool created = false;
  QMdiSubWindow* sub = m_window.showSingle(kOrderFormWindow, [this, &created]() -> QWidget* {
    auto* form = new orders::OrderForm(m_orders);
    plugOpeners(*form);
    m_form = form;
    created = true;
    return form;
  });
  if (!created || !m_form) return;
  // Inside the MDI area the form learns from its frame that it became active.
  QObject::connect(sub, &QMdiSubWindow::aboutToActivate, m_form, [form = m_form] {
    if (form) form->becameActive();
  });
  m_form->becameActive();
}

void OrderDesk::orderChosen() {
  if (m_form) m_form->orderChosen();
}

void OrderDesk::orderAdded() {
  if (m_form) m_form->orderAdded();
}

void OrderDesk::plugOpeners(orders::OrderForm& form) {
  using B = orders::OrderFormButton;
  form.setMapsBase(dispatch::readSiteSettings(m_ctx.dataFolder).mapsBase);
  form.setOpener(B::kSelect, [this] { searchWithAdd(m_form); });
}

}  // namespace vantrel::app
