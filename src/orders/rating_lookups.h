// The rows rating looks up beside the order: customers (tariffs and
// mileage limits), the rate sheet, ZIP codes and agents. Each table gets a
// read-only cursor of its own, opened at its first use and closed with
// this object, so that rating never moves or posts the rows the windows
// show on the data module's shared cursors. Hold one for a single
// recalculation or for a whole batch; do not keep one while maintenance
// needs the tables exclusively.
#pragma once

#include <memory>
#include <string_view>

#include "engine/cursor.h"
#include "engine/database.h"

namespace vantrel::orders {

class RatingLookups {
 public:
  explicit RatingLookups(engine::Database& database);
  ~RatingLookups();
  RatingLookups(const RatingLookups&) = delete;
  RatingLookups& operator=(const RatingLookups&) = delete;

  // Each returns the cursor on the row whose key field equals the key
  // (trailing blanks aside), or nullptr when there is none. A blank key
  // finds nothing. The row stays current until the next find on that table.
  const engine::Cursor* customer(std::string_view custNum);  // CUSTOMER by CUST_NUM
  const engine::Cursor* rate(std::string_view description);  // RATES by DESC
  const engine::Cursor* zipCode(std::string_view zip);       // ZIPCODE by ZIP
  const engine::Cursor* agent(std::string_view code);        // AGENTS by AIRPORT

 private:
  struct Table {
    const char* name;
    const char* tag;  // also the key field
    std::unique_ptr<engine::Cursor> cursor;
  };
  const engine::Cursor* find(Table& table, std::string_view key);

  engine::Database& m_database;
  Table m_customers{"CUSTOMER", "CUST_NUM", nullptr};
  Table m_rates{"RATES", "DESC", nullptr};
  Table m_zipCodes{"ZIPCODE", "ZIP", nullptr};
  Table m_agents{"AGENTS", "AIRPORT", nullptr};
};

}  // namespace vantrel::orders
