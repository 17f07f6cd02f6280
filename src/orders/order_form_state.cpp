/*
 * Decides, without a window, whether each order-form button can be used, which rule leaving a
 * field runs, and two questions that buttons settle before opening their windows. The window calls
 * orderButtonFacts once to read the order's flags and audit marks. It then hands those facts to
 * orderButtonUsable for each button, along with the OrderLock and whether the button's action is
 * wired. fieldExit turns a field name in any case into one rule plus a pricing flag.
 * masterNumberGiven and askInternational speak through ui::Prompt, and askInternational writes to
 * the order only after a yes and a granted edit.
 */
#include "orders/order_form_state.h"

#include <algorithm>
#include <string>

#include "engine/cursor.h"
#include "engine/text.h"
#include "ui/prompt.h"

namespace vantrel::orders {

namespace {
using B = OrderFormButton;
}  // namespace

// These are the buttons that orderButtonUsable refuses while editAllowed is false. Buttons left
// out, such as the rate sheet, maps and route, stay usable before F2 is pressed.
bool needsExplicitEdit(OrderFormButton button) {
  switch (button) {
    case B::kRecalculate:
    case B::kPickupCustomer:
    case B::kDeliveryCustomer:
    case B::kBillCustomer:
    case B::kOrderNotes:
    case B::kDimensions:
    case B::kInternational:
    case B::kPartNumbers:
    case B::kPoDetails:
    case B::kMoreCharges:
    case B::kPickupAgentSearch:
    case B::kDeliveryAgentSearch:
    case B::kTransferFromSearch:
    case B::kTransferToSearch:
    case B::kPickupAgentNotes:
    case B::kDeliveryAgentNotes:
    case B::kMwbInput:
    case B::kMoreCarriers:
      return true;
    default:
      return false;
  }
}

// Pure lookup with no side effects. The agent and transfer searches appear both here and in
// needsExplicitEdit, while the map, route, pay and rate-sheet buttons appear only here.
bool formOwnsButton(OrderFormButton button) {
  switch (button) {
    case B::kClose:
    case B::kRecalculate:
    case B::kPickupCustomer:
    case B::kDeliveryCustomer:
    case B::kBillCustomer:
    case B::kPickupMap:
    case B::kDeliveryMap:
    case B::kRoute:
    case B::kPickupAgentSearch:
    case B::kDeliveryAgentSearch:
    case B::kTransferFromSearch:
    case B::kTransferToSearch:
    case B::kMasterCarrierSearch:
    case B::kPickupAgentPay:
    case B::kDeliveryAgentPay:
    case B::kRateSheet:
      return true;
    default:
      return false;
  }
}

OrderButtonFacts orderButtonFacts(const engine::Cursor& order, bool editAllowed) {
  OrderButtonFacts facts;
  facts.editAllowed = editAllowed;
  facts.hasOrder = order.hasRecord();
  // Without a record the three flags keep their false defaults and closedByAudit stays empty, so
  // only Close and Select can pass orderButtonUsable.
  if (!facts.hasOrder) return facts;
  facts.international = order.asBool("INTERNATL");
  facts.partNumbers = order.asBool("RMA");
  facts.poDetails = order.asBool("EDI_POS");
  // Each section whose audit mark is complete adds all of its buttons, in auditSections order. For
  // example, PUA_AUD "c" adds the pickup agent search and then the pickup agent notes.
  for (const AuditSectionControls& section : auditSections()) {
    if (!auditComplete(order.asString(section.auditField))) continue;
    facts.closedByAudit.insert(facts.closedByAudit.end(), section.buttons.begin(), section.buttons.end());
  }
  return facts;
}

bool orderButtonUsable(OrderFormButton button, bool wired, const OrderLock& lock,
                       const OrderButtonFacts& facts) {
  // Wiring and the lock are checked first, so even Close and Select are refused when the lock
  // disables them.
  if (!wired || !lock.buttonEnabled(button)) return false;
  // Close and Select work without an order; every other button acts on one.
  if (button == B::kClose || button == B::kSelect) return true;
  if (!facts.hasOrder) return false;
  // On an invoiced, locked order, Recalculate can still pass because the lock leaves it enabled,
  // but it fails here while F2 is not pressed.
  if (!facts.editAllowed && needsExplicitEdit(button)) return false;
  if (button == B::kInternational && !facts.international) return false;
  if (button == B::kPartNumbers && !facts.partNumbers) return false;
  if (button == B::kPoDetails && !facts.poDetails) return false;
  const auto& closed = facts.closedByAudit;
  // Linear search over a short list. Duplicates in closedByAudit do no harm.
  return std::find(closed.begin(), closed.end(), button) == closed.end();
}

FieldExit fieldExit(std::string_view field) {
  // The name is upper-cased once, so "del_zip" and "DEL_ZIP" route the same way.
  const std::string name = engine::asciiUpper(field);
  FieldExit exit;
  // Pricing is settled apart from the rule, so a field keeps its prices flag whichever rule, or
  // none, it gets.
  exit.prices = pricesOrderOnExit(name);
  // The lambda stores the rule, block and role into exit and returns a copy. The defaults of
  // pickup block and pickup role fill in for rules that use neither.
  auto rule = [&](FieldExitRule r, AddressBlock block = AddressBlock::kPickup,
                  AgentRole role = AgentRole::kPickup) {
    exit.rule = r;
    exit.block = block;
    exit.role = role;
    return exit;
  };
  if (name == "PIK_ZIP") return rule(FieldExitRule::kZipFill, AddressBlock::kPickup);
  if (name == "DEL_ZIP") return rule(FieldExitRule::kZipFill, AddressBlock::kDelivery);
  if (name == "BILL_ZIP") return rule(FieldExitRule::kZipFill, AddressBlock::kBilling);
  if (name == "PIK_CONTAC") return rule(FieldExitRule::kShipToCapture, AddressBlock::kPickup);
  if (name == "DEL_CONTAC") return rule(FieldExitRule::kShipToCapture, AddressBlock::kDelivery);
  if (name == "PUA_NUM") return rule(FieldExitRule::kAgentFill, AddressBlock::kPickup, AgentRole::kPickup);
  // The block here is only the default filler; the agent fill is driven by the role alone.
  if (name == "DA_NUM") return rule(FieldExitRule::kAgentFill, AddressBlock::kPickup, AgentRole::kDelivery);
  if (name == "TRANS_FROM" || name == "TRANS_TO") return rule(FieldExitRule::kTransferNames);
  if (name == "SIGN_BY") return rule(FieldExitRule::kSignOff);
  if (name == "AIR_AWBNUM") return rule(FieldExitRule::kMasterNumber);
  if (name == "CARR_TYPE") return rule(FieldExitRule::kCarrierCaptions);
  // Audit fields are matched last, against the audit field names that auditSections lists.
  for (const AuditSectionControls& section : auditSections()) {
    if (name == section.auditField) return rule(FieldExitRule::kAuditSection);
  }
  return exit;
}

bool masterNumberGiven(const engine::Cursor& order, ui::Prompt& prompt) {
  if (!order.isEmpty("AIR_AWBNUM")) return true;
  prompt.warning(kMasterBlankText);
  return false;
}

InternationalAnswer askInternational(engine::Cursor& order, engine::Cursor& company, ui::Prompt& prompt,
                                     const std::function<bool()>& beginEdit) {
  // An order that already has DIM_1 is not asked anything and stays unchanged.
  if (!order.isEmpty("DIM_1")) return InternationalAnswer::kNotAsked;
  if (prompt.confirm("International?", {ui::Button::kYes, ui::Button::kNo}, ui::Button::kNo) !=
      ui::Button::kYes) {
    return InternationalAnswer::kDomestic;
  }
  // When the edit is refused, nothing on the order is written.
  if (!beginEdit()) return InternationalAnswer::kEditRefused;
  // If the company cursor sits on no record, it moves to the first one so that CO_DIMI can be
  // read.
  if (!company.hasRecord()) company.first();
  order.setValue("DIM_FACTOR", company.value("CO_DIMI"));
  order.setBool("INTERNATL", true);
  return InternationalAnswer::kInternational;
}

}  // namespace vantrel::orders
