// Copying a customer into an order.
#include "parties/customer_into_order.h"

#include <string>

#include "db/order_addresses.h"
#include "db/party_lookup.h"
#include "engine/cursor.h"

namespace vantrel::parties {
namespace {

// Pairs a customer field with the order field it is copied to.
struct FieldPair {
  const char* from;
  const char* to;
};

// The billing block and the fields every role takes; the address block comes
// from the one customer-to-order map.
constexpr FieldPair kAlways[] = {
    {"CODE", "CCN"},
    {"COMMODITY", "CONTENTS"},
    {"SAT", "SAT"},
};

// N is deduced from the array, so kAlways can grow without a count to update.
template <size_t N>
void copyFields(const engine::Cursor& from, engine::Cursor& to, const FieldPair (&pairs)[N]) {
  for (const FieldPair& p : pairs) to.setString(p.to, from.asString(p.from));
}

// Fields `prefix` + 1..count, joined by single blanks.
std::string joined(const engine::Cursor& customer, const char* prefix, int count) {
  // For example, prefix "REMARK_" with count 5 reads REMARK_1 to REMARK_5 with one blank between
  // each, blank fields included.
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += ' ';
    text += customer.asString(prefix + std::to_string(i));
  }
  return text;
}

void copyDefaultAgent(const engine::Cursor& customer, engine::Cursor& agents, engine::Cursor& order,
                      const char* num, const char* name, const char* phone) {
  // When the customer's DFLT_AGENT is not found, the order's agent fields are left untouched.
  if (!db::findAgent(agents, customer.asString("DFLT_AGENT"))) return;
  order.setString(num, agents.asString("AIRPORT"));
  order.setString(name, agents.asString("NAME"));
  order.setString(phone, agents.asString("PHONE"));
}

}  // namespace

void copyCustomerIntoOrder(const engine::Cursor& customer, engine::Cursor& agents, engine::Cursor& order,
                           const CustomerTypeAnswer& answer, char fuelBasis) {
  switch (answer.role) {
    case CustomerRole::kPickup:
      order.setString("IN_OUT_BND", "P");
      db::copyCustomerAddress(customer, order, db::AddressBlock::kPickup);
      copyDefaultAgent(customer, agents, order, "PUA_NUM", "PUA_NAME", "PUA_PHONE");
      break;
    case CustomerRole::kDelivery:
      order.setString("IN_OUT_BND", "D");
      db::copyCustomerAddress(customer, order, db::AddressBlock::kDelivery);
      copyDefaultAgent(customer, agents, order, "DA_NUM", "DA_NAME", "DA_PHONE");
      break;
    // Other sets only the direction: no address block and no default agent.
    case CustomerRole::kOther:
      order.setString("IN_OUT_BND", "O");
      break;
  }
  if (answer.includeSpecialInstructions) order.setString("SPECIAL_IN", joined(customer, "SPECIAL_", 6));
  if (answer.includeNotes) order.setString("NOTETEXT", joined(customer, "REMARK_", 5));
  // The billing block and kAlways are copied after the role's block, whatever the role.
  db::copyCustomerAddress(customer, order, db::AddressBlock::kBilling);
  copyFields(customer, order, kAlways);

  const double fuelRate = customer.asFloat("FUELCHRATE");
  // The fuel line is written when the basis is 'F' or the rate is non-zero. For example, basis 'F'
  // with rate 0 writes a FUEL line at rate 0, while any other basis with rate 0 returns here.
  if (fuelBasis != 'F' && fuelRate == 0) return;
  order.setString("DESC_MISC", "FUEL");
  order.setString("SCALE_MISC", "%");
  order.setFloat("RATE_MISC", fuelRate);
}

}  // namespace vantrel::parties
