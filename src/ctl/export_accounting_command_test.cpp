// vantrelctl export-accounting as a scheduled job runs it: the three files
// as the golden files hold them, marking only with --mark, exit 1 when
// nothing is left, and errors that mark nothing and leave no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/database.h"
#include "engine/text.h"
#include "testing/accounting_fixture.h"
#include "testing/child_process.h"
#include "testing/holding_process.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

using testing::ProcessResult;

// The built vantrelctl runs as a child process, so each test sees the exit code, stdout and stderr
// that a scheduled job would see.
ProcessResult ctl(const std::vector<std::string>& args) {
  return testing::runProcess(testing::builtProgram("vantrelctl"), args);
}

class ExportAccountingCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed init ends SetUp here, and gtest then skips the test body.
    ASSERT_EQ(ctl({"init", m_dir.path()}).exitCode, 0);
    // This Database goes out of scope when SetUp returns, before any test starts a child process
    // on the same folder.
    engine::Database db(m_dir.path());
    testing::writeAccountingFixture(db);
    // Option 31: customers go by name, as in the golden files.
    auto company = db.open("COMPANY");
    // The whole ID string is replaced, so the Y at index 30 is the only option set.
    company->edit();
    company->setString("ID", std::string(30, ' ') + "Y");
    company->post();
  }

  // Extra options go after --out. Every call writes to the same m_out, so a later run overwrites
  // an earlier run's file.
  ProcessResult exportTo(const std::string& format, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"export-accounting", m_dir.path(), "--format", format, "--out", m_out};
    args.insert(args.end(), more.begin(), more.end());
    return ctl(args);
  }

  // A fresh Database is opened on each call, so the set shows what the child processes stored.
  // Keys are trimmed so they compare with plain numbers such as "1005".
  std::set<std::string> exportedOrders() {
    engine::Database db(m_dir.path());
    std::set<std::string> orders;
    auto hawb = db.open("HAWB");
    for (hawb->first(); !hawb->eof(); hawb->next())
      if (hawb->asBool("EXPORTED")) orders.insert(engine::trimmed(hawb->asString("ORDER_NUM")));
    return orders;
  }

  testing::TempFolder m_dir;
  testing::TempFolder m_outDir;
  // This line relies on m_outDir being declared before m_out, since members are initialised in
  // declaration order. The output stays outside the data folder.
  const std::string m_out = m_outDir.path() + "/export.out";
};

// Each format runs without --mark, so the same two invoices can be written three times. The marked
// set stays {"1005"} after each run.
TEST_F(ExportAccountingCommand, WritesEachFormatAndMarksOnlyWhenAsked) {
  const std::pair<const char*, const char*> cases[] = {
      {"iif", "quickbooks.iif"}, {"csv", "peachtree.csv"}, {"tsv", "myob.txt"}};
  for (const auto& [format, golden] : cases) {
    SCOPED_TRACE(format);
    ProcessResult r = exportTo(format);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    // The balance correction appears on stderr only as a warning. The run still exits 0 and writes
    // the file that matches the golden copy.
    EXPECT_NE(r.err.find("off by $ 0.05"), std::string::npos) << r.err;
    EXPECT_EQ(testing::readFile(m_out),
              testing::readFile(std::string(VANTREL_ACCOUNTING_FILES) + "/" + golden));
    EXPECT_EQ(exportedOrders(), std::set<std::string>{"1005"});
  }

  // Marking two invoices adds three orders, 1001, 1002 and 1003, so at least one invoice covers
  // more than one order.
  ProcessResult marked = exportTo("iif", {"--mark"});
  ASSERT_EQ(marked.exitCode, 0) << marked.err;
  EXPECT_EQ(exportedOrders(), (std::set<std::string>{"1001", "1002", "1003", "1005"}));

  // The file is removed first so the empty run can show that it writes nothing. Exit 1 is the
  // command's "nothing to export" code, and stdout stays empty.
  std::filesystem::remove(m_out);
  ProcessResult nothing = exportTo("iif", {"--mark"});
  EXPECT_EQ(nothing.exitCode, 1) << nothing.err;
  EXPECT_EQ(nothing.out, "");
  EXPECT_FALSE(std::filesystem::exists(m_out));
}

TEST_F(ExportAccountingCommand, ThePeriodLimitsTheInvoices) {
  // With the period limited to March 3 to 31, only one invoice is written, and marking adds only
  // order 1003.
  ProcessResult r = exportTo("csv", {"--from", "3/3/2026", "--to", "3/31/2026", "--mark"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(exportedOrders(), (std::set<std::string>{"1003", "1005"}));
  // None of the orders still unmarked has an invoice date in a period ending 3/1/2026, so this run
  // finds nothing and exits 1.
  EXPECT_EQ(exportTo("csv", {"--to", "3/1/2026"}).exitCode, 1);
}

TEST_F(ExportAccountingCommand, ErrorsMarkNothingAndLeaveTheOldFile) {
  // The old file is written first so every failing case can be checked for leaving its content
  // unchanged.
  testing::writeFile(m_out, "last week's file");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"unknown format",
       {"export-accounting", m_dir.path(), "--format", "xls", "--out", m_out, "--mark"},
       "--format takes iif, csv or tsv"},
      {"bad date",
       {"export-accounting", m_dir.path(), "--format", "iif", "--out", m_out, "--from", "31/3/2026"},
       "--from takes a date"},
      {"no file named", {"export-accounting", m_dir.path(), "--format", "iif", "--mark"}, "--out is missing"},
      {"unwritable file",
       {"export-accounting", m_dir.path(), "--format", "iif", "--out", m_dir.path() + "/no/such/x.iif",
        "--mark"},
       ""},
  };
  // In the unwritable case, message is empty, and find("") always matches, so only the exit code
  // is checked. That case passes --mark and reaches the write, so the final check shows the marks
  // taken before the write were taken back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r = ctl(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(testing::readFile(m_out), "last week's file");
  EXPECT_EQ(exportedOrders(), std::set<std::string>{"1005"});
}

TEST_F(ExportAccountingCommand, AnOrderWithoutItsCustomerStopsTheExport) {
  {
    // The block closes this Database before the command runs on the same folder.
    engine::Database db(m_dir.path());
    auto hawb = db.open("HAWB");
    hawb->setIndex("ORDER_NUM");
    testing::addOrder(*hawb, "1006",
                      {{"CUST_NUM", engine::Value("GHOST")},
                       {"INV_NUMC", engine::Value("5003")},
                       {"INV_DATE", engine::Value(engine::Date::fromYmd(2026, 3, 4))},
                       {"INV_AMT", engine::Value(10.0)}});
  }
  // GHOST has no customer record. The extraction reports a problem, and the command stops with
  // exit 2 before it marks anything or writes the file.
  ProcessResult r = exportTo("iif", {"--mark"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Order# 1006 has Customer# GHOST, which is not on file"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(m_out));
  EXPECT_EQ(exportedOrders(), std::set<std::string>{"1005"});
}

TEST_F(ExportAccountingCommand, AnOrderHeldElsewhereTakesBackEveryMark) {
  // A second process holds order 1003's HAWB record while the export runs with --mark.
  testing::HoldingProcess holder(
      {.folder = m_dir.path(), .table = "HAWB", .tag = "ORDER_NUM", .key = "1003"});
  // Without the hold, the export would simply succeed, and the test would prove nothing about
  // locked orders.
  ASSERT_TRUE(holder.holds()) << holder.error();
  ProcessResult r = exportTo("tsv", {"--mark"});
  // The hold is released before the checks, which open HAWB again.
  holder.release();
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("orders held by another user: 1003"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(m_out));
  // Orders marked before 1003 was found locked have been unmarked again, so only the fixture's
  // 1005 is left.
  EXPECT_EQ(exportedOrders(), std::set<std::string>{"1005"});
}

}  // namespace
}  // namespace vantrel::ctl
