// Rows the rule and window tests write and read back: an order appended with
// its fields, and a row as stored, read through a cursor of its own so that
// what a window still holds in its buffers does not count. Header-only, on
// the engine alone.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/value.h"

namespace vantrel::testing {

using Fields = std::vector<std::pair<std::string, engine::Value>>;

inline void setFields(engine::Cursor& c, const Fields& fields) {
  for (const auto& [name, value] : fields) c.setValue(name, value);
}

// Appends an order with these fields through `hawb`, which is on its
// ORDER_NUM tag, and leaves the new order current.
inline void addOrder(engine::Cursor& hawb, const std::string& orderNum, const Fields& fields = {}) {
  hawb.append();
  hawb.setString("ORDER_NUM", orderNum);
  setFields(hawb, fields);
  hawb.post();
  ASSERT_TRUE(hawb.findKey({engine::Value(orderNum)})) << orderNum;
}

// The row of `table` whose key on `tag` is `key`; nullptr when there is none.
inline std::unique_ptr<engine::Cursor> stored(engine::Database& db, const char* table, const char* tag,
                                              const std::string& key) {
  auto c = db.open(table);
  c->setIndex(tag);
  if (!c->findKey({engine::Value(key)})) return nullptr;
  return c;
}

// The order as stored. A missing order fails the test; the cursor then
// stands where the search left it.
inline std::unique_ptr<engine::Cursor> storedOrder(engine::Database& db, const std::string& orderNum) {
  auto c = db.open("HAWB");
  c->setIndex("ORDER_NUM");
  EXPECT_TRUE(c->findKey({engine::Value(orderNum)})) << orderNum;
  return c;
}

}  // namespace vantrel::testing
