// The rules the order form runs when the user leaves a field: the customer
// flag, the ZIP fill, the ship-to capture, the agent number, the sign-off,
// the status change, the master waybill number, the section audit rule,
// the carrier-type captions and the hints of the miscellaneous line. They
// work on the data module's cursors and ask through the prompt; where the
// focus should go, or which window should open, is returned for the window
// to act on. Headless; one thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/order_addresses.h"
#include "orders/agent_pay.h"
#include "orders/order_lock_rule.h"
#include "orders/order_options.h"

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::orders {

// Leaving this field (any case) prices the order: the zone, the charge
// amounts, the commission percent and the carrier-charge switch, and every
// rating input shown outside the charge lines (pieces and weights, the
// service request, the declared value, the C.O.D. fee, the miles). Rates
// and scales of the charge lines price the order when the rating group is
// left, so moving between them does not price every step.
bool pricesOrderOnExit(std::string_view field);

// The customer of the order (CUST_NUM looked up in `customers`, index
// CUST_NUM) has "DEADBEAT" in its REMARKCODE, in any case.
bool customerFlagged(const engine::Cursor& order, engine::Cursor& customers);

using db::AddressBlock;
using db::blockField;

// The ZIP fill, on leaving a block's ZIP box. Only an order being edited
// (not inserted) is filled: the first five characters are looked up in
// `zips` (index ZIP). Returns the field that should take the focus, or
// nullopt when the focus stays where the user put it.
std::optional<std::string> fillFromZip(engine::Cursor& order, engine::Cursor& zips, AddressBlock block);

enum class ShipToCapture {
  kNotAsked,  // option off, no customer or no name on the block
  kKnown,     // the customer already has a ship-to of that name
  kDeclined,
  kAdded,
};

extern const char* const kAddShipToQuestion;

// The ship-to capture, on leaving the pickup or delivery contact with
// option 4 on: a block whose name is not among the customer's ship-to
// addresses (compared in upper case) is offered for adding. `shipTo` is
// the ship-to table; its filter is cleared afterwards.
ShipToCapture captureShipTo(const engine::Cursor& order, engine::Cursor& shipTo, ui::Prompt& prompt,
                            AddressBlock block, const OrderOptions& options);

// The agent number, on leaving PUA_NUM or DA_NUM while the order is edited
// or inserted: the agent's Name and Phone fill the section. False when the
// order is not being changed or the code is not on file (nothing changes).
bool fillAgentFromCode(engine::Cursor& order, engine::Cursor& agents, AgentRole role);

// The address of the current `customer` into a block of the order, as the
// form's customer buttons copy it: pickup and delivery take the nine
// address fields, bill-to the seven billing fields and CUST_NUM. The order
// must be in edit mode.
void copyCustomerIntoBlock(const engine::Cursor& customer, engine::Cursor& order, AddressBlock block);

// Where the form's agent searches put the chosen agent.
enum class AgentSlot { kPickup, kDelivery, kTransferFrom, kTransferTo, kMasterCarrier };

// The current `agent` into the order (in edit mode): the code, and the name
// and phone (pickup, delivery) or the carrier's name, account and airline
// code (master carrier).
void copyAgentIntoOrder(const engine::Cursor& agent, engine::Cursor& order, AgentSlot slot);

// The sign-off of one visit of the form: filling date, time and name sets
// the "Delivered" status; emptying one of them again in the same visit
// puts back the status the order had.
class SignOff {
 public:
  enum class Change { kNone, kDelivered, kRestored, kEditRefused };

  // On leaving SIGN_BY. `deliveredCode` is the status code of "Delivered".
  Change apply(engine::Cursor& order, std::string_view deliveredCode);
  // Another order became current: the remembered status is not its own.
  void reset();
  bool active() const { return m_active; }

 private:
  bool m_active = false;
  std::string m_remembered;
};

enum class StatusChangeAction {
  kNothing,
  kCustodyStamped,  // a chain-of-custody row was written: its notes window follows
  kNotifyCustomer,  // the notes window that sends the status e-mail follows
};

// The status list closed up; `remembered` is the status when it was
// entered. With option 25 a changed status writes a chain-of-custody row
// through `custody` (the data module's COC cursor, whose new-row rule fills
// the order and the stamp). Otherwise the customer is notified when mail is
// set up (option 12), the customer (from `customers`) has an e-mail address
// and SEND_EMAIL does not already hold the status.
StatusChangeAction statusChanged(const engine::Cursor& order, engine::Cursor& customers,
                                 engine::Cursor& custody, const OrderOptions& options,
                                 std::string_view remembered);

enum class MasterNumberChange {
  kUnchanged,
  kMoved,        // taken off the old master's detail
  kCleared,      // taken off and the carrier-1 fields cleared
  kEditRefused,  // another user held the order when the fields were to be cleared
};

// The master waybill number was left; `remembered` is AIR_AWBNUM when its
// box was entered. Compared and looked up on the whole number: a long
// master number shares its first characters with others. A change posts
// the order, deletes this order's rows from the old master's detail
// (`masters` MASTERWB, `details` its linked MSTDTLWB) and, when the number
// was emptied, clears the carrier-1 fields. The order comes back on index
// ORDER_NUM at the record it was on.
MasterNumberChange masterNumberLeft(engine::Cursor& order, engine::Cursor& masters, engine::Cursor& details,
                                    std::string_view remembered);

// The sections an audit flag closes on the form when it reads "C".
struct AuditSectionControls {
  const char* auditField;
  std::vector<std::string> fields;
  std::vector<OrderFormButton> buttons;
};
const std::vector<AuditSectionControls>& auditSections();

// Labels of the carrier-1 group by carrier type.
struct CarrierCaptions {
  const char* flight;     // FLIGHTNO
  const char* otherInfo;  // DRIVER
  const char* master;     // AIR_AWBNUM
};
CarrierCaptions carrierCaptions(std::string_view carrierType);

// Hints of the miscellaneous line by its description.
struct MiscLineHints {
  const char* description;
  const char* scale;
};
MiscLineHints miscLineHints(std::string_view description);

}  // namespace vantrel::orders
