#include "orders/order_lock_rule.h"

#include <algorithm>
#include <cctype>

#include "engine/cursor.h"
#include "engine/text.h"

namespace vantrel::orders {

namespace {

using engine::asciiUpper;

bool contains(const std::vector<std::string>& names, std::string_view name) {
  std::string key = asciiUpper(name);
  return std::find(names.begin(), names.end(), key) != names.end();
}

// Buttons that stay usable on a locked order: they open windows that
// follow the lock themselves (read-only, blue) or only look at the order.
bool enabledWhileLocked(OrderFormButton button) {
  switch (button) {
    case OrderFormButton::kRecalculate:
    case OrderFormButton::kSelect:
    case OrderFormButton::kClose:
    case OrderFormButton::kDimensions:
    case OrderFormButton::kMoreCharges:
    case OrderFormButton::kOrderNotes:
    case OrderFormButton::kMwbInput:
    case OrderFormButton::kPickupAgentNotes:
    case OrderFormButton::kDeliveryAgentNotes:
    case OrderFormButton::kInternational:
    case OrderFormButton::kPoDetails:
    case OrderFormButton::kPartNumbers:
      return true;
    default:
      return false;
  }
}

struct AgentSection {
  std::string OrderLockFacts::*audit;
  std::vector<std::string> fields;
  OrderFormButton search;
};

const std::vector<AgentSection>& agentSections() {
  static const std::vector<AgentSection> sections{
      {&OrderLockFacts::pickupAgentAudit,
       {"PUA_AUD", "PUA_CHARGE", "PUA_NUM", "PUA_NAME", "PUA_PHONE"},
       OrderFormButton::kPickupAgentSearch},
      {&OrderLockFacts::deliveryAgentAudit,
       {"DA_AUD", "DA_CHARGE", "DA_NUM", "DA_NAME", "DA_PHONE"},
       OrderFormButton::kDeliveryAgentSearch},
      {&OrderLockFacts::transferFromAudit,
       {"TRANSF_AUD", "TRANS_CHRF", "TRANS_FROM"},
       OrderFormButton::kTransferFromSearch},
      {&OrderLockFacts::transferToAudit,
       {"TRANST_AUD", "TRANS_CHRG", "TRANS_TO"},
       OrderFormButton::kTransferToSearch},
  };
  return sections;
}

}  // namespace

const std::vector<OrderFormButton>& allOrderFormButtons() {
  static const std::vector<OrderFormButton> all = [] {
    std::vector<OrderFormButton> buttons;
    for (int b = static_cast<int>(OrderFormButton::kSelect);
         b <= static_cast<int>(OrderFormButton::kMoreCarriers); ++b) {
      buttons.push_back(static_cast<OrderFormButton>(b));
    }
    return buttons;
  }();
  return all;
}

OrderLockFacts orderLockFacts(const engine::Cursor& order, bool lockInvoicedOption, int userLevel) {
  OrderLockFacts facts;
  facts.lockInvoicedOption = lockInvoicedOption;
  facts.invoiced = !order.isEmpty("INV_NUMC");
  facts.userLevel = userLevel;
  facts.signedOff = !order.isEmpty("SIGN_BY");
  facts.pickupAgentAudit = order.asString("PUA_AUD");
  facts.deliveryAgentAudit = order.asString("DA_AUD");
  facts.transferFromAudit = order.asString("TRANSF_AUD");
  facts.transferToAudit = order.asString("TRANST_AUD");
  return facts;
}

bool auditComplete(std::string_view flag) {
  return engine::sameName(engine::withoutTrailingBlanks(flag), "C");
}

FieldLock OrderLock::field(std::string_view name) const {
  if (contains(editable, name)) return FieldLock::kEditable;
  if (contains(kept, name)) return FieldLock::kKeep;
  return locked ? FieldLock::kReadOnly : FieldLock::kEditable;
}

bool OrderLock::buttonEnabled(OrderFormButton button) const {
  if (!locked || enabledWhileLocked(button)) return true;
  return std::find(searchesEnabled.begin(), searchesEnabled.end(), button) != searchesEnabled.end();
}

OrderLock decideOrderLock(const OrderLockFacts& facts) {
  OrderLock lock;
  // Levels 0 and 1 may look but not change; level 3 (satellite office) may.
  const bool readOnlyUser = facts.userLevel < 2;
  lock.locked = (facts.lockInvoicedOption && facts.invoiced) || readOnlyUser;
  if (lock.locked) lock.reason = readOnlyUser ? kLockedForUserLevelText : kLockedInvoicedText;
  // The openings below are for invoiced orders; a read-only user changes
  // nothing, so no box keeps its own state and no section reopens.
  if (readOnlyUser) return lock;
  lock.kept = {"CUST_NUM", "SIGN_TIME", "SIGN_BY", "AIRLINE2", "AIRLINE3", "NOTETEXT", "SIGN_DATE"};
  // The sign-off is how an order is delivered: it must be possible on an
  // invoiced order until someone has signed for it.
  if (!facts.signedOff) lock.editable = {"SIGN_DATE", "SIGN_TIME", "SIGN_BY"};
  // Agents bill after invoicing; their sections stay open until audited.
  for (const AgentSection& section : agentSections()) {
    if (auditComplete(facts.*section.audit)) continue;
    lock.editable.insert(lock.editable.end(), section.fields.begin(), section.fields.end());
    lock.searchesEnabled.push_back(section.search);
  }
  return lock;
}

}  // namespace vantrel::orders
