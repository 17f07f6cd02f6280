// The customer search.
#include "parties/windows/customer_search_window.h"

#include "parties/windows/customer_input_window.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"
#include "ui/search_box.h"
#include "ui/window_manager.h"

namespace vantrel::parties {

CustomerSearchWindow::CustomerSearchWindow(db::DataModule& data, char option18, bool addMode, QWidget* parent)
    : PartySearchWindow(data,
                        Setup{"TCustSearch",
                              tr("Customer Search"),
                              "CUSTOMER",
                              "CustSrch",
                              "Customer",
                              nullptr,
                              "CUST_NUM",
                              &customerSearchOrders(),
                              customerSearchStart(option18),
                              {{"CUST_NUM", tr("Customer #")},
                               {"NAME", tr("Customer Name")},
                               {"ATTENTION", tr("Contact")},
                               {"PHONE", tr("Phone#")},
                               {"ADDRESS", tr("Address")},
                               {"CITY_ST", tr("City")},
                               {"INACTIVE", tr("Inactive")}},
                              tr("Include Inactive Customers"),
                              QRect(25, 110, 865, 400)},
                        parent),
      m_data(data),
      m_option18(option18) {
  if (addMode) {
    setLabelText(tr(kCustomerAddModeLabel));
    connect(searchBox(), &ui::IncrementalSearchBox::plusPressed, this,
            ui::guarded(prompt(), [this] { addInInputWindow(); }));
  }
}

void CustomerSearchWindow::addInInputWindow() {
  auto* window = new CustomerInputWindow(m_data, std::string(), m_option18);
  window->setWindowModality(Qt::ApplicationModal);
  window->navigator()->press(ui::NavigatorButton::kInsert);
  ui::waitUntilClosed(window);
  browseCursor().refresh();
  searchBox()->setFocus();
}

AddResult CustomerSearchWindow::addFromText(engine::Cursor& working, const std::string& text,
                                            std::string& key) {
  return addCustomer(working, text, prompt(), key);
}

SearchOutcome runCustomerSearch(db::DataModule& data, char option18, bool addMode, QWidget* parent) {
  CustomerSearchWindow window(data, option18, addMode, parent);
  window.exec();
  return window.outcome();
}

}  // namespace vantrel::parties
