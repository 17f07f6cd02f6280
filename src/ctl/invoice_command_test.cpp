// vantrelctl invoice as scripts run it: numbers by the single-invoice rule,
// written at once, never shared between two processes, and errors that
// leave the orders alone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

using testing::ProcessResult;

// The built vantrelctl runs as a child process, so the concurrency test can run several at once
// against one folder.
ProcessResult ctl(const std::vector<std::string>& args) {
  return testing::runProcess(testing::builtProgram("vantrelctl"), args);
}

class InvoiceCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ctl({"init", m_dir.path()}).exitCode, 0);
    engine::Database db(m_dir.path());
    auto company = db.open("COMPANY");
    company->edit();
    company->setString("ID", "    Y");  // option 5: the counter assigns invoice numbers
    // The counter starts at 7000, so the first invoice of each test gets 7001, and the counter
    // then holds the last number handed out.
    company->setInteger("INV_NUM", 7000);
    company->post();
    // This LOOKUP row gives the "Invoiced" meaning the code "IN", which invoicing writes into
    // STATUS.
    auto lookup = db.open("LOOKUP");
    lookup->append();
    lookup->setString("TYPE", "U");
    lookup->setString("VALUE", "IN");
    lookup->setString("MEANING", "Invoiced");
    lookup->post();
    auto hawb = db.open("HAWB");
    for (int i = 1; i <= kOrders; ++i) {
      hawb->append();
      hawb->setString("ORDER_NUM", std::to_string(i));
      hawb->setString("CUST_NUM", "C1");
      // Amounts are 10 times the order number, so order 6 has 60.00, which the PDF test looks for.
      hawb->setFloat("INV_AMT", 10.0 * i);
      hawb->post();
    }
  }

  // ORDER_NUM -> INV_NUMC of every order.
  std::map<std::string, std::string> invoiceNumbers() {
    engine::Database db(m_dir.path());
    std::map<std::string, std::string> numbers;
    auto hawb = db.open("HAWB");
    for (hawb->first(); !hawb->eof(); hawb->next())
      numbers[hawb->asString("ORDER_NUM")] = hawb->asString("INV_NUMC");
    return numbers;
  }

  // Each read opens the folder again, so it sees what the child processes wrote.
  int64_t counter() {
    engine::Database db(m_dir.path());
    return db.open("COMPANY")->asInteger("INV_NUM");
  }

  static constexpr int kOrders = 30;
  testing::TempFolder m_dir;
};

TEST_F(InvoiceCommand, PrintsTheNumbersWritesThemAtOnceAndReportsWhatItSkipped) {
  // Two orders with an explicit date get 7001 and 7002. The output is a CSV header and rows ending
  // in CRLF, and the counter ends at 7002.
  ProcessResult r = ctl({"invoice", m_dir.path(), "1", "2", "--date", "11/30/2026"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "ORDER_NUM,INV_NUMC\r\n1,7001\r\n2,7002\r\n");
  EXPECT_EQ(counter(), 7002);
  {
    engine::Database db(m_dir.path());
    auto hawb = db.open("HAWB");
    hawb->setIndex("ORDER_NUM");
    ASSERT_TRUE(hawb->findKey({engine::Value("2")}));
    EXPECT_EQ(hawb->asDate("INV_DATE"), engine::Date::fromYmd(2026, 11, 30));
    EXPECT_EQ(hawb->asString("STATUS"), "IN");
  }

  // Order 2 is skipped with a note while order 3 still gets 7003. The one skip makes the exit code
  // 1.
  r = ctl({"invoice", m_dir.path(), "2", "3"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "ORDER_NUM,INV_NUMC\r\n3,7003\r\n");
  EXPECT_NE(r.err.find("order 2 is already invoiced as 7002"), std::string::npos) << r.err;
  EXPECT_EQ(invoiceNumbers()["2"], "7002");

  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case fails with exit 2 before anything is written. In the first case, order 4 is valid,
  // but the missing 999 stops the whole run.
  for (const Case& c :
       {Case{{"4", "999"}, "order 999 is not on file; nothing was invoiced"},
        Case{{"4", "--date", "31/12/2026"}, "--date takes a date as M/D/YYYY"},
        Case{{}, "no order number given"}, Case{{"4", "--copies", "2"}, "unknown option --copies"}}) {
    std::vector<std::string> args{"invoice", m_dir.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    r = ctl(args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // After all four failures, order 4 still has no number and the counter is still 7003.
  EXPECT_EQ(invoiceNumbers()["4"], "") << "an error writes nothing";
  EXPECT_EQ(counter(), 7003);
}

// Each test starts with a fresh folder, so orders 5 and 6 get 7001 and 7002 here as well.
TEST_F(InvoiceCommand, WritesTheNewInvoicesIntoOnePdf) {
  const std::string pdf = m_dir.file("invoices.pdf");
  ProcessResult r = ctl({"invoice", m_dir.path(), "5", "6", "--pdf", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "ORDER_NUM,INV_NUMC\r\n5,7001\r\n6,7002\r\n");
  // pdftotext separates pages with form feeds, which is how the one-page-per-invoice check works.
  ProcessResult text = testing::runProcess("/usr/bin/pdftotext", {"-layout", pdf, "-"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  const size_t first = text.out.find("7001"), second = text.out.find("7002");
  EXPECT_NE(first, std::string::npos) << text.out;
  EXPECT_NE(second, std::string::npos) << text.out;
  EXPECT_LT(first, second) << "the invoices in the order given";
  EXPECT_NE(text.out.find("60.00"), std::string::npos) << "order 6's amount";
  EXPECT_NE(text.out.find("\f"), std::string::npos) << "one page per invoice";

  // Nothing new to print: no file, and the already invoiced order is named.
  const std::string none = m_dir.file("none.pdf");
  // With order 5 already invoiced, no key comes back from invoicing, so the renderer exits 1
  // without creating the file.
  r = ctl({"invoice", m_dir.path(), "5", "--pdf", none});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("order 5 is already invoiced as 7001"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(none));
}

// Four forked children share one folder. The last two work on the same orders, 21 to 30, so they
// compete for every order in that range.
TEST_F(InvoiceCommand, TwoProcessesInvoicingAtOnceNeverShareANumber) {
  // Each process invoices its own orders one by one, and both try the last
  // ten: each order ends up with exactly one number, and no number twice.
  auto invoiceMany = [&](int from, int to) {
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = from; i <= to; ++i) {
        ProcessResult r = ctl({"invoice", m_dir.path(), std::to_string(i)});
        // Exit 1 from the shared range is expected, because one child finds some orders already
        // invoiced. Only exit 2 counts as a failure, and the child reports it with status 3.
        if (r.exitCode == 2) ::_exit(3);
      }
      ::_exit(0);
    }
    return pid;
  };
  pid_t a = invoiceMany(1, 10), b = invoiceMany(11, 20);
  pid_t c = invoiceMany(21, kOrders), d = invoiceMany(21, kOrders);
  // The parent waits for all four children and requires each to exit 0.
  for (pid_t p : {a, b, c, d}) {
    int status = 0;
    ::waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<int64_t> distinct;
  // Every order must have a number, and inserting into the set catches any number used twice.
  for (auto& [order, number] : invoiceNumbers()) {
    EXPECT_FALSE(number.empty()) << "order " << order << " was not invoiced";
    EXPECT_TRUE(distinct.insert(std::stoll(number)).second) << "invoice number " << number << " given twice";
  }
  // A number taken for an order the other process had just invoiced goes
  // back only while nobody drew after it, so the counter may have a gap.
  EXPECT_GE(counter(), *distinct.rbegin()) << "the counter is behind a number handed out";
}

}  // namespace
}  // namespace vantrel::ctl
