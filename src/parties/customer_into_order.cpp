// Copying a customer into an order.
#include "parties/customer_into_order.h"

#include <string>

#include "engine/cursor.h"
#include "parties/party_keys.h"

namespace vantrel::parties {
namespace {

struct FieldPair {
  const char* from;
  const char* to;
};

// The nine address fields of the customer and their pickup / delivery places.
constexpr FieldPair kPickupAddress[] = {
    {"NAME", "PIK_NAME"},   {"ATTENTION", "PIK_CONTAC"}, {"ADDRESS", "PIK_STREET"},
    {"ADDRESS2", "PIK_OTHER"}, {"CITY_ST", "PIK_CITY"},  {"PHONE", "PIK_TELE"},
    {"STATE", "PIK_STATE"}, {"ZIP", "PIK_ZIP"},          {"COUNTRY", "PIK_CTRY"},
};
constexpr FieldPair kDeliveryAddress[] = {
    {"NAME", "DEL_NAME"},   {"ATTENTION", "DEL_CONTAC"}, {"ADDRESS", "DEL_STREET"},
    {"ADDRESS2", "DEL_OTHER"}, {"CITY_ST", "DEL_CITY"},  {"PHONE", "DEL_TELE"},
    {"STATE", "DEL_STATE"}, {"ZIP", "DEL_ZIP"},          {"COUNTRY", "DEL_CTRY"},
};
constexpr FieldPair kAlways[] = {
    {"BILL_NAME", "BILL_NAME"}, {"BILL_OTHER", "BILL_OTH"}, {"BILL_STR", "BILL_STR"},
    {"BILL_CITY", "BILL_CITY"}, {"BILL_STATE", "BILL_STATE"}, {"BILL_ZIP", "BILL_ZIP"},
    {"BILL_CTRY", "BILL_CTRY"}, {"CODE", "CCN"},            {"COMMODITY", "CONTENTS"},
    {"SAT", "SAT"},
};

template <size_t N>
void copyFields(const engine::Cursor& from, engine::Cursor& to, const FieldPair (&pairs)[N]) {
  for (const FieldPair& p : pairs) to.setString(p.to, from.asString(p.from));
}

// Fields `prefix` + 1..count, joined by single blanks.
std::string joined(const engine::Cursor& customer, const char* prefix, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) text += ' ';
    text += customer.asString(prefix + std::to_string(i));
  }
  return text;
}

void copyDefaultAgent(const engine::Cursor& customer, engine::Cursor& agents, engine::Cursor& order,
                      const char* num, const char* name, const char* phone) {
  const std::string code = customer.asString("DFLT_AGENT");
  if (code.empty()) return;
  agents.setIndex("AIRPORT");
  if (!agents.findKey({engine::Value(padKey(code))})) return;
  order.setString(num, agents.asString("AIRPORT"));
  order.setString(name, agents.asString("NAME"));
  order.setString(phone, agents.asString("PHONE"));
}

}  // namespace

void copyCustomerIntoOrder(const engine::Cursor& customer, engine::Cursor& agents, engine::Cursor& order,
                           const CustomerTypeAnswer& answer, char fuelBasis) {
  switch (answer.role) {
    case CustomerRole::kPickUp:
      order.setString("IN_OUT_BND", "P");
      copyFields(customer, order, kPickupAddress);
      copyDefaultAgent(customer, agents, order, "PUA_NUM", "PUA_NAME", "PUA_PHONE");
      break;
    case CustomerRole::kDelivery:
      order.setString("IN_OUT_BND", "D");
      copyFields(customer, order, kDeliveryAddress);
      copyDefaultAgent(customer, agents, order, "DA_NUM", "DA_NAME", "DA_PHONE");
      break;
    case CustomerRole::kOther:
      order.setString("IN_OUT_BND", "O");
      break;
  }
  if (answer.includeSpecialInstructions) order.setString("SPECIAL_IN", joined(customer, "SPECIAL_", 6));
  if (answer.includeNotes) order.setString("NOTETEXT", joined(customer, "REMARK_", 5));
  copyFields(customer, order, kAlways);

  const double fuelRate = customer.asFloat("FUELCHRATE");
  if (fuelBasis != 'F' && fuelRate == 0) return;
  order.setString("DESC_MISC", "FUEL");
  order.setString("SCALE_MISC", "%");
  order.setFloat("RATE_MISC", fuelRate);
}

}  // namespace vantrel::parties
