/*
 * Carries out the order form's field-exit rules as free functions plus the SignOff class; each
 * works on cursors the caller passes and returns an outcome or a focus target for the window to
 * act on. Rules that must not touch a browsing order check changing() first. Rules that append to
 * another table cancel that append when a step throws, then rethrow. SignOff holds the only state
 * kept between calls: whether the delivered status was applied and the status it replaced.
 */
#include "orders/order_field_rules.h"

#include <algorithm>
#include <cctype>

#include "db/party_lookup.h"
#include "db/zip_fill.h"
#include "engine/cursor.h"
#include "engine/text.h"
#include "ui/prompt.h"

namespace vantrel::orders {

const char* const kAddShipToQuestion = "Add this address to the Ship To database?";

namespace {

using engine::asciiUpper;
using engine::trimmed;

using engine::Cursor;
using engine::CursorState;
using engine::Value;

// Edit and insert both count as changing; only browse does not.
bool changing(const Cursor& c) { return c.state() != CursorState::kBrowse; }

// Puts the order into edit mode unless it already is; false when another
// user holds it.
bool beginEdit(Cursor& c) { return changing(c) || c.tryEdit(); }

// The tag is set only when it differs from the current one.
void useIndex(Cursor& c, std::string_view tag) {
  if (c.index() != tag) c.setIndex(tag);
}

}  // namespace

bool pricesOrderOnExit(std::string_view field) {
  static const char* const kPricing[] = {"SCALE_AF",   "DIM_WEIGHT", "CCN_PRCT",   "AIR_COMPUT",
                                         "WRATE_AF",   "WRATE_PU",   "WRATE_DEL",  "WRATE_VAL",
                                         "WRATE_MISC", "CNF_PIECES", "CNF_WEIGHT", "CRG_WEIGHT",
                                         "SERV_REQU",  "DEC_VALUE",  "COD_FEE",    "MILES"};
  // Upper-cased, so "scale_af" matches; only whole names in the list match.
  const std::string upper = asciiUpper(field);
  return std::find(std::begin(kPricing), std::end(kPricing), upper) != std::end(kPricing);
}

bool customerFlagged(const Cursor& order, Cursor& customers) {
  if (!db::findCustomer(customers, order.asString("CUST_NUM"))) return false;
  // DEADBEAT may appear anywhere in the remark code; a customer not on file is never flagged.
  return asciiUpper(customers.asString("REMARKCODE")).find("DEADBEAT") != std::string::npos;
}

std::optional<std::string> fillFromZip(Cursor& order, Cursor& zips, AddressBlock block) {
  // A new order is filled from its customer; only later edits are helped.
  if (order.state() != CursorState::kEdit) return std::nullopt;
  // The four field names come from blockField for this block; db::fillFromZip reports which box
  // still needs the user.
  const db::ZipAddressFields fields{blockField(block, "ZIP"), blockField(block, "CITY"),
                                    blockField(block, "STATE"), blockField(block, "CTRY")};
  switch (db::fillFromZip(zips, order, fields)) {
    case db::ZipFocus::kCity:
      return fields.city;
    case db::ZipFocus::kCountry:
      return fields.country;
    case db::ZipFocus::kNext:
      break;
  }
  // The fill is complete: billing moves on to PO_NUM, the other blocks to their own phone field.
  return block == AddressBlock::kBilling ? std::string("PO_NUM") : blockField(block, "TELE");
}

ShipToCapture captureShipTo(const Cursor& order, Cursor& shipTo, ui::Prompt& prompt, AddressBlock block,
                            const OrderOptions& options) {
  // Billing addresses are never offered as ship-to addresses.
  if (!options.shipToDatabase || block == AddressBlock::kBilling) return ShipToCapture::kNotAsked;
  std::string customer = trimmed(order.asString("CUST_NUM"));
  std::string name = order.asString(blockField(block, "NAME"));
  // A blank name or an order without customer gives nothing to keep.
  if (customer.empty() || trimmed(name).empty()) return ShipToCapture::kNotAsked;

  shipTo.setFilter("CUST_NUM = ?", engine::Params{Value(customer)});
  bool known = false;
  std::string wanted = asciiUpper(trimmed(name));
  // Names are trimmed and upper-cased on both sides, so "Acme Co " matches "ACME CO".
  for (shipTo.first(); !shipTo.eof() && !known; shipTo.next()) {
    known = asciiUpper(trimmed(shipTo.asString("SHIP2_CO"))) == wanted;
  }
  ShipToCapture outcome = ShipToCapture::kKnown;
  if (!known) {
    // kDeclined stays unless the user answers Yes, the default button.
    outcome = ShipToCapture::kDeclined;
    if (prompt.confirm(kAddShipToQuestion, {ui::Button::kYes, ui::Button::kNo}, ui::Button::kYes) ==
        ui::Button::kYes) {
      shipTo.append();
      // If filling or posting throws, the append is cancelled and the filter cleared before the
      // error goes on, so shipTo is not left filtered.
      try {
        shipTo.setString("CUST_NUM", customer);
        db::copyBlockIntoShipTo(order, block, shipTo);
        shipTo.post();
      } catch (...) {
        shipTo.cancel();
        shipTo.clearFilter();
        throw;
      }
      outcome = ShipToCapture::kAdded;
    }
  }
  // Cleared on every normal return after the filter was set.
  shipTo.clearFilter();
  return outcome;
}

bool fillAgentFromCode(Cursor& order, Cursor& agents, AgentRole role) {
  if (!changing(order)) return false;
  const bool pickup = role == AgentRole::kPickup;
  // The role picks both the code that is looked up and the fields that are filled.
  if (!db::findAgent(agents, order.asString(pickup ? "PUA_NUM" : "DA_NUM"))) return false;
  order.setString(pickup ? "PUA_NAME" : "DA_NAME", agents.asString("NAME"));
  order.setString(pickup ? "PUA_PHONE" : "DA_PHONE", agents.asString("PHONE"));
  return true;
}

void copyCustomerIntoBlock(const Cursor& customer, Cursor& order, AddressBlock block) {
  db::copyCustomerAddress(customer, order, block);
  // Only the bill-to block carries the customer number over.
  if (block == AddressBlock::kBilling) order.setString("CUST_NUM", customer.asString("CUST_NUM"));
}

void copyAgentIntoOrder(const Cursor& agent, Cursor& order, AgentSlot slot) {
  // Every slot stores the agent's AIRPORT as its code.
  std::string code = agent.asString("AIRPORT");
  switch (slot) {
    case AgentSlot::kPickup:
    case AgentSlot::kDelivery: {
      const bool pickup = slot == AgentSlot::kPickup;
      order.setString(pickup ? "PUA_NUM" : "DA_NUM", code);
      order.setString(pickup ? "PUA_NAME" : "DA_NAME", agent.asString("NAME"));
      order.setString(pickup ? "PUA_PHONE" : "DA_PHONE", agent.asString("PHONE"));
      break;
    }
    case AgentSlot::kTransferFrom:
      order.setString("TRANS_FROM", code);
      break;
    case AgentSlot::kTransferTo:
      order.setString("TRANS_TO", code);
      break;
    case AgentSlot::kMasterCarrier:
      order.setString("AIR_TRNUM", code);
      order.setString("AIR_TRUCK", agent.asString("NAME"));
      order.setString("FREIGHTNO", agent.asString("FREIGHTNO"));
      order.setString("AIRLINE", agent.asString("AIR_CODE"));
      break;
  }
}

// All three sign fields must be filled. Trace: status "05", delivered code "DL": the first exit
// remembers "05" and sets DL; emptying SIGN_BY later puts "05" back and forgets it.
SignOff::Change SignOff::apply(Cursor& order, std::string_view deliveredCode) {
  bool signedOff = !order.isEmpty("SIGN_DATE") && !order.isEmpty("SIGN_TIME") && !order.isEmpty("SIGN_BY");
  if (signedOff) {
    // Leaving the name again keeps the status from before the sign-off,
    // so that undoing it still restores the order's own status.
    if (m_active && order.asString("STATUS") == trimmed(deliveredCode)) return Change::kNone;
    if (!beginEdit(order)) return Change::kEditRefused;
    // Remembered only on the first application, so re-applying after the user changed the status
    // still keeps the status from before the sign-off.
    if (!m_active) m_remembered = order.asString("STATUS");
    order.setString("STATUS", deliveredCode);
    m_active = true;
    return Change::kDelivered;
  }
  // Never applied and not signed off: nothing to undo.
  if (!m_active) return Change::kNone;
  if (!beginEdit(order)) return Change::kEditRefused;
  // An edit refusal returns before reset, so m_active stays set and a later exit can try the
  // restore again.
  order.setString("STATUS", m_remembered);
  reset();
  return Change::kRestored;
}

void SignOff::reset() {
  m_active = false;
  m_remembered.clear();
}

StatusChangeAction statusChanged(const Cursor& order, Cursor& customers, Cursor& custody,
                                 const OrderOptions& options, std::string_view remembered) {
  std::string status = order.asString("STATUS");
  // An unchanged status writes no custody row and falls through to the e-mail check.
  if (options.chainOfCustody && status != trimmed(remembered)) {
    custody.append();
    try {
      custody.setString("STAT_CODE", status);
      custody.post();
    } catch (...) {
      custody.cancel();
      throw;
    }
    return StatusChangeAction::kCustodyStamped;
  }
  // A blank option 12 means mail is not set up.
  if (options.emailNotification == ' ') return StatusChangeAction::kNothing;
  if (!db::findCustomer(customers, order.asString("CUST_NUM")) || customers.isEmpty("EMAIL")) {
    return StatusChangeAction::kNothing;
  }
  std::string sent = order.asString("SEND_EMAIL");
  // Both are cut or padded to two characters: SEND_EMAIL "D" against status "DL" compares "D "
  // with "DL" and notifies; "DLX" against "DL" compares "DL" with "DL" and does not.
  sent.resize(2, ' ');
  status.resize(2, ' ');
  return sent == status ? StatusChangeAction::kNothing : StatusChangeAction::kNotifyCustomer;
}

MasterNumberChange masterNumberLeft(Cursor& order, Cursor& masters, Cursor& details,
                                    std::string_view remembered) {
  // Both numbers are trimmed before they are compared, so " 123" and "123" count as unchanged.
  std::string oldNumber = trimmed(remembered);
  std::string newNumber = trimmed(order.asString("AIR_AWBNUM"));
  if (newNumber == oldNumber) return MasterNumberChange::kUnchanged;

  // A pending edit is posted before other cursors and the index are moved.
  if (changing(order)) order.post();
  std::string orderNum = order.asString("ORDER_NUM");
  // The bookmark brings the order cursor back after the index is set again.
  engine::Bookmark position = order.bookmark();
  MasterNumberChange outcome = MasterNumberChange::kMoved;

  if (!oldNumber.empty()) {
    useIndex(masters, "AIR_AWBNUM");
    if (masters.findKey({Value(oldNumber)})) {
      // The loop advances only past rows it keeps; after a delete, the row that follows is the
      // current one.
      for (details.first(); !details.eof();) {
        if (details.asString("ORDER_NUM") == orderNum) {
          details.deleteRecord();
        } else {
          details.next();
        }
      }
    }
  }

  // The detail rows are already gone when the edit is refused, so kEditRefused still means the
  // order was taken off the old master.
  if (newNumber.empty()) {
    if (order.tryEdit()) {
      for (const char* field : {"AIR_TRUCK", "AIR_AWBNUM", "AIR_AUD", "AIR_CHARGE", "AIR_RATE", "AIR_CONSOL",
                                "AIRLINE", "FLIGHTNO"}) {
        order.clear(field);
      }
      order.setBool("AIR_COMPUT", false);
      order.post();
      outcome = MasterNumberChange::kCleared;
    } else {
      outcome = MasterNumberChange::kEditRefused;
    }
  }
  useIndex(order, "ORDER_NUM");
  order.gotoBookmark(position);
  return outcome;
}

const std::vector<AuditSectionControls>& auditSections() {
  using B = OrderFormButton;
  // Built once; each entry names the audit flag, the fields it closes, itself included, and the
  // buttons it disables.
  static const std::vector<AuditSectionControls> sections{
      {"CCN_AUD", {"CCN", "CCN_AMT", "CCN_PRCT", "CCN_AUD"}, {}},
      {"AIR_AUD",
       {"AIRLINE", "FLIGHTNO", "AIR_SERV", "AIR_AWBNUM", "AIR_TRUCK", "AIR_RATE", "AIR_CHARGE", "AIR_COMPUT",
        "AIR_AUD"},
       {}},
      {"TRANSF_AUD", {"TRANS_FROM", "TRANS_CHRF", "TRANSF_AUD"}, {B::kTransferFromSearch}},
      {"PUA_AUD",
       {"PUA_NUM", "PUA_NAME", "PUA_PHONE", "PUA_CHARGE", "PUA_AUD"},
       {B::kPickupAgentSearch, B::kPickupAgentNotes}},
      {"DA_AUD",
       {"DA_NUM", "DA_NAME", "DA_PHONE", "DA_CHARGE", "DA_AUD"},
       {B::kDeliveryAgentSearch, B::kDeliveryAgentNotes}},
      {"TRANST_AUD", {"TRANS_TO", "TRANS_CHRG", "TRANST_AUD"}, {B::kTransferToSearch}},
  };
  return sections;
}

CarrierCaptions carrierCaptions(std::string_view carrierType) {
  // " truck" becomes TRUCK; any other type, empty included, gets the flight captions.
  std::string type = asciiUpper(trimmed(carrierType));
  if (type == "TRUCK") return {"Booking #", "Driver", "Master WB#"};
  if (type == "OCEAN") return {"Vessel", "Other Info", "Manifest#"};
  return {"Flight", "Other Info", "Master WB#"};
}

MiscLineHints miscLineHints(std::string_view description) {
  // Only trailing blanks are dropped, and the match is case-sensitive, so " FUEL" or "fuel" get
  // the default hints.
  const std::string_view text = engine::withoutTrailingBlanks(description);
  if (text == "FUEL" || text == "FSC") {
    return {"Fuel Charges", "Type % for Fuel Charges Calculation, M for Manual Override"};
  }
  return {"Special Description #3", "Enter your Zone Code"};
}

}  // namespace vantrel::orders
