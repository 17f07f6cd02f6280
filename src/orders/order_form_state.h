// Which buttons of the order form are usable for a lock, an option and an
// edit mode; which rule leaving a field runs; and the two questions buttons
// settle before they open their windows (the blank master number, whether
// an order without dimensions is international). The window binds controls
// and acts on what these return. Headless; one thread.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "orders/agent_pay.h"
#include "orders/order_field_rules.h"
#include "orders/order_lock_rule.h"

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::orders {

inline constexpr const char* kMasterBlankText = "Master Waybill# Cannot Be Blank!";

// Buttons that need F2 first when typing does not start edit mode (option 2 "N").
bool needsExplicitEdit(OrderFormButton button);

// Buttons whose action is the form's own; the others open windows of other
// areas and are usable only once such a window is wired in.
bool formOwnsButton(OrderFormButton button);

// What the buttons depend on besides the lock.
struct OrderButtonFacts {
  bool hasOrder = false;
  bool editAllowed = true;                     // typing starts edit mode, or F2 was pressed
  bool international = false;                  // INTERNATL
  bool partNumbers = false;                    // RMA
  bool poDetails = false;                      // EDI_POS
  std::vector<OrderFormButton> closedByAudit;  // buttons of sections audited "C"
};

OrderButtonFacts orderButtonFacts(const engine::Cursor& order, bool editAllowed);

// `wired`: the button's action exists in this run (the form's own, or a
// window of another area opened through it).
bool orderButtonUsable(OrderFormButton button, bool wired, const OrderLock& lock,
                       const OrderButtonFacts& facts);

// What leaving a field runs, besides pricing.
enum class FieldExitRule {
  kNone,
  kZipFill,          // fillFromZip for `block`
  kShipToCapture,    // captureShipTo for `block`
  kAgentFill,        // fillAgentFromCode for `role`
  kTransferNames,    // the transfer agents' names shown beside their codes
  kSignOff,          // SignOff::apply
  kMasterNumber,     // masterNumberLeft
  kAuditSection,     // the section's fields and buttons open or close
  kCarrierCaptions,  // the carrier-1 labels follow the carrier type
};

struct FieldExit {
  FieldExitRule rule = FieldExitRule::kNone;
  AddressBlock block = AddressBlock::kPickup;
  AgentRole role = AgentRole::kPickup;
  bool prices = false;  // pricesOrderOnExit
};

// `field` as the table names it, any case.
FieldExit fieldExit(std::string_view field);

// The master waybill input opens only with a master number: warns and
// returns false when AIR_AWBNUM is empty.
bool masterNumberGiven(const engine::Cursor& order, ui::Prompt& prompt);

enum class InternationalAnswer { kNotAsked, kDomestic, kInternational, kEditRefused };

// The dimensions button on an order without dimensions (DIM_1 empty) asks
// "International?"; yes puts the order in edit mode through `beginEdit`,
// takes the company's international dimensional factor (CO_DIMI of the
// first `company` record) and sets INTERNATL. The window opens the
// dimensions whatever the answer.
InternationalAnswer askInternational(engine::Cursor& order, engine::Cursor& company, ui::Prompt& prompt,
                                     const std::function<bool()>& beginEdit);

}  // namespace vantrel::orders
