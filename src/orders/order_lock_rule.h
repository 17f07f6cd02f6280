// The lock rule of the order form (CheckInvoiced) as a decision the window
// applies: whether the order is locked, which fields the rule leaves alone,
// which stay editable whatever the lock (an unsigned sign-off, agent and
// transfer sections not audited complete) and which buttons stay enabled.
// Headless; one thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::orders {

// The buttons of the order form, named by what they do.
enum class OrderFormButton {
  kSelect,
  kClose,
  kRecalculate,
  kPickupCustomer,
  kDeliveryCustomer,
  kBillCustomer,
  kPickupMap,
  kDeliveryMap,
  kRoute,
  kImageLink,
  kPickupAgentSearch,
  kDeliveryAgentSearch,
  kTransferFromSearch,
  kTransferToSearch,
  kMasterCarrierSearch,
  kPickupAgentPay,
  kDeliveryAgentPay,
  kPickupAgentNotes,
  kDeliveryAgentNotes,
  kOrderNotes,
  kCarrierNotes,
  kDimensions,
  kInternational,
  kPartNumbers,
  kPoDetails,
  kMoreCharges,
  kMiles,
  kRateSheet,
  kRateDetails,
  kMwbInput,
  kPallets,
  kMoreCarriers,
};

// Every button, in declaration order.
const std::vector<OrderFormButton>& allOrderFormButtons();

// What the rule reads from the order and the run.
struct OrderLockFacts {
  bool lockInvoicedOption = false;  // option 14
  bool invoiced = false;            // INV_NUMC filled
  int userLevel = 5;
  bool signedOff = false;  // SIGN_BY filled
  // Audit flags, as stored.
  std::string pickupAgentAudit;    // PUA_AUD
  std::string deliveryAgentAudit;  // DA_AUD
  std::string transferFromAudit;   // TRANSF_AUD
  std::string transferToAudit;     // TRANST_AUD
};

// The facts of the order in `order` (the current record or edit buffer).
OrderLockFacts orderLockFacts(const engine::Cursor& order, bool lockInvoicedOption, int userLevel);

// "C" in any case: the section was audited complete.
bool auditComplete(std::string_view flag);

enum class FieldLock {
  kKeep,      // the rule does not touch the control
  kReadOnly,  // read-only, blue text
  kEditable,  // editable, window-text colour (and enabled)
};

// Why typing into a locked order does nothing, said once to the user.
inline constexpr const char* kLockedForUserLevelText =
    "This order is locked: your user level lets you look at orders but not change them.";
inline constexpr const char* kLockedInvoicedText =
    "This order is locked: it has been invoiced, and Setup locks invoiced orders.";

struct OrderLock {
  bool locked = false;
  std::string reason;  // one of the texts above while locked
  // Upper-case field names the rule never touches (CUST_NUM, NOTETEXT, ...).
  std::vector<std::string> kept;
  // Upper-case field names made editable and enabled whatever the lock.
  std::vector<std::string> editable;
  // Agent and transfer searches enabled again whatever the lock.
  std::vector<OrderFormButton> searchesEnabled;

  FieldLock field(std::string_view name) const;
  bool buttonEnabled(OrderFormButton button) const;
};

OrderLock decideOrderLock(const OrderLockFacts& facts);

}  // namespace vantrel::orders
