// Invoicing on a real data folder: which orders a run picks, how the
// counter hands out numbers to each workflow and takes them back, how the
// numbers reach the orders without ever overwriting one, and the work
// table that keeps a second desktop out.
#include <gtest/gtest.h>

#include "billing/invoice_candidates.h"
#include "billing/invoice_numbering.h"
#include "billing/invoice_posting.h"
#include "billing/invoice_reprints.h"
#include "billing/invoice_texts.h"
#include "billing/invoice_work_table.h"
#include "billing/single_invoice.h"
#include "orders/order_lock_rule.h"
#include "testing/data_folder_test.h"

namespace vantrel::billing {
namespace {

using engine::Date;
using engine::Value;

// Each test starts from a data folder where the invoice counter is 500, the lookup table holds
// status, service, division and text entries, and six orders cover the cases a run must tell
// apart.
class InvoicingTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    // Multi and single runs take counter + 1, here 501, while the batch run starts at the stored
    // 500, as the tests below check.
    setCompany({{"INV_NUM", Value(500)}});
    // The type T entry with an empty VALUE shows that invoice text lines leave it out.
    for (auto [type, value, meaning] :
         {std::tuple{"U", "01", "Order Entry"}, std::tuple{"U", "09", "Invoiced"},
          std::tuple{"S", "O", "Overnight"}, std::tuple{"D", "01", "East Division"},
          std::tuple{"T", "1", "Thank you for your business."}, std::tuple{"T", "2", "Remit to PO Box 12."},
          std::tuple{"T", "", "not printed"}})
      addRow("LOOKUP", {{"TYPE", Value(type)}, {"VALUE", Value(value)}, {"MEANING", Value(meaning)}});
    // Only 1001 has a service code with a description and a division code, so it is the order that
    // shows both names in the work copies.
    order("1001", "A", 100.0, Date::fromYmd(2026, 12, 1),
          {{"SERV_REQU", Value("O")}, {"FREIGHTNO", Value("01")}});
    order("1002", "A", 50.0, Date::fromYmd(2026, 12, 2));
    // Service code Z has no type S entry, so reprint copies clear it.
    order("1003", "B", 75.0, Date::fromYmd(2026, 12, 3), {{"SERV_REQU", Value("Z")}});
    order("1004", "B", 0.0, Date::fromYmd(2026, 12, 3));                                 // no amount
    order("1005", "A", 20.0, Date::fromYmd(2026, 12, 1), {{"INV_NUMC", Value("400")}});  // invoiced
    order("1006", "A", 30.0, Date::fromYmd(2026, 12, 20));                               // after the day
  }

  void order(const std::string& number, const char* customer, double amount, Date date,
             const testing::Fields& more = {}) {
    testing::Fields f{{"ORDER_NUM", Value(number)},
                      {"CUST_NUM", Value(customer)},
                      {"INV_AMT", Value(amount)},
                      {"ORDER_DATE", Value(date)}};
    f.insert(f.end(), more.begin(), more.end());
    addRow("HAWB", f);
  }

  // Candidates are limited to orders dated up to this cutoff, which keeps 1006 out.
  InvoiceCriteria upToTenth(const std::string& customer = kAllCustomers) {
    InvoiceCriteria c;
    c.upTo = Date::fromYmd(2026, 12, 10);
    c.customer = customer;
    return c;
  }

  // A fresh cursor reads the counter as stored, so it shows what the functions under test wrote.
  int64_t counter() {
    auto c = m_db->open("COMPANY");
    return c->asInteger("INV_NUM");
  }

  // ORDER_NUM -> INV_NUMC of the work rows, in the work table's order.
  std::vector<std::pair<std::string, std::string>> workRows(InvoiceWorkTable& work) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (work.rows().first(); !work.rows().eof(); work.rows().next())
      rows.emplace_back(work.rows().asString("ORDER_NUM"), work.rows().asString("INV_NUMC"));
    return rows;
  }

  std::string invoiceOf(const std::string& order) { return storedOrder(order)->asString("INV_NUMC"); }

  const Date kInvoiceDate = Date::fromYmd(2026, 12, 12);
};

// Three orders are left out: 1004 has a zero amount, 1005 is already invoiced and 1006 falls after
// the cutoff. The customer filter ignores case, and an unknown customer copies nothing.
TEST_F(InvoicingTest, CandidatesAreUninvoicedOrdersWithAnAmountUpToTheDay) {
  struct Case {
    const char* customer;
    bool batch;
    std::vector<std::string> orders;
  };
  for (const Case& c :
       {Case{"ALL", false, {"1001", "1002", "1003"}}, Case{"all", true, {"1001", "1002", "1003"}},
        Case{"B", false, {"1003"}}, Case{"b", true, {"1003"}}, Case{"C", true, {}}}) {
    // Each case opens its own work table, which empties it, so no rows carry over from the case
    // before.
    InvoiceWorkTable work(*m_db);
    const int copied = c.batch ? fillBatchCandidates(*m_db, work, upToTenth(c.customer), {})
                               : fillMultiCandidates(*m_db, work, upToTenth(c.customer));
    std::vector<std::string> orders;
    for (auto& [order, flag] : workRows(work)) {
      orders.push_back(order);
      EXPECT_EQ(flag, "X") << order;
    }
    // The work table is ordered by invoice number text, then customer, so the order numbers are
    // sorted before they are compared.
    std::sort(orders.begin(), orders.end());
    EXPECT_EQ(orders, c.orders) << c.customer << (c.batch ? " batch" : " multi");
    EXPECT_EQ(copied, static_cast<int>(c.orders.size()));
  }
}

TEST_F(InvoicingTest, MultiRunGivesEachCustomerOneNumberAndLeavesTheLastInTheCounter) {
  InvoiceWorkTable work(*m_db);
  fillMultiCandidates(*m_db, work, upToTenth());
  // The multi copy carries the division's name for the division layout.
  ASSERT_TRUE(work.rows().locate({"ORDER_NUM"}, {Value("1001")}));
  EXPECT_EQ(work.rows().asString("FREIGHTNO"), "East Division");

  auto company = m_db->open("COMPANY");
  // Starting from counter 500, customer A's orders 1001 and 1002 share 501, customer B's 1003 gets
  // 502, and the counter is left at 502.
  NumberedRun run = numberMultiRun(work, *company, kInvoiceDate, 0);
  EXPECT_EQ(counter(), 502) << "the numbers are taken when the run numbers its rows";
  std::map<std::string, std::string> numbers;
  for (auto& [order, number] : workRows(work)) numbers[order] = number;
  EXPECT_EQ(numbers, (std::map<std::string, std::string>{{"1001", "501"}, {"1002", "501"}, {"1003", "502"}}));
  EXPECT_TRUE(storedOrder("1001")->isEmpty("INV_NUMC")) << "orders wait for the answer after printing";

  auto orders = m_db->open("HAWB");
  // Posting writes the numbers, status 09 and the invoice date to the orders. The counter already
  // holds the run's last number, so it does not move.
  PostingResult posted = postNumberedRun(*orders, *company, run, "09", {});
  EXPECT_EQ(posted.written.size(), 3u);
  EXPECT_EQ(invoiceOf("1002"), "501");
  EXPECT_EQ(storedOrder("1003")->asString("STATUS"), "09");
  EXPECT_EQ(storedOrder("1003")->asDate("INV_DATE"), kInvoiceDate);
  EXPECT_EQ(counter(), 502);

  // Setup's lock of invoiced orders (option 14) now holds the invoiced orders, and only them.
  for (auto [order, locked] : {std::pair{"1001", true}, std::pair{"1006", false}}) {
    // The lock facts are read from each stored order after posting; 1006 never got an invoice
    // number.
    const orders::OrderLock lock =
        orders::decideOrderLock(orders::orderLockFacts(*storedOrder(order), true, 3));
    EXPECT_EQ(lock.locked, locked) << order;
    if (locked) EXPECT_EQ(lock.reason, orders::kLockedInvoicedText);
  }
}

TEST_F(InvoicingTest, BatchRunDropsUnflaggedRowsAndLeavesTheNextNumberInTheCounter) {
  auto company = m_db->open("COMPANY");
  InvoiceOptions options;
  options.counterAssigns = true;
  {
    // This scope closes the first work table before the second run below opens it again.
    InvoiceWorkTable work(*m_db);
    fillBatchCandidates(*m_db, work, upToTenth(), {});
    ASSERT_TRUE(work.rows().locate({"ORDER_NUM"}, {Value("1002")}));
    work.rows().edit();
    work.rows().setString("INV_NUMC", "Y");  // anything but X drops the row
    work.rows().post();

    // With the counter, the two rows still flagged get 500 and 501 from the stored 500, and the
    // counter is left at 502.
    NumberedRun run = numberBatchRun(work, *m_db, *company, options, kInvoiceDate, 0, {});
    EXPECT_EQ(counter(), 502) << "batch starts at the stored counter and leaves the last number + 1";
    std::map<std::string, std::string> numbers;
    for (auto& [order, number] : workRows(work)) numbers[order] = number;
    EXPECT_EQ(numbers, (std::map<std::string, std::string>{{"1001", "500"}, {"1003", "501"}}));
    ASSERT_TRUE(work.rows().locate({"ORDER_NUM"}, {Value("1001")}));
    EXPECT_EQ(work.rows().asString("DEL_DRIVER"), "Overnight");
    EXPECT_EQ(work.rows().recordCount(), 2u) << "the dropped row is gone";
  }

  // Without the counter each order is its own invoice number.
  InvoiceWorkTable again(*m_db);
  fillBatchCandidates(*m_db, again, upToTenth("B"), {});
  options.counterAssigns = false;
  // Only 1003 of customer B is copied. Its own order number becomes the invoice number, the run
  // takes no range, and the counter stays at 502.
  NumberedRun own = numberBatchRun(again, *m_db, *company, options, kInvoiceDate, 0, {});
  EXPECT_TRUE(own.range.empty());
  ASSERT_EQ(own.stamps.size(), 1u);
  EXPECT_EQ(own.stamps[0].number, "1003");
  EXPECT_EQ(counter(), 502);
}

TEST_F(InvoicingTest, AnAbandonedRunGivesItsNumbersBackOnlyWhileNobodyTookMore) {
  auto company = m_db->open("COMPANY");
  {
    InvoiceWorkTable work(*m_db);
    fillMultiCandidates(*m_db, work, upToTenth());
    NumberedRun run = numberMultiRun(work, *company, kInvoiceDate, 0);
    // The run took 501 and 502. Abandoning it puts the counter back to 500, since the counter
    // still shows the run's last number.
    EXPECT_TRUE(abandonNumberedRun(*company, run));
    EXPECT_EQ(counter(), 500);
  }
  InvoiceWorkTable work(*m_db);
  fillMultiCandidates(*m_db, work, upToTenth());
  NumberedRun run = numberMultiRun(work, *company, kInvoiceDate, 0);
  // The counter no longer equals the run's last number, 502, so abandoning leaves 503 alone and
  // returns false.
  setCompany({{"INV_NUM", Value(503)}});  // another desktop took 503 meanwhile
  EXPECT_FALSE(abandonNumberedRun(*company, run));
  EXPECT_EQ(counter(), 503);
}

TEST_F(InvoicingTest, AnOrderInvoicedMeanwhileKeepsItsNumberAndUnusedNumbersGoBack) {
  InvoiceWorkTable work(*m_db);
  fillMultiCandidates(*m_db, work, upToTenth());
  auto company = m_db->open("COMPANY");
  NumberedRun run = numberMultiRun(work, *company, kInvoiceDate, 0);
  {
    auto other = m_db->open("HAWB");  // another desktop invoices 1003 while the invoices print
    other->setIndex("ORDER_NUM");
    ASSERT_TRUE(other->findKey({Value("1003")}));
    other->edit();
    other->setString("INV_NUMC", "777");
    other->post();
  }
  auto orders = m_db->open("HAWB");
  // Posting finds that 1003 already carries 777 and leaves it as it is. Since 502 was the run's
  // last number and reached no order, the counter goes back to 501.
  PostingResult posted = postNumberedRun(*orders, *company, run, "09", {});
  EXPECT_EQ(posted.alreadyInvoiced, std::vector<std::string>{"1003"});
  EXPECT_EQ(invoiceOf("1003"), "777");
  EXPECT_EQ(invoiceOf("1001"), "501");
  EXPECT_EQ(counter(), 501) << "502 reached no order";
  EXPECT_EQ(alreadyInvoicedReport(posted.alreadyInvoiced),
            "These orders were invoiced by another user meanwhile and keep their invoice numbers: 1003");
}

TEST_F(InvoicingTest, ALockedOrderIsRetriedOrSkipped) {
  InvoiceWorkTable work(*m_db);
  fillMultiCandidates(*m_db, work, upToTenth("B"));
  auto company = m_db->open("COMPANY");
  // With only customer B, 1003 gets 501 and the counter moves to 501.
  NumberedRun run = numberMultiRun(work, *company, kInvoiceDate, 0);

  // A second Database on the same folder plays the other desktop; its open edit keeps 1003 locked.
  engine::Database otherDesktop(m_dir.path());
  auto holder = otherDesktop.open("HAWB");
  holder->setIndex("ORDER_NUM");
  ASSERT_TRUE(holder->findKey({Value("1003")}));
  holder->edit();
  int asked = 0;
  auto orders = m_db->open("HAWB");
  // The callback is asked about each locked order: the first answer retries, and the second skips.
  PostingResult posted = postNumberedRun(*orders, *company, run, "09", [&](const std::string& order) {
    EXPECT_EQ(order, "1003");
    if (++asked == 1) return LockedOrder::kRetry;
    return LockedOrder::kSkip;
  });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(posted.skippedLocked, std::vector<std::string>{"1003"});
  holder->cancel();
  // Cancelling releases the lock. The skipped order stays uninvoiced, and the counter returns to
  // 500 because its only number went unused.
  EXPECT_TRUE(storedOrder("1003")->isEmpty("INV_NUMC"));
  EXPECT_EQ(counter(), 500) << "the only number reached no order";
}

TEST_F(InvoicingTest, ASingleInvoiceIsWrittenBeforePrintingAndWithdrawnOnNo) {
  auto company = m_db->open("COMPANY");
  auto orders = m_db->open("HAWB");
  orders->setIndex("ORDER_NUM");
  InvoiceOptions counted;
  counted.counterAssigns = true;

  ASSERT_TRUE(orders->findKey({Value("1001")}));
  // With the counter, the number is taken and written to the order before anything prints: 1001
  // gets 501 and the counter moves to 501.
  auto pending = assignSingleInvoice(*orders, *company, counted, kInvoiceDate);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->number, "501");
  EXPECT_EQ(invoiceOf("1001"), "501");
  EXPECT_EQ(counter(), 501);
  // Withdrawing after a No clears both the number and the date, and gives 501 back to the counter.
  withdrawSingleInvoice(*orders, *company, *pending);
  EXPECT_TRUE(storedOrder("1001")->isEmpty("INV_NUMC"));
  EXPECT_TRUE(storedOrder("1001")->isEmpty("INV_DATE"));
  EXPECT_EQ(counter(), 500);

  ASSERT_TRUE(orders->findKey({Value("1001")}));
  pending = assignSingleInvoice(*orders, *company, counted, kInvoiceDate);
  // Confirming after a Yes sets only the status; the assigned number stays, and the counter is not
  // touched.
  confirmSingleInvoice(*orders, *pending, "09");
  EXPECT_EQ(storedOrder("1001")->asString("STATUS"), "09");
  EXPECT_EQ(counter(), 501);

  // The order number as the invoice number: option 11 C keeps the last six digits.
  order("AB1234567", "A", 10.0, kInvoiceDate);
  ASSERT_TRUE(orders->findKey({Value("AB1234567")}));
  InvoiceOptions own;
  own.accountingType = 'C';
  // Without the counter, option 11 C turns AB1234567 into 234567 from its last six characters, and
  // no range is taken.
  pending = assignSingleInvoice(*orders, *company, own, kInvoiceDate);
  EXPECT_EQ(invoiceOf("AB1234567"), "234567");
  EXPECT_TRUE(pending->range.empty());
  EXPECT_EQ(counter(), 501);

  // Another desktop invoiced the order after this one looked at it.
  ASSERT_TRUE(orders->findKey({Value("1005")}));
  // 1005 already carries 400, so the assignment returns empty, 400 stays, and the counter ends
  // where it was.
  EXPECT_FALSE(assignSingleInvoice(*orders, *company, counted, kInvoiceDate));
  EXPECT_EQ(invoiceOf("1005"), "400");
  EXPECT_EQ(counter(), 501) << "the number taken for it went back";
}

TEST_F(InvoicingTest, TheWorkTableKeepsASecondDesktopOutUntilTheReportHasReadIt) {
  engine::Database otherDesktop(m_dir.path());
  InvoiceWorkTable work(*m_db);
  fillMultiCandidates(*m_db, work, upToTenth());
  // While this run holds the table exclusively, a second desktop cannot start a run of its own.
  EXPECT_THROW(InvoiceWorkTable{otherDesktop}, WorkTableBusy);
  // A plain open from the other desktop still reads the three copied rows.
  auto report = otherDesktop.open("HAWBTI");  // the report engine reads it shared
  EXPECT_EQ(report->recordCount(), 3u);
  EXPECT_THROW(InvoiceWorkTable{otherDesktop}, WorkTableBusy) << "still held while the report reads it";
  auto grid = m_db->open("HAWBTI");  // the run's own grid reads it beside the run's cursor
  EXPECT_EQ(grid->recordCount(), 3u);
}

TEST_F(InvoicingTest, ReprintsCopyTheInvoicedOrdersAndChangeNone) {
  auto company = m_db->open("COMPANY");
  auto orders = m_db->open("HAWB");
  {
    InvoiceWorkTable work(*m_db);
    fillMultiCandidates(*m_db, work, upToTenth());
    // A full multi run invoices 1001 and 1002 as 501 and 1003 as 502, all on the invoice date,
    // before any reprint.
    postNumberedRun(*orders, *company, numberMultiRun(work, *company, kInvoiceDate, 0), "09", {});
  }
  // By number, 501 covers two orders and 999 none. By invoice date, the run's day covers all three
  // and a later range none.
  EXPECT_EQ(countReprintOrders(*m_db, {false, "501", {}, {}}), 2);
  EXPECT_EQ(countReprintOrders(*m_db, {false, "999", {}, {}}), 0);
  EXPECT_EQ(countReprintOrders(*m_db, {true, "", kInvoiceDate, kInvoiceDate}), 3);
  EXPECT_EQ(countReprintOrders(*m_db, {true, "", kInvoiceDate.addDays(1), kInvoiceDate.addDays(5)}), 0);
  {
    InvoiceWorkTable work(*m_db);
    // Invoice 502 covers only 1003, whose service code Z has no description.
    EXPECT_EQ(fillMultiReprint(*m_db, work, {false, "502", {}, {}}), 1);
    work.rows().first();
    EXPECT_TRUE(work.rows().isEmpty("SERV_REQU")) << "a service code without a description is not printed";
  }
  InvoiceWorkTable work(*m_db);
  // The batch reprint copies only the first order of 501, which is 1001, with its service
  // described.
  EXPECT_EQ(fillBatchReprint(*m_db, work, "501"), 1);
  work.rows().first();
  EXPECT_EQ(work.rows().asString("ORDER_NUM"), "1001");
  EXPECT_EQ(work.rows().asString("DEL_DRIVER"), "Overnight");
  // The stored 1003 still has code Z, although its reprint copy was cleared.
  EXPECT_EQ(storedOrder("1003")->asString("SERV_REQU"), "Z") << "reprints change no order";
}

TEST_F(InvoicingTest, InvoiceTextsComeFromTheLookupTable) {
  // The type T entry with an empty VALUE appears in neither the lines nor the options text.
  EXPECT_EQ(invoiceTextLines(*m_db),
            (std::vector<std::string>{"Thank you for your business.", "Remit to PO Box 12."}));
  EXPECT_EQ(invoiceOptionsText(*m_db), " Thank you for your business. Remit to PO Box 12.");
  EXPECT_EQ(serviceDescription(*m_db, "O"), "Overnight");
  // A blank service code gives nullopt, and so does a division code with no type D entry.
  EXPECT_EQ(serviceDescription(*m_db, "  "), std::nullopt);
  EXPECT_EQ(divisionName(*m_db, "02"), std::nullopt);
}

}  // namespace
}  // namespace vantrel::billing
