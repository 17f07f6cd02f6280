#include "orders/rating_lookups.h"

#include <string>

#include "engine/text.h"

namespace vantrel::orders {

using engine::trimmedView;

RatingLookups::RatingLookups(engine::Database& database) : m_database(database) {}

RatingLookups::~RatingLookups() = default;

const engine::Cursor* RatingLookups::find(Table& table, std::string_view key) {
  std::string_view wanted = trimmedView(key);
  if (wanted.empty()) return nullptr;
  if (!table.cursor) {
    engine::OpenOptions options;
    options.readOnly = true;
    table.cursor = m_database.open(table.name, options);
    table.cursor->setIndex(table.tag);
  }
  engine::Cursor& c = *table.cursor;
  // The key is padded to the tag's width, so a longer text could match a
  // row on its first characters: only a row that holds exactly the key counts.
  if (!c.findKey({engine::Value(wanted)})) return nullptr;
  if (trimmedView(c.asString(table.tag)) != wanted) return nullptr;
  return &c;
}

const engine::Cursor* RatingLookups::customer(std::string_view custNum) { return find(m_customers, custNum); }

const engine::Cursor* RatingLookups::rate(std::string_view description) { return find(m_rates, description); }

const engine::Cursor* RatingLookups::zipCode(std::string_view zip) { return find(m_zipCodes, zip); }

const engine::Cursor* RatingLookups::agent(std::string_view code) { return find(m_agents, code); }

}  // namespace vantrel::orders
