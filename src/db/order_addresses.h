// The address blocks of an order and where their fields come from: a
// customer's address and billing fields, a ship-to record, and a block
// kept back as a new ship-to. One map per source, used by every window and
// rule that copies an address. Headless; one thread.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::db {

enum class AddressBlock { kPickup, kDelivery, kBilling };

// The order field of a block's part: "CITY" gives PIK_CITY, DEL_CITY or
// BILL_CITY. Parts: NAME, OTHER, STREET, CITY, STATE, ZIP, CTRY, TELE, CONTAC.
std::string blockField(AddressBlock block, std::string_view part);

// The current `customer` into a block of `order` (in edit mode): pickup and
// delivery take the nine address fields, bill-to the seven billing fields.
void copyCustomerAddress(const engine::Cursor& customer, engine::Cursor& order, AddressBlock block);

// The current ship-to record into the pickup or delivery block of `order`
// (in edit mode).
void copyShipToIntoOrder(const engine::Cursor& shipTo, engine::Cursor& order, AddressBlock block);

// The pickup or delivery block of `order` into the ship-to record being
// appended or edited on `shipTo`.
void copyBlockIntoShipTo(const engine::Cursor& order, AddressBlock block, engine::Cursor& shipTo);

}  // namespace vantrel::db
