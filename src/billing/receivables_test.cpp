// The receivables rules on a fresh data folder: criteria defaults, the
// customer range, which orders the payment grid offers, the cash received
// in a period and the ledgers' office rule.
#include "billing/receivables.h"

#include <gtest/gtest.h>

#include "db/current_user.h"
#include "engine/text.h"
#include "testing/data_folder_test.h"

namespace vantrel::billing {
namespace {

using engine::Date;
using testing::Fields;

class ReceivablesTest : public testing::DataFolderTest {
 protected:
  // Opens HAWB afresh for each order and adds it under the ORDER_NUM index.
  void addOrder(const std::string& orderNum, const Fields& fields) {
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    testing::addOrder(*hawb, orderNum, fields);
  }
};

// Each case checks both periods of one day, across a year end and a leap-year February.
TEST(ReceivablesPeriods, MonthDefaults) {
  struct Case {
    Date today;
    Period current;
    Period previous;
  } cases[] = {
      {Date::fromYmd(2026, 5, 17),
       {Date::fromYmd(2026, 5, 1), Date::fromYmd(2026, 5, 31)},
       {Date::fromYmd(2026, 4, 1), Date::fromYmd(2026, 4, 30)}},
      // January looks back into the previous year.
      {Date::fromYmd(2027, 1, 1),
       {Date::fromYmd(2027, 1, 1), Date::fromYmd(2027, 1, 31)},
       {Date::fromYmd(2026, 12, 1), Date::fromYmd(2026, 12, 31)}},
      // A leap-year February, and the month after it.
      {Date::fromYmd(2028, 2, 29),
       {Date::fromYmd(2028, 2, 1), Date::fromYmd(2028, 2, 29)},
       {Date::fromYmd(2028, 1, 1), Date::fromYmd(2028, 1, 31)}},
      {Date::fromYmd(2028, 3, 31),
       {Date::fromYmd(2028, 3, 1), Date::fromYmd(2028, 3, 31)},
       {Date::fromYmd(2028, 2, 1), Date::fromYmd(2028, 2, 29)}},
  };
  for (const Case& c : cases) {
    // The trace shows which day failed.
    SCOPED_TRACE(c.today.toMdy());
    EXPECT_EQ(currentMonth(c.today).from, c.current.from);
    EXPECT_EQ(currentMonth(c.today).to, c.current.to);
    EXPECT_EQ(previousMonth(c.today).from, c.previous.from);
    EXPECT_EQ(previousMonth(c.today).to, c.previous.to);
  }
}

// Trimming runs before the empty test, and an empty lower bound stays empty while the upper one is
// kept.
TEST(ReceivablesCustomers, AnEmptyEndingTakesTheBeginning) {
  struct Case {
    const char* from;
    const char* to;
    const char* wantFrom;
    const char* wantTo;
  } cases[] = {
      {"C100", "ZZZ", "C100", "ZZZ"},    {"C100", "", "C100", "C100"},
      {" C100 ", "   ", "C100", "C100"}, {"", "", "", ""},
      {"", "C200", "", "C200"},
  };
  for (const Case& c : cases) {
    CustomerRange r = customerRange(c.from, c.to);
    EXPECT_EQ(r.from, c.wantFrom) << c.from << "/" << c.to;
    EXPECT_EQ(r.to, c.wantTo) << c.from << "/" << c.to;
  }
}

// Only orders 1 and 6 are C1 orders with an invoice date; 2 has only a number, 3 has neither, 4
// belongs to C2 and 5 to C10.
TEST_F(ReceivablesTest, PaymentGridOffersTheCustomersOrdersWithAnInvoiceDate) {
  addOrder("1", {{"CUST_NUM", "C1"}, {"INV_NUMC", "5001"}, {"INV_DATE", Date::fromYmd(2026, 5, 2)}});
  // Numbered but never dated: not payable.
  addOrder("2", {{"CUST_NUM", "C1"}, {"INV_NUMC", "5002"}});
  addOrder("3", {{"CUST_NUM", "C1"}});
  addOrder("4", {{"CUST_NUM", "C2"}, {"INV_NUMC", "5003"}, {"INV_DATE", Date::fromYmd(2026, 5, 2)}});
  // A customer number that only begins like the chosen one.
  addOrder("5", {{"CUST_NUM", "C10"}, {"INV_NUMC", "5004"}, {"INV_DATE", Date::fromYmd(2026, 5, 3)}});
  addOrder("6", {{"CUST_NUM", "C1"}, {"INV_DATE", Date::fromYmd(2026, 5, 4)}});

  auto hawb = m_db->open("HAWB");
  hawb->setIndex("ORDER_NUM");
  filterInvoicedOrders(*hawb, "C1");
  std::vector<std::string> shown;
  // Walks the filtered cursor in ORDER_NUM order and collects the trimmed order numbers.
  for (hawb->first(); !hawb->eof(); hawb->next())
    shown.push_back(engine::trimmed(hawb->asString("ORDER_NUM")));
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "6"}));
}

TEST_F(ReceivablesTest, CashReceivedCountsPaymentsFromTheFirstThroughTheLastDay) {
  const Period may{Date::fromYmd(2026, 5, 1), Date::fromYmd(2026, 5, 31)};
  // With no orders at all the sum is 0.
  EXPECT_EQ(cashReceived(*m_db, may.from, may.to), 0.0);

  // May 1 and May 31 are both inside: 100.10 + 200.20 + 0.30 = 300.60; June 1 and April 30 stay
  // out.
  addOrder("1", {{"INV_AMT_PD", 100.10}, {"INV_PD_D", Date::fromYmd(2026, 5, 1)}});
  addOrder("2", {{"INV_AMT_PD", 200.20}, {"INV_PD_D", Date::fromYmd(2026, 5, 31)}});
  addOrder("3", {{"INV_AMT_PD", 0.30}, {"INV_PD_D", Date::fromYmd(2026, 5, 15)}});
  addOrder("4", {{"INV_AMT_PD", 1000.0}, {"INV_PD_D", Date::fromYmd(2026, 6, 1)}});
  addOrder("5", {{"INV_AMT_PD", 2000.0}, {"INV_PD_D", Date::fromYmd(2026, 4, 30)}});
  // Paid amount typed without a date: not received in any period.
  addOrder("6", {{"INV_AMT_PD", 4000.0}});
  // Six hundredths read back without the float noise of the sum.
  EXPECT_EQ(cashReceived(*m_db, may.from, may.to), 300.60);
  // A one-day window, from and to the same day, takes only that day's 200.20.
  EXPECT_EQ(cashReceived(*m_db, may.to, may.to), 200.20);
  // Widened to April 30 through June 1: 300.60 + 1000.00 + 2000.00 = 3300.60.
  EXPECT_EQ(cashReceived(*m_db, Date::fromYmd(2026, 4, 30), Date::fromYmd(2026, 6, 1)), 3300.60);
}

// A limited level with no office gives "", as does any other level, here full access and level 2.
TEST(ReceivablesOffice, OnlyReadOnlyAndOfficeUsersWithAnOfficeAreLimited) {
  struct Case {
    int level;
    const char* office;
    const char* want;
  } cases[] = {
      {db::kLevelSatelliteOffice, "ORD", "ORD"},
      {db::kLevelReadOnly, "ORD", "ORD"},
      {db::kLevelSatelliteOffice, "", ""},
      {db::kLevelFullAccess, "ORD", ""},
      {2, "ORD", ""},
  };
  for (const Case& c : cases) {
    db::CurrentUser user{"CLERK", c.level, c.office};
    // The level is printed so a failing case can be told apart.
    EXPECT_EQ(ledgerOffice(user), c.want) << "level " << c.level;
  }
}

}  // namespace
}  // namespace vantrel::billing
