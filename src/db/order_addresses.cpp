/*
 * Maps the order's address blocks to field names and copies address data between customer, ship-to
 * and order cursors through fixed field-to-part tables. blockField turns a block and a part into
 * the order's field name. intoOrder walks one table, reading each source field as a string and
 * writing it to the matching order field. copyBlockIntoShipTo runs the ship-to table in reverse,
 * so both ship-to directions use the same nine pairs.
 */
#include "db/order_addresses.h"

#include "engine/cursor.h"

namespace vantrel::db {
namespace {

// One pair of a source field and the block part it fills; the part is passed through blockField to
// get the order field.
struct FieldPart {
  const char* field;  // of the source table
  const char* part;   // of the order's block
};

constexpr FieldPart kCustomerAddress[] = {
    {"NAME", "NAME"},      {"ATTENTION", "CONTAC"}, {"ADDRESS", "STREET"},
    {"ADDRESS2", "OTHER"}, {"CITY_ST", "CITY"},     {"PHONE", "TELE"},
    {"STATE", "STATE"},    {"ZIP", "ZIP"},          {"COUNTRY", "CTRY"},
};

// The customer's billing fields carry the bill-to block's own names but one.
constexpr FieldPart kCustomerBilling[] = {
    {"BILL_NAME", "NAME"},   {"BILL_OTHER", "OTHER"}, {"BILL_STR", "STREET"}, {"BILL_CITY", "CITY"},
    {"BILL_STATE", "STATE"}, {"BILL_ZIP", "ZIP"},     {"BILL_CTRY", "CTRY"},
};

constexpr FieldPart kShipTo[] = {
    {"SHIP2_CO", "NAME"},   {"SHIP2_OTH", "OTHER"},   {"SHIP2_ADDR", "STREET"},
    {"SHIP2_CITY", "CITY"}, {"SHIP2_ST", "STATE"},    {"SHIP2_ZIP", "ZIP"},
    {"SHIP2_CNTY", "CTRY"}, {"SHIP2_NAME", "CONTAC"}, {"SHIP2_PHON", "TELE"},
};

template <size_t N>
void intoOrder(const engine::Cursor& from, const FieldPart (&map)[N], engine::Cursor& order,
               AddressBlock block) {
  // Every pair is written in table order, empty source values included.
  for (const FieldPart& f : map) order.setString(blockField(block, f.part), from.asString(f.field));
}

}  // namespace

std::string blockField(AddressBlock block, std::string_view part) {
  std::string p(part);
  switch (block) {
    case AddressBlock::kPickup:
      return "PIK_" + p;
    case AddressBlock::kDelivery:
      return "DEL_" + p;
    case AddressBlock::kBilling:
      // The bill-to block has its own short names and no phone or contact box.
      if (p == "OTHER") return "BILL_OTH";
      if (p == "STREET") return "BILL_STR";
      return "BILL_" + p;
  }
  // Reached only for a value outside the three enumerators; the part comes back without a prefix.
  return p;
}

void copyCustomerAddress(const engine::Cursor& customer, engine::Cursor& order, AddressBlock block) {
  // Bill-to uses the customer's BILL_ fields, which include no phone or contact, so those two
  // parts are never written for billing.
  if (block == AddressBlock::kBilling) {
    intoOrder(customer, kCustomerBilling, order, block);
  } else {
    intoOrder(customer, kCustomerAddress, order, block);
  }
}

void copyShipToIntoOrder(const engine::Cursor& shipTo, engine::Cursor& order, AddressBlock block) {
  intoOrder(shipTo, kShipTo, order, block);
}

void copyBlockIntoShipTo(const engine::Cursor& order, AddressBlock block, engine::Cursor& shipTo) {
  for (const FieldPart& f : kShipTo) shipTo.setString(f.field, order.asString(blockField(block, f.part)));
}

}  // namespace vantrel::db
