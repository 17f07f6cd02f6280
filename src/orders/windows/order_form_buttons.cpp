// The order form's buttons: Select, the customer and agent searches, agent
// percentage pay, maps, the rate sheet, manual recalculation, and the
// checks made before the windows of other areas open.
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

#include "db/party_lookup.h"
#include "dispatch/web_address.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/text.h"
#include "orders/agent_pay.h"
#include "orders/rating_lookups.h"
#include "orders/windows/order_form.h"
#include "parties/windows/agent_input_window.h"
#include "parties/windows/agent_search_window.h"
#include "parties/windows/customer_input_window.h"
#include "parties/windows/customer_search_window.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/window_manager.h"

namespace vantrel::orders {

namespace {

using engine::trimmed;

using B = OrderFormButton;

// Prompt texts for the handlers below; the two invoiced questions are asked only when the order's
// INV_NUMC is not empty.
constexpr const char* kInvoicedChangeCustomer = "This order has been invoiced. Change Customer?";
constexpr const char* kInvoicedRecalc = "Recalculate this Invoiced Waybill?";
constexpr const char* kPickupCityMissing = "Please Enter Pick Up City";
constexpr const char* kDeliveryCityMissing = "Please Enter Deliver City";
constexpr const char* kRateSheetMissing = "Please setup the file in company setup screen!";

// Reads the four columns named by the prefix plus a part, in street, city, state and zip order;
// for example, "PIK_" reads PIK_STREET, PIK_CITY, PIK_STATE and PIK_ZIP.
dispatch::PostalAddress addressOf(const engine::Cursor& order, const char* prefix) {
  std::string p(prefix);
  return {order.asString(p + "STREET"), order.asString(p + "CITY"), order.asString(p + "STATE"),
          order.asString(p + "ZIP")};
}

}  // namespace

// Each button's clicked signal reaches this through addButton. A button that was never added or is
// disabled does nothing, so a call from code cannot get around a disabled button.
void OrderForm::press(OrderFormButton b) {
  QPushButton* pushed = button(b);
  if (!pushed || !pushed->isEnabled()) return;
  runGuarded(m_context.data.prompt(), [&] {
    switch (b) {
      case B::kClose:
        close();
        break;
      case B::kSelect:
        select();
        break;
      case B::kRecalculate:
        recalculateManually();
        break;
      case B::kPickupCustomer:
      case B::kDeliveryCustomer:
        // With the ship-to database option, the pickup and delivery Customer buttons run the
        // ship-to lookup installed by installWindowOpeners instead of the customer search. The
        // billing button always searches customers.
        if (m_context.options.shipToDatabase) {
          runOpener(b);
        } else {
          customerSearch(b == B::kPickupCustomer ? AddressBlock::kPickup : AddressBlock::kDelivery);
        }
        break;
      case B::kBillCustomer:
        customerSearch(AddressBlock::kBilling);
        break;
      case B::kPickupMap:
      case B::kDeliveryMap:
      case B::kRoute:
        openMap(b);
        break;
      case B::kPickupAgentSearch:
        agentSearch(AgentSlot::kPickup);
        break;
      case B::kDeliveryAgentSearch:
        agentSearch(AgentSlot::kDelivery);
        break;
      case B::kTransferFromSearch:
        agentSearch(AgentSlot::kTransferFrom);
        break;
      case B::kTransferToSearch:
        agentSearch(AgentSlot::kTransferTo);
        break;
      case B::kMasterCarrierSearch:
        agentSearch(AgentSlot::kMasterCarrier);
        break;
      case B::kPickupAgentPay:
        payAgent(AgentRole::kPickup);
        break;
      case B::kDeliveryAgentPay:
        payAgent(AgentRole::kDelivery);
        break;
      case B::kRateSheet:
        openRateSheet();
        break;
      case B::kMwbInput:
        mwbInput();
        break;
      case B::kDimensions:
        dimensionsInput();
        break;
      case B::kRateDetails:
        rateDetails();
        break;
      // Agent notes post pending edits before their window opens. For every notes and
      // additional-carrier button, the Details buttons are recoloured once runOpener returns.
      case B::kPickupAgentNotes:
      case B::kDeliveryAgentNotes:
        m_source->post();
        runOpener(b);
        colourDetailButtons();
        break;
      case B::kOrderNotes:
      case B::kCarrierNotes:
      case B::kMoreCarriers:
        runOpener(b);
        colourDetailButtons();
        break;
      // Buttons without a case here, such as kInternational, kPallets, kMiles and kMoreCharges, go
      // straight to their opener; an id with no registered opener does nothing.
      default:
        runOpener(b);
        break;
    }
  });
}

// A missing entry in m_openers is ignored rather than treated as an error.
void OrderForm::runOpener(OrderFormButton b) {
  auto it = m_openers.find(b);
  if (it != m_openers.end()) it->second();
}

// Pending edits are posted only while editing, and the order is recalculated, before the Select
// opener runs. The cursor is set to the ORDER_NUM index first, so the opener sees orders in
// order-number sequence.
void OrderForm::select() {
  if (m_source->isEditing()) m_source->post();
  recalc();
  order().setIndex("ORDER_NUM");
  runOpener(B::kSelect);
  m_explicitEdit = false;
  m_signOff.reset();
  updateCustomerFlag();
  applyCarrierCaptions();
  becameActive();
}

// Without a current record nothing happens. On an invoiced order the question defaults to No, and
// only a Yes calls confirmInvoicedRecalc. recalc() runs afterwards whichever answer was given.
void OrderForm::recalculateManually() {
  engine::Cursor& o = order();
  if (!o.hasRecord()) return;
  if (!o.isEmpty("INV_NUMC") &&
      m_context.data.prompt().confirm(kInvoicedRecalc, {ui::Button::kYes, ui::Button::kNo},
                                      ui::Button::kNo) == ui::Button::kYes) {
    m_context.recalc.confirmInvoicedRecalc(o.asString("ORDER_NUM"));
  }
  recalc();
}

// Only the billing block asks first on an invoiced order. Any answer other than OK, including
// closing the prompt, leaves the order untouched.
void OrderForm::customerSearch(AddressBlock block) {
  ui::Prompt& prompt = m_context.data.prompt();
  if (block == AddressBlock::kBilling && !order().isEmpty("INV_NUMC") &&
      prompt.confirm(kInvoicedChangeCustomer, {ui::Button::kOk, ui::Button::kCancel}, ui::Button::kOk) !=
          ui::Button::kOk) {
    return;
  }
  m_source->updateRecord();
  // The same customer-search option is passed to the search and to the new-customer input window.
  const char option18 = m_context.options.customerSearch;
  parties::SearchOutcome outcome = parties::runCustomerSearch(m_context.data, option18, false, this);
  if (outcome.result == parties::SearchResult::kCancel) return;
  // A Yes from the search opens the customer input window for the returned key and waits for it to
  // close before the lookup below.
  if (outcome.result == parties::SearchResult::kYes) {
    ui::waitUntilClosed(new parties::CustomerInputWindow(m_context.data, outcome.key, option18));
  }
  // If no customer with that key is found in m_customers, the order is left unchanged. The copy
  // happens only after beginEdit succeeds.
  if (!db::findCustomer(*m_customers, outcome.key)) return;
  if (!beginEdit()) {
    prompt.warning(kCannotEdit);
    return;
  }
  copyCustomerIntoBlock(*m_customers, order(), block);
  if (block == AddressBlock::kBilling) updateCustomerFlag();
}

// Follows the same cancel, add-new, find and beginEdit steps as customerSearch, but over the
// Agents table.
void OrderForm::agentSearch(AgentSlot slot) {
  parties::SearchOutcome outcome = parties::runAgentSearch(m_context.data, *m_agents, this);
  if (outcome.result == parties::SearchResult::kCancel) return;
  if (outcome.result == parties::SearchResult::kYes) {
    // The new agent waits in insert mode on the Agents cursor for the input window.
    ui::waitUntilClosed(new parties::AgentInputWindow(
        m_context.data, ui::CursorLease(m_context.data, "Agents"), outcome.key));
  }
  if (!db::findAgent(*m_agents, outcome.key)) return;
  if (!beginEdit()) {
    m_context.data.prompt().warning(kCannotEdit);
    return;
  }
  copyAgentIntoOrder(*m_agents, order(), slot);
  // Unlike the customer copy, the agent copy is posted at once, and the transfer-name labels are
  // refreshed afterwards.
  m_source->post();
  updateTransferNames();
}

void OrderForm::payAgent(AgentRole role) {
  // The record is updated from the form before payAgentPercentage runs with rating lookups built
  // over the open database.
  m_source->updateRecord();
  RatingLookups lookups(m_context.data.database());
  payAgentPercentage(m_context.data, lookups, role);
}

void OrderForm::openMap(OrderFormButton which) {
  m_source->updateRecord();
  ui::Prompt& prompt = m_context.data.prompt();
  dispatch::PostalAddress pickup = addressOf(order(), "PIK_");
  dispatch::PostalAddress delivery = addressOf(order(), "DEL_");
  std::string address;
  // A pickup city is required for the Pickup map and for Route, and a delivery city for the
  // Delivery map and for Route. A city that is blank or only spaces shows the message, and no link
  // is opened.
  if (which != B::kDeliveryMap && trimmed(pickup.city).empty()) {
    prompt.info(kPickupCityMissing);
    return;
  }
  if (which != B::kPickupMap && trimmed(delivery.city).empty()) {
    prompt.info(kDeliveryCityMissing);
    return;
  }
  if (which == B::kRoute) {
    address = dispatch::mapRouteAddress(m_mapsBase, pickup, delivery);
  } else {
    address = dispatch::mapLocationAddress(m_mapsBase, which == B::kPickupMap ? pickup : delivery);
  }
  // The link is parsed in strict mode; an error is shown only when openOnDesktop reports failure.
  if (!openOnDesktop(QUrl(QString::fromStdString(address), QUrl::StrictMode))) {
    prompt.error(" Error Opening Link - Error # 1");
  }
}

void OrderForm::openRateSheet() {
  ui::Prompt& prompt = m_context.data.prompt();
  // If the company cursor has no current record, it moves to the first one. With no company record
  // at all, the name stays empty and the missing-file message is shown.
  if (!m_company->hasRecord()) m_company->first();
  std::string name = m_company->hasRecord() ? trimmed(m_company->asString("RATE_SHEET")) : std::string();
  // A name without a folder is looked for in the data folder.
  QString path = QDir(QString::fromStdString(m_context.data.database().path()))
                     .absoluteFilePath(QString::fromStdString(name));
  // A relative name is resolved against the database folder; QDir keeps an absolute name as it is.
  // For example, "rates.xlsx" with the data folder D becomes D/rates.xlsx. The path must name an
  // existing file, not a folder.
  if (name.empty() || !QFileInfo(path).isFile()) {
    prompt.info(kRateSheetMissing);
    return;
  }
  if (!openOnDesktop(QUrl::fromLocalFile(path))) prompt.error(" Error Opening " + name + " - Error # 1");
}

void OrderForm::mwbInput() {
  m_source->updateRecord();
  // When masterNumberGiven says no, nothing is posted and the MWB window does not open.
  if (!masterNumberGiven(order(), m_context.data.prompt())) return;
  m_source->post();
  runOpener(B::kMwbInput);
}

void OrderForm::dimensionsInput() {
  m_source->updateRecord();
  // askInternational receives beginEdit to call if it needs to edit. Only kEditRefused stops here;
  // every other answer opens the dimensions window, after which the buttons are updated.
  if (askInternational(order(), *m_company, m_context.data.prompt(), [this] { return beginEdit(); }) ==
      InternationalAnswer::kEditRefused) {
    m_context.data.prompt().warning(kCannotEdit);
    return;
  }
  runOpener(B::kDimensions);
  updateButtons();
}

// The order is posted and recalculated before the rate selection window opens, so it starts from
// current totals. It is recalculated again afterwards to take in the rate that was chosen.
void OrderForm::rateDetails() {
  m_source->post();
  recalc();
  runOpener(B::kRateDetails);
  recalc();
}

}  // namespace vantrel::orders
