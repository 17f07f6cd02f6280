// The extraction for the accounting package on the shared fixture: one
// record per invoice with its income lines and accounts, the balance fix,
// the orders it refuses, and marking exactly the orders of the invoices
// that went into the file.
#include "billing/accounting_export.h"

#include <gtest/gtest.h>

#include "billing/accounting_files.h"
#include "engine/text.h"
#include "testing/accounting_fixture.h"
#include "testing/data_folder_test.h"
#include "testing/holding_process.h"

namespace vantrel::billing {
namespace {

using engine::Date;
using engine::trimmed;
using engine::Value;

// Each test starts from a data folder with the accounting fixture written into it. Fixture orders
// 1001 to 1003 are invoiced and not yet exported, and 1005 is already exported, so every
// expectation below rests on that data.
class AccountingExportTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    testing::writeAccountingFixture(*m_db);
  }

  // Reads the setup as stored on each call, and extractInvoices empties and refills QBOOKAR, so
  // each call replaces whatever the previous extraction left behind.
  Extraction extract(ExtractionOptions options = {}) {
    return extractInvoices(*m_db, storedAccountSetup(*m_db), options);
  }

  // The ORDER_NUM index is set before testing::addOrder runs, so the new order is added with the
  // table in order-number order.
  void addOrder(const std::string& number, const testing::Fields& fields) {
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    testing::addOrder(*hawb, number, fields);
  }

  // Walks HAWB in ORDER_NUM order, so the returned numbers come out sorted by the index rather
  // than in marking order; keys are trimmed for comparison.
  std::vector<std::string> exportedOrders() {
    std::vector<std::string> orders;
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    for (hawb->first(); !hawb->eof(); hawb->next())
      if (hawb->asBool("EXPORTED")) orders.push_back(trimmed(hawb->asString("ORDER_NUM")));
    return orders;
  }

  // ExtractedOrder keeps ORDER_NUM as stored, so keys are trimmed before comparing against plain
  // numbers.
  static std::vector<std::string> orderNumbers(const std::vector<ExtractedOrder>& orders) {
    std::vector<std::string> numbers;
    for (const ExtractedOrder& order : orders) numbers.push_back(trimmed(order.orderKey));
    return numbers;
  }
};

TEST_F(AccountingExportTest, CondensesEachInvoiceIntoIncomeLinesWithTheirAccounts) {
  const Extraction extraction = extract();
  ASSERT_EQ(extraction.problem, "");
  EXPECT_EQ(extraction.invoices, 2);
  // Invoice 5001 covers orders 1001 and 1002, and 5002 covers 1003; 1005 is left out because it is
  // already exported.
  EXPECT_EQ(orderNumbers(extraction.orders), (std::vector<std::string>{"1001", "1002", "1003"}));

  struct Line {
    int line;
    double amount;
    const char* description;
    const char* account;
  };
  struct Case {
    const char* invoice;
    double amount;
    std::vector<Line> lines;  // every other line holds 0
  } cases[] = {
      // Two orders: amounts summed, descriptions from the first order.
      {"5001", 160.0, {{1, 150.0, "Freight Charge", "4000"}, {2, 10.0, "Pickup, liftgate", "4010"}}},
      // Declared value has no account of its own and falls back on freight;
      // the 0.05 the charges lack goes to line 8.
      {"5002",
       212.55,
       {{1, 200.0, "Freight Charge", "4000"},
        {4, 5.0, "Declare Value", "4000"},
        {8, 0.05, "", "4000"},
        {10, 7.5, "C.O.D. Charge", "4090"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invoice);
    auto record = stored("QBOOKAR", "INV_NUM", c.invoice);
    ASSERT_TRUE(record);
    EXPECT_DOUBLE_EQ(record->asFloat("INV_AMT"), c.amount);
    // All ten lines are checked, so a stray amount on an unlisted line fails as well. Description
    // and account are compared only for the listed lines.
    for (int n = 1; n <= kIncomeLines; ++n) {
      const std::string suffix = std::to_string(n);
      double amount = 0;
      for (const Line& line : c.lines)
        if (line.line == n) {
          amount = line.amount;
          EXPECT_EQ(trimmed(record->asString("DESC_INC" + suffix)), line.description) << n;
          EXPECT_EQ(trimmed(record->asString("ACCOUNT" + suffix)), line.account) << n;
        }
      // A tolerance is used because amounts are summed in doubles. For invoice 5002, 200 + 5 +
      // 0.05 + 7.5 gives 212.55, which equals INV_AMT.
      EXPECT_NEAR(record->asFloat("INCOME" + suffix), amount, 1e-9) << n;
    }
  }
  auto acme = stored("QBOOKAR", "INV_NUM", "5001");
  EXPECT_EQ(trimmed(acme->asString("CUST_NUM")), "ACME");
  EXPECT_EQ(trimmed(acme->asString("NAME")), "Acme \"Rocket\", Inc");
  EXPECT_EQ(acme->asDate("INV_DATE"), Date::fromYmd(2026, 3, 2));
  EXPECT_EQ(acme->asDate("SHIP_DATE"), Date::fromYmd(2026, 2, 27));
  EXPECT_EQ(trimmed(acme->asString("PO_NUM")), "PO-7, rush");
  // The record's TERMS stays blank; readInvoices in accounting_files.cpp substitutes the setup's
  // terms only when it builds the file.
  EXPECT_EQ(trimmed(acme->asString("TERMS")), "");
}

TEST_F(AccountingExportTest, TheBalanceFixSaysByHowMuch) {
  const Extraction extraction = extract();
  ASSERT_EQ(extraction.balanceFixes.size(), 1u);
  // The 0.05 is 212.55 minus the 212.50 the charges come to, and the message's parts are separated
  // by CR characters.
  EXPECT_EQ(extraction.balanceFixes[0],
            "Error - Double check invoice # 5002\rLine Items do not break down properly.\roff by $ 0.05\r"
            "Corrected to Income Account 8");
}

// Each extract call refills QBOOKAR, so each assertion sees only the records of the call just
// before it.
TEST_F(AccountingExportTest, OptionsChooseTheCustomerNameTheInvoiceDateAndThePeriod) {
  extract({.customerByName = true});
  EXPECT_EQ(trimmed(stored("QBOOKAR", "INV_NUM", "5002")->asString("CUST_NUM")), "Beta Freight");

  extract({.pickupDateAsInvoiceDate = true});
  EXPECT_EQ(stored("QBOOKAR", "INV_NUM", "5001")->asDate("INV_DATE"), Date::fromYmd(2026, 2, 27));

  // Invoice 5001 is dated 2026-03-02, before the lower bound, so only order 1003 of invoice 5002
  // remains.
  const Extraction period = extract({.from = Date::fromYmd(2026, 3, 3), .to = Date::fromYmd(2026, 3, 31)});
  EXPECT_EQ(orderNumbers(period.orders), (std::vector<std::string>{"1003"}));
  EXPECT_FALSE(stored("QBOOKAR", "INV_NUM", "5001"));
}

TEST_F(AccountingExportTest, AnOrderWithoutItsCustomerStopsTheExport) {
  struct Case {
    const char* customer;
    const char* problem;
  } cases[] = {
      {"", "Order# 1006 has blank Customer#!!!\r\rPlease fix this before continue exporting"},
      {"GHOST",
       "Order# 1006 has Customer# GHOST, which is not on file!!!\r\rPlease fix this before continue "
       "exporting"},
  };
  // Order 1006 is deleted at the end of each case, so the next case starts from the fixture alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer);
    addOrder("1006", {{"CUST_NUM", Value(c.customer)},
                      {"INV_NUMC", Value("5003")},
                      {"INV_DATE", Value(Date::fromYmd(2026, 3, 4))},
                      {"INV_AMT", Value(10.0)}});
    const Extraction extraction = extract();
    EXPECT_EQ(extraction.problem, c.problem);
    EXPECT_TRUE(extraction.orders.empty());
    // The refusal leaves QBOOKAR empty, not holding the invoices extracted before order 1006 was
    // reached.
    EXPECT_EQ(m_db->open("QBOOKAR")->recordCount(), 0u);
    storedOrder("1006")->deleteRecord();
  }
}

TEST_F(AccountingExportTest, MarksOnlyTheOrdersOfTheInvoicesWritten) {
  const Extraction extraction = extract();
  // The user removes invoice 5001 from the review grid, and another desktop
  // invoices an order before the file is written.
  stored("QBOOKAR", "INV_NUM", "5001")->deleteRecord();
  // Order 1007 is invoiced after the extraction, so QBOOKAR does not hold 5004 and the file cannot
  // contain it.
  addOrder("1007", {{"CUST_NUM", Value("ACME")},
                    {"INV_NUMC", Value("5004")},
                    {"INV_DATE", Value(Date::fromYmd(2026, 3, 2))},
                    {"WRATE_AF", Value(30.0)},
                    {"INV_AMT", Value(30.0)}});
  const AccountingFile file =
      accountingFile(*m_db, AccountingPackage::kQuickBooks, storedAccountSetup(*m_db));
  EXPECT_EQ(file.invoices, (std::vector<std::string>{"5002"}));

  // ordersOfInvoices maps the written invoice 5002 back to order 1003 alone. Order 1005 shows up
  // in exportedOrders only because it was already exported.
  const MarkResult result = markExported(*m_db, ordersOfInvoices(extraction.orders, file.invoices));
  EXPECT_EQ(orderNumbers(result.marked), (std::vector<std::string>{"1003"}));
  EXPECT_EQ(exportedOrders(), (std::vector<std::string>{"1003", "1005"}));

  // Taking the marks back leaves the order as it was.
  markExported(*m_db, result.marked, false);
  EXPECT_EQ(exportedOrders(), (std::vector<std::string>{"1005"}));
}

// A separate process holds order 1002's record in HAWB, so markExported reports it in locked
// instead of changing it.
TEST_F(AccountingExportTest, AnOrderHeldElsewhereIsReportedAndLeftUnmarked) {
  const Extraction extraction = extract();
  testing::HoldingProcess holder(
      {.folder = m_dir.path(), .table = "HAWB", .tag = "ORDER_NUM", .key = "1002"});
  ASSERT_TRUE(holder.holds()) << holder.error();
  const MarkResult result = markExported(*m_db, extraction.orders);
  holder.release();
  EXPECT_EQ(orderNumbers(result.marked), (std::vector<std::string>{"1001", "1003"}));
  ASSERT_EQ(result.locked.size(), 1u);
  EXPECT_EQ(cannotLockText(result.locked[0]),
            "Cannot Lock Order# 1002 Please Make Sure Nobody Editing Waybill!");
  EXPECT_EQ(exportedOrders(), (std::vector<std::string>{"1001", "1003", "1005"}));
}

TEST(AccountingTerms, DueDaysComeFromNetTerms) {
  struct Case {
    const char* terms;
    int days;
  } cases[] = {{"Net 15", 15}, {"NET30", 30}, {"net 45 days", 45}, {"30", 30},
               {"COD", 30},    {"Net", 30},   {"Net x", 30},       {"", 30}};
  for (const Case& c : cases) EXPECT_EQ(dueDays(c.terms), c.days) << c.terms;
}

TEST_F(AccountingExportTest, ANewSetupGetsThirtyDayTermsAndKeepsTypedOnes) {
  // zap needs the exclusive open, leaving QBOOKARD with no record, as a new folder has.
  m_db->open("QBOOKARD", {.exclusive = true})->zap();
  auto setup = m_db->open("QBOOKARD");
  prepareAccountSetup(*setup);
  EXPECT_EQ(trimmed(setup->asString("TERMS")), "30");
  setup->edit();
  setup->setString("TERMS", "Net 10");
  setup->post();
  prepareAccountSetup(*setup);
  // The second prepare neither appends a record nor overwrites the typed terms.
  EXPECT_EQ(m_db->open("QBOOKARD")->recordCount(), 1u);
  EXPECT_EQ(readAccountSetup(*setup).terms, "Net 10");
}

}  // namespace
}  // namespace vantrel::billing
