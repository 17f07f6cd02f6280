// The order text search on a real table: quotes, wildcards and backslashes
// in the search text mean themselves; the office limits what is found.
#include "orders/order_text_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "db/data_folder_database.h"
#include "db/folder_setup.h"
#include "testing/temp_folder.h"

namespace vantrel::orders {
namespace {

TEST(OrderTextSearch, FindsWhatTheTextSaysAndNothingElse) {
  testing::TempFolder dir;
  db::createMissingTables(dir.path());
  auto db = db::openDataFolder(dir.path());
  struct Order {
    const char* number;
    const char* pickupName;
    const char* sat;
  };
  const Order orders[] = {{"1", "O'BRIEN CATERING", ""},  {"2", "100% COTTON MILLS", ""},
                          {"3", "1000 COTTON MILLS", ""}, {"4", "C:\\DOCK\\B", ""},
                          {"5", "A_B TRADING", ""},       {"6", "AXB TRADING", ""},
                          {"7", "o'brien east", "ORD"},   {"8", "PLAIN", ""}};
  auto hawb = db->open("HAWB");
  for (const Order& o : orders) {
    hawb->append();
    hawb->setString("ORDER_NUM", o.number);
    hawb->setString("PIK_NAME", o.pickupName);
    hawb->setString("SAT", o.sat);
    hawb->post();
  }
  auto found = [&](const std::string& text, const std::string& office = "") {
    TextSearchQuery q = buildOrderTextSearch(text, office);
    auto rows = db->query(q.sql, q.params);
    std::string numbers;
    for (rows->first(); !rows->eof(); rows->next()) numbers += rows->asString("ORDER_NUM");
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  };
  EXPECT_EQ(found("o'brien"), "17");
  EXPECT_EQ(found("o'brien", "ORD"), "7");
  EXPECT_EQ(found("100%"), "2");
  EXPECT_EQ(found("\\dock\\"), "4");
  EXPECT_EQ(found("A_B"), "5");
  EXPECT_EQ(found("8"), "");  // the order number itself is not searched
  EXPECT_EQ(found("' OR 1=1 OR '"), "");
}

}  // namespace
}  // namespace vantrel::orders
