// The board's colours, its read-only refusal and Deliver All, with one
// order held by another desktop.
#include "dispatch/board_rules.h"

#include <gtest/gtest.h>

#include "db/current_user.h"
#include "testing/data_folder_test.h"
#include "testing/holding_process.h"

namespace vantrel::dispatch {
namespace {

using engine::Date;

// The cases expect that, with a non-blank agent, a row turns past due at 17:00 of its delivery
// date: 16:59 is on time and 17:00 is not. A delivery the next day stays on time all day, one the
// day before is already past due, and an empty Date counts as past due. A blank or all-space agent
// gives kNormal whatever the dates.
TEST(BoardColour, FollowsTheDeliveryAgentAndFivePmOfTheDeliveryDate) {
  const Date day = Date::fromYmd(2026, 12, 14);
  struct Case {
    const char* agent;
    Date delivery;
    const char* now;
    RowColour expected;
  } cases[] = {
      {"JOE", day, "202612141659", RowColour::kOnTime},
      {"JOE", day, "202612141700", RowColour::kPastDue},
      {"JOE", day, "202612150800", RowColour::kPastDue},
      {"JOE", day.addDays(-1), "202612140001", RowColour::kPastDue},
      {"JOE", day.addDays(1), "202612142359", RowColour::kOnTime},
      {"JOE", Date(), "202612140001", RowColour::kPastDue},
      {"", day.addDays(-3), "202612141800", RowColour::kNormal},
      {"   ", Date(), "202612141800", RowColour::kNormal},
  };
  // The message names the agent, the delivery date and the clock, so a failing case can be found
  // among the eight.
  for (const Case& c : cases)
    EXPECT_EQ(rowColour(c.agent, c.delivery, c.now), c.expected)
        << "agent '" << c.agent << "' delivery " << c.delivery.toMdy() << " at " << c.now;
}

// Levels 0 and 1 are expected to be read-only, and levels 3 and 5 to be allowed to change orders.
TEST(BoardRights, ReadOnlyLevelsMayNotChangeOrders) {
  for (auto [level, allowed] : {std::pair{0, false}, {1, false}, {3, true}, {5, true}}) {
    db::CurrentUser user;
    user.level = level;
    EXPECT_EQ(mayChangeOrders(user), allowed) << "level " << level;
  }
}

TEST(BoardView, UsesTheOpenOrdersTagsAndFallsBackToTheFilterWithoutThem) {
  engine::TableDefinition withTags;
  // The tag is named open_order in lower case, yet OPEN_ORDER is the expected result, so the
  // lookup must not depend on the case of the stored name.
  withTags.tags = {{"ORDER_NUM", "ORDER_NUM"}, {"open_order", "ORDER_NUM"}, {"OPEN_DZIP", "DEL_ZIP"}};
  engine::TableDefinition without;
  without.tags = {{"ORDER_NUM", "ORDER_NUM"}, {"DEL_ZIP", "DEL_ZIP"}};
  // Sort 0 maps to the order number, 8 to the delivery zip and 2 to the customer number. With an
  // open-orders tag the filter is empty, or only the driver condition. Without one, the plain tag
  // comes back together with kOpenOrdersFilter or kDriverAssignedFilter.
  struct Case {
    const engine::TableDefinition& table;
    size_t sort;
    bool driverOnly;
    std::string tag;
    std::string filter;
  } cases[] = {
      {withTags, 0, false, "OPEN_ORDER", ""},
      {withTags, 0, true, "OPEN_ORDER", "DA_NAME <> ''"},
      {withTags, 8, false, "OPEN_DZIP", ""},
      {without, 0, false, "ORDER_NUM", kOpenOrdersFilter},
      {without, 8, true, "DEL_ZIP", kDriverAssignedFilter},
      {withTags, 2, false, "CUST_NUM", kOpenOrdersFilter},  // its open tag is the one missing
  };
  for (const Case& c : cases) {
    const BoardView view = boardView(c.table, c.sort, c.driverOnly);
    EXPECT_EQ(view.tag, c.tag) << c.sort << " " << c.driverOnly;
    EXPECT_EQ(view.filter, c.filter) << c.sort << " " << c.driverOnly;
  }
}

// board opens HAWB in order-number order under the board's filter, which is the cursor deliverAll
// is given. signDate reads the stored row through storedOrder, not through that cursor.
class DeliverAllTest : public testing::DataFolderTest {
 protected:
  std::unique_ptr<engine::Cursor> board(const char* filter) {
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    hawb->setFilter(filter);
    return hawb;
  }
  Date signDate(const char* order) { return storedOrder(order)->asDate("SIGN_DATE"); }
};

TEST_F(DeliverAllTest, MarksOnlyTheShownOrdersAndReportsTheOneHeldElsewhere) {
  const Date today = Date::fromYmd(2026, 12, 14);
  const Date earlier = Date::fromYmd(2026, 12, 1);
  addRow("HAWB", {{"ORDER_NUM", "A1"}, {"DA_NAME", "JOE"}});
  addRow("HAWB", {{"ORDER_NUM", "A2"}, {"DA_NAME", "ANN"}});
  addRow("HAWB", {{"ORDER_NUM", "A3"}});  // no driver: not shown under "Only Driver Assigned"
  // A4 was already signed earlier, so Deliver All is expected to leave its date alone.
  addRow("HAWB", {{"ORDER_NUM", "A4"}, {"DA_NAME", "JOE"}, {"SIGN_DATE", earlier.toMdy()}});

  // A second process holds A2's record during the first deliverAll, so that order must come back
  // in held rather than be marked.
  testing::HoldingProcess other({m_dir.path(), "HAWB", "ORDER_NUM", "A2"});
  // Without the hold, A2 would be marked and the test would prove nothing, so it stops with the
  // helper's error.
  ASSERT_TRUE(other.holds()) << other.error();
  auto shown = board(kDriverAssignedFilter);
  const DeliverAllResult result = deliverAll(*shown, today);
  // The hold is released before the checks, so the second pass below can take A2.
  other.release();

  // The driver filter shows A1, A2 and A4. A2 is held and A4 is already signed, which leaves one
  // mark, for A1.
  EXPECT_EQ(result.marked, 1);
  EXPECT_EQ(result.held, std::vector<std::string>{"A2"});
  EXPECT_TRUE(result.error.empty());
  EXPECT_NE(deliverAllReport(result).find("A2"), std::string::npos);
  EXPECT_EQ(signDate("A1"), today);
  EXPECT_TRUE(signDate("A2").isEmpty());
  EXPECT_TRUE(signDate("A3").isEmpty());
  EXPECT_EQ(signDate("A4"), earlier);

  // Once the other desktop let go, the whole board goes.
  const DeliverAllResult again = deliverAll(*board(kOpenOrdersFilter), today);
  // The open-orders board now also shows A3. A1 and A4 already have dates, so only A2 and A3 are
  // marked: 2.
  EXPECT_EQ(again.marked, 2);
  EXPECT_TRUE(again.held.empty());
  // With nothing held, the report is empty, so there is nothing to show the user.
  EXPECT_TRUE(deliverAllReport(again).empty());
  EXPECT_EQ(signDate("A2"), today);
  EXPECT_EQ(signDate("A3"), today);
}

}  // namespace
}  // namespace vantrel::dispatch
