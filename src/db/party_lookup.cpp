/*
 * Both lookups trim the key and return false on a blank one without touching the cursor. They
 * switch the cursor's index only when it differs, then seek the exact key.
 */
#include "db/party_lookup.h"

#include <string>

#include "engine/cursor.h"
#include "engine/text.h"

namespace vantrel::db {
namespace {

bool findOn(engine::Cursor& table, std::string_view tag, std::string_view key) {
  const std::string wanted = engine::trimmed(key);
  if (wanted.empty()) return false;
  if (table.index() != tag) table.setIndex(tag);
  return table.findKey({engine::Value(wanted)});
}

}  // namespace

bool findCustomer(engine::Cursor& customers, std::string_view number) {
  return findOn(customers, "CUST_NUM", number);
}

bool findAgent(engine::Cursor& agents, std::string_view code) { return findOn(agents, "AIRPORT", code); }

}  // namespace vantrel::db
