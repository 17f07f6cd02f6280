// Copying the chosen customer into a new order, as the customer type
// question answered: pickup or delivery address, the default agent, the
// special instructions and notes when asked for, and always the billing
// block, sales code, contents, office and the fuel line. The order form
// calls it with the order in edit mode. Headless; one thread.
#pragma once

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::parties {

enum class CustomerRole { kPickup, kDelivery, kOther };

// The answer of "Please Select Customer Type".
struct CustomerTypeAnswer {
  CustomerRole role = CustomerRole::kPickup;
  bool includeSpecialInstructions = false;
  bool includeNotes = false;
};

// Sets the order's fields from the current `customer`. `agents` is looked
// up (index AIRPORT is set) for the customer's default agent. `fuelBasis`
// is the company's FUEL_SCON: the fuel line is set when it is "F" or the
// customer has a fuel rate. Throws engine::Error when the order is not
// being edited.
void copyCustomerIntoOrder(const engine::Cursor& customer, engine::Cursor& agents, engine::Cursor& order,
                           const CustomerTypeAnswer& answer, char fuelBasis);

}  // namespace vantrel::parties
