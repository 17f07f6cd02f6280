// The five receivables layouts rendered to PDF from the requests the
// windows build, over a small set of invoiced orders, and read back with
// pdftotext: aging buckets at their edges, what the journal, ledgers,
// balances and journal entry add up to.
#include <gtest/gtest.h>

#include <sstream>

#include "billing/receivables_reports.h"
#include "db/current_user.h"
#include "documents/report_runner.h"
#include "testing/data_folder_test.h"
#include "testing/pdf_text.h"

namespace vantrel::billing {
namespace {

using engine::Date;
using testing::Fields;

// Invoice dates count back from this day, so the days column of each aging line equals the days
// given to addInvoice.
const Date kAsOf = Date::fromYmd(2026, 12, 31);
constexpr const char* kCompany = "HARBORLINE AIR FREIGHT INC";

class ReceivablesLayoutsTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    setCompany({{"CO_NAME", kCompany}});
    addRow("CUSTOMER", {{"CUST_NUM", "C1"}, {"NAME", "ACME PRECISION PARTS"}});
    addRow("CUSTOMER", {{"CUST_NUM", "C2"}, {"NAME", "BLUE RIVER MEDICAL"}});
    // The runner reads layouts from the test data folder and the built program folder.
    m_runner = std::make_unique<documents::ReportRunner>(
        documents::ReportFolders{m_dir.path(), vantrel::testing::builtProgram("")}, m_prompt);
  }

  void addOrder(const std::string& orderNum, const Fields& fields) {
    // Each order opens HAWB afresh and sets the ORDER_NUM index before adding.
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    vantrel::testing::addOrder(*hawb, orderNum, fields);
  }

  // An invoice of `amount` dated `days` before the as-of date, `paid` of it paid.
  void addInvoice(const std::string& invoice, const char* customer, int days, double amount,
                  double paid = 0) {
    // Order numbers are "O" plus the invoice number, so a line found by invoice number cannot be
    // mistaken for one found by order number.
    addOrder("O" + invoice, {{"CUST_NUM", customer},
                             {"INV_NUMC", invoice},
                             {"INV_DATE", kAsOf.addDays(-days)},
                             {"INV_AMT", amount},
                             {"INV_AMT_PD", paid}});
  }

  std::string render(const documents::ReportRequest& request) {
    const std::string pdf = m_dir.file("out.pdf");
    // EXPECT rather than ASSERT, so a failed run still returns text for the later checks to print.
    EXPECT_EQ(m_runner->runToPdf(request, QString::fromStdString(pdf)), documents::JobState::kCompleted);
    return vantrel::testing::pdfText(pdf);
  }

  static std::vector<std::string> lineStarting(const std::string& text, const std::string& first) {
    return vantrel::testing::wordsOfLineStarting(text, first);
  }

  static bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
  }

  std::unique_ptr<documents::ReportRunner> m_runner;
};

TEST_F(ReceivablesLayoutsTest, AgingPutsEachOpenAmountIntoOneBucketByItsDays) {
  struct Case {
    const char* invoice;
    int days;
    double amount;
    double paid;
    // The cases sit on each bucket edge: 30 and 31, 60 and 61, 90 and 91 days, plus one far past
    // 90.
    int bucket;  // 0: 0-30, 1: 31-60, 2: 61-90, 3: over 90
    const char* open;
  } cases[] = {
      {"1000", 0, 10.00, 0, 0, "10.00"},     {"1030", 30, 30.00, 0, 0, "30.00"},
      {"1031", 31, 31.00, 1.00, 1, "30.00"}, {"1060", 60, 60.00, 0, 1, "60.00"},
      {"1061", 61, 61.00, 0, 2, "61.00"},    {"1090", 90, 90.00, 0, 2, "90.00"},
      {"1091", 91, 91.00, 0.50, 3, "90.50"}, {"1400", 400, 1400.00, 0, 3, "1,400.00"},
  };
  for (const Case& c : cases) addInvoice(c.invoice, "C1", c.days, c.amount, c.paid);
  // C2's only invoice has nothing open, so C2 should vanish from the default run.
  addInvoice("2000", "C2", 45, 500.00, 500.00);  // paid in full

  // Detail on, fully paid invoices left out; the empty lower bound and ZZZ take in both customers.
  AgingCriteria criteria{kAsOf, customerRange("", "ZZZ"), true, false};
  std::string text = render(agingRequest(kCompany, criteria));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invoice);
    // Invoice #, order #, date, days, invoiced, paid, four buckets, balance.
    std::vector<std::string> w = lineStarting(text, c.invoice);
    ASSERT_EQ(w.size(), 11u) << text;
    EXPECT_EQ(w[3], std::to_string(c.days));
    // Words 6 to 9 are the four buckets; only the case's bucket holds the open amount.
    for (int b = 0; b < 4; ++b) EXPECT_EQ(w[6 + b], b == c.bucket ? c.open : "0.00") << "bucket " << b;
    EXPECT_EQ(w[10], c.open);
  }
  EXPECT_TRUE(has(text, "Aged as of 12/31/2026"));
  // 0-30: 40.00; 31-60: 90.00; 61-90: 151.00; over 90: 1,490.50.
  std::vector<std::string> total = lineStarting(text, "Total");
  ASSERT_GE(total.size(), 9u) << text;
  // The last five words are the four bucket totals and the grand total: 40.00 + 90.00 + 151.00 +
  // 1,490.50 = 1,771.50.
  EXPECT_EQ(std::vector<std::string>(total.end() - 5, total.end()),
            (std::vector<std::string>{"40.00", "90.00", "151.00", "1,490.50", "1,771.50"}));
  // The paid-in-full invoice and its customer are left out.
  EXPECT_TRUE(lineStarting(text, "2000").empty());
  EXPECT_FALSE(has(text, "BLUE RIVER"));

  // withNoBalance drops the open-bucket test, so invoice 2000 and its customer now print with a
  // 0.00 balance.
  criteria.withNoBalance = true;
  text = render(agingRequest(kCompany, criteria));
  std::vector<std::string> paid = lineStarting(text, "2000");
  ASSERT_EQ(paid.size(), 11u) << text;
  EXPECT_EQ(paid[10], "0.00");
  EXPECT_TRUE(has(text, "BLUE RIVER MEDICAL"));

  // Summary: the customer totals without the invoice lines.
  criteria = {kAsOf, customerRange("C1", ""), false, false};
  text = render(agingRequest(kCompany, criteria));
  // The range C1 to C1 with detail off hides invoice lines; the total line counts all eight C1
  // invoices.
  EXPECT_TRUE(lineStarting(text, "1031").empty());
  EXPECT_TRUE(has(text, "Total C1 (8 invoices)")) << text;
  EXPECT_TRUE(has(text, "$1,771.50"));
}

TEST_F(ReceivablesLayoutsTest, CashJournalListsThePeriodsPaymentsInTheChosenOrder) {
  // Each order is invoiced in April for 50 more than is paid, so only the payment date decides
  // which period takes it.
  auto paid = [this](const char* order, const char* customer, Date date, const char* ref, double amount) {
    addOrder(order, {{"CUST_NUM", customer},
                     {"INV_NUMC", std::string("9") + order},
                     {"INV_DATE", Date::fromYmd(2026, 4, 20)},
                     {"INV_AMT", amount + 50},
                     {"INV_AMT_PD", amount},
                     {"INV_PD_D", date},
                     {"INV_PD_REF", ref}});
  };
  // Payments on May 1, May 31 and June 1 test both edges of May.
  paid("1", "C2", Date::fromYmd(2026, 5, 1), "CHK 100", 100.00);
  paid("2", "C1", Date::fromYmd(2026, 5, 31), "CHK 300", 200.25);
  paid("3", "C1", Date::fromYmd(2026, 6, 1), "CHK 200", 4000.00);

  const Period may{Date::fromYmd(2026, 5, 1), Date::fromYmd(2026, 5, 31)};
  std::string text = render(cashJournalRequest(kCompany, may, true));
  EXPECT_TRUE(has(text, "From 05/01/2026 To 05/31/2026"));
  EXPECT_TRUE(has(text, "Total cash received (2 payments)"));
  // 100.00 + 200.25 = 300.25; the June payment CHK 200 stays out.
  EXPECT_TRUE(has(text, "$300.25"));
  EXPECT_FALSE(has(text, "CHK 200"));
  // By customer, ACME (C1) comes before BLUE RIVER (C2) although C2's payment is the earlier one.
  EXPECT_LT(text.find("ACME"), text.find("BLUE RIVER"));

  text = render(cashJournalRequest(kCompany, may, false));
  // By reference, CHK 100 comes before CHK 300, the reverse of the customer order.
  EXPECT_LT(text.find("CHK 100"), text.find("CHK 300"));
  EXPECT_TRUE(has(text, "Page 1 of 1"));
}

TEST_F(ReceivablesLayoutsTest, LedgerOfAnOfficeUserShowsOnlyThatOffice) {
  addOrder("A", {{"CUST_NUM", "C1"},
                 {"INV_NUMC", "7001"},
                 {"INV_DATE", Date::fromYmd(2026, 5, 3)},
                 {"INV_AMT", 150.00},
                 {"INV_AMT_PD", 50.00},
                 {"SAT", "ORD"}});
  addOrder("B", {{"CUST_NUM", "C1"},
                 {"INV_NUMC", "7002"},
                 {"INV_DATE", Date::fromYmd(2026, 5, 9)},
                 {"INV_AMT", 80.00},
                 {"SAT", "LAX"}});
  // Order C has no office, so an office user never sees it.
  addOrder("C", {{"CUST_NUM", "C2"},
                 {"INV_NUMC", "7003"},
                 {"INV_DATE", Date::fromYmd(2026, 5, 31)},
                 {"INV_AMT", 20.00}});
  // Outside the period.
  addOrder("D", {{"CUST_NUM", "C1"},
                 {"INV_NUMC", "7004"},
                 {"INV_DATE", Date::fromYmd(2026, 6, 1)},
                 {"INV_AMT", 999.00},
                 {"SAT", "ORD"}});
  const Period may{Date::fromYmd(2026, 5, 1), Date::fromYmd(2026, 5, 31)};
  const CustomerRange all = customerRange("", "ZZZ");

  // A satellite-office user with office ORD limits the run to SAT = 'ORD', leaving only invoice
  // 7001.
  db::CurrentUser office{"CLERK", db::kLevelSatelliteOffice, "ORD"};
  std::string text = render(
      ledgerRequest(m_runner->folders(), kCompany, LedgerKind::kLedgers, may, all, ledgerOffice(office)));
  EXPECT_TRUE(has(text, "7001"));
  EXPECT_FALSE(has(text, "7002"));
  EXPECT_FALSE(has(text, "7003"));
  // 150.00 invoiced less 50.00 paid on 7001.
  EXPECT_TRUE(has(text, "$100.00")) << text;

  // Full access gives an empty office, so orders of every office show, including C with none.
  db::CurrentUser manager{"BOSS", db::kLevelFullAccess, "ORD"};
  text = render(
      ledgerRequest(m_runner->folders(), kCompany, LedgerKind::kLedgers, may, all, ledgerOffice(manager)));
  for (const char* invoice : {"7001", "7002", "7003"}) EXPECT_TRUE(has(text, invoice)) << invoice;
  EXPECT_FALSE(has(text, "7004"));
  // C1: 150 + 80 invoiced, 50 paid; C2: 20 open; running balance 100 then 180.
  EXPECT_EQ(lineStarting(text, "05/09/2026").back(), "180.00");
  EXPECT_TRUE(has(text, "$180.00"));
  EXPECT_TRUE(has(text, "$20.00"));
  // The grand total is 180.00 for C1 plus 20.00 for C2.
  EXPECT_TRUE(has(text, "$200.00"));

  // Balances: one line per customer.
  text = render(
      ledgerRequest(m_runner->folders(), kCompany, LedgerKind::kBalances, may, all, ledgerOffice(manager)));
  // Words after the name: invoice count, invoiced 150 + 80, paid 50, balance 180.
  EXPECT_EQ(lineStarting(text, "C1"),
            (std::vector<std::string>{"C1", "ACME", "PRECISION", "PARTS", "2", "230.00", "50.00", "180.00"}));
  EXPECT_EQ(lineStarting(text, "C2"),
            (std::vector<std::string>{"C2", "BLUE", "RIVER", "MEDICAL", "1", "20.00", "0.00", "20.00"}));
  EXPECT_TRUE(has(text, "Total (2 customers)"));
  EXPECT_TRUE(has(text, "$200.00"));
}

TEST_F(ReceivablesLayoutsTest, JournalEntryTakesPaymentsOfTheFirstAndLastDayAndNothingAfter) {
  // Invoiced and paid in May: freight 100.00 of 125.00, so 25.00 is accessorial.
  addOrder("1", {{"CUST_NUM", "C1"},
                 {"INV_NUMC", "8001"},
                 {"INV_DATE", Date::fromYmd(2026, 5, 1)},
                 {"WRATE_AF", 100.00},
                 {"INV_AMT", 125.00},
                 {"INV_AMT_PD", 125.00},
                 {"INV_PD_D", Date::fromYmd(2026, 5, 31)}});
  // Invoiced in April but paid on May 1: it counts toward cash, not toward May's invoices.
  addOrder("2", {{"CUST_NUM", "C2"},
                 {"INV_NUMC", "8002"},
                 {"INV_DATE", Date::fromYmd(2026, 4, 2)},
                 {"WRATE_AF", 40.00},
                 {"INV_AMT", 40.00},
                 {"INV_AMT_PD", 40.00},
                 {"INV_PD_D", Date::fromYmd(2026, 5, 1)}});
  // June's order falls outside on both dates.
  addOrder("3", {{"CUST_NUM", "C2"},
                 {"INV_NUMC", "8003"},
                 {"INV_DATE", Date::fromYmd(2026, 6, 1)},
                 {"INV_AMT", 700.00},
                 {"INV_AMT_PD", 700.00},
                 {"INV_PD_D", Date::fromYmd(2026, 6, 1)}});
  const Period may{Date::fromYmd(2026, 5, 1), Date::fromYmd(2026, 5, 31)};

  std::string text =
      render(journalEntryRequest(m_runner->folders(), kCompany, may, cashReceived(*m_db, may.from, may.to)));
  EXPECT_TRUE(has(text, "From 05/01/2026 To 05/31/2026"));
  // Only order 1 has its invoice date in May.
  EXPECT_TRUE(has(text, "Invoices in the period: 1"));
  EXPECT_EQ(lineStarting(text, "Freight").back(), "100.00");
  EXPECT_EQ(lineStarting(text, "Accessorial").back(), "25.00");
  EXPECT_EQ(lineStarting(text, "Cash").back(), "165.00");
  EXPECT_TRUE(has(text, "$125.00"));
  EXPECT_TRUE(has(text, "$165.00"));
  EXPECT_FALSE(has(text, "8003"));

  // Without a cash figure the Cash line and its caption go, but the invoiced total of 125.00
  // stays.
  text = render(journalEntryRequest(m_runner->folders(), kCompany, may, std::nullopt));
  EXPECT_FALSE(has(text, "cash received"));
  EXPECT_TRUE(lineStarting(text, "Cash").empty());
  EXPECT_TRUE(has(text, "$125.00"));
}

}  // namespace
}  // namespace vantrel::billing
