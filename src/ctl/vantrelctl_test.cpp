// vantrelctl run as a real program on real folders, as scripts run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "db/table_definitions.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/holding_process.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

using testing::ProcessResult;
using testing::TempFolder;

// The same helper as the update tests: every call runs the built vantrelctl as its own process.
ProcessResult ctl(const std::vector<std::string>& args) {
  return testing::runProcess(testing::builtProgram("vantrelctl"), args);
}

TEST(Vantrelctl, InitCreatesEveryTableOnceAndKeepsExistingOnes) {
  TempFolder dir;
  std::string data = dir.file("data");
  ProcessResult first = ctl({"init", data});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  engine::Database db(data);
  for (const auto& def : db::allTableDefinitions())
    EXPECT_EQ(db.tableExists(def.name), !db::isWorkTable(def.name)) << def.name;
  auto company = db.open("COMPANY");
  // A new folder gets one COMPANY record holding these default values.
  EXPECT_EQ(company->recordCount(), 1u);
  company->first();
  EXPECT_EQ(company->asString("LASTUPD"), "16.00");
  EXPECT_EQ(company->asInteger("CO_DIM"), 194);
  EXPECT_EQ(company->asInteger("CO_DIMI"), 166);
  // The cursor is released before vantrelctl runs again on the folder.
  company.reset();

  auto customers = db.open("CUSTOMER");
  customers->append();
  customers->setString("CUST_NUM", "KEEPME");
  customers->post();
  customers.reset();
  ProcessResult again = ctl({"init", data});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // The second init must keep the customer added here and must not add a second COMPANY record.
  EXPECT_EQ(db.open("CUSTOMER")->recordCount(), 1u);
  EXPECT_EQ(db.open("COMPANY")->recordCount(), 1u);
}

TEST(Vantrelctl, DemoFolderVerifiesCleanAndHoldsTheStatusCodes) {
  TempFolder dir;
  ASSERT_EQ(ctl({"init", dir.path(), "--demo"}).exitCode, 0);
  ProcessResult verify = ctl({"verify", dir.path()});
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  engine::Database db(dir.path());
  auto lookup = db.open("LOOKUP");
  std::set<std::string> meanings;
  for (lookup->first(); !lookup->eof(); lookup->next())
    if (lookup->asString("TYPE") == "U") meanings.insert(lookup->asString("MEANING"));
  for (const char* m : {"Order Entry", "Delivered", "INVOICED"}) EXPECT_TRUE(meanings.count(m)) << m;
  EXPECT_GE(db.open("HAWB")->recordCount(), 100u);
}

TEST(Vantrelctl, VerifyReportsADamagedIndexAndReindexMendsIt) {
  TempFolder dir;
  ASSERT_EQ(ctl({"init", dir.path(), "--demo"}).exitCode, 0);
  // Overwriting CUSTOMER.CDX with 4096 filler bytes damages the index; verify must then exit 1,
  // not 2, and name the file.
  testing::writeFile(dir.file("CUSTOMER.CDX"), std::string(4096, 'x'));
  ProcessResult bad = ctl({"verify", dir.path()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.out.find("CUSTOMER.CDX"), std::string::npos) << bad.out;
  // Reindex rebuilds the index files, after which verify must pass again.
  ProcessResult reindex = ctl({"reindex", dir.path()});
  ASSERT_EQ(reindex.exitCode, 0) << reindex.err;
  ProcessResult good = ctl({"verify", dir.path()});
  EXPECT_EQ(good.exitCode, 0) << good.out;
}

TEST(Vantrelctl, ReindexRefusesWhileAnotherProcessHoldsATableAndNamesIt) {
  TempFolder dir;
  ASSERT_EQ(ctl({"init", dir.path()}).exitCode, 0);
  // The hold comes from another process, unlike the in-process holds of the maintenance tests.
  testing::HoldingProcess holder({.folder = dir.path(), .table = "AGENTS"});
  // Checked first: without a hold, neither a refusal nor its absence would prove anything.
  ASSERT_TRUE(holder.holds()) << holder.error();
  ProcessResult r = ctl({"reindex", dir.path()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("AGENTS"), std::string::npos) << r.err;
}

TEST(Vantrelctl, TwoProcessesDrawingOrderNumbersNeverShareOne) {
  TempFolder dir;
  ASSERT_EQ(ctl({"init", dir.path()}).exitCode, 0);
  const int kEach = 40;
  // Each forked child draws kEach numbers through separate vantrelctl runs and writes them to a
  // file named by its own pid, so the parent can find it.
  auto drawMany = [&] {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::string numbers;
      for (int i = 0; i < kEach; ++i) {
        ProcessResult r = ctl({"next-order-number", dir.path()});
        // _exit skips the forked copy's test teardown; status 3 reports a failed draw to the
        // parent.
        if (r.exitCode != 0) ::_exit(3);
        numbers += r.out;
      }
      testing::writeFile(dir.file("numbers-" + std::to_string(::getpid())), numbers);
      ::_exit(0);
    }
    return pid;
  };
  // Both children are started before either is waited for, so their draws run at the same time.
  pid_t a = drawMany(), b = drawMany();
  int sa = 0, sb = 0;
  ::waitpid(a, &sa, 0);
  ::waitpid(b, &sb, 0);
  ASSERT_EQ(WEXITSTATUS(sa), 0);
  ASSERT_EQ(WEXITSTATUS(sb), 0);
  std::set<long> all;
  for (pid_t p : {a, b}) {
    std::istringstream in(testing::readFile(dir.file("numbers-" + std::to_string(p))));
    long n;
    while (in >> n) EXPECT_TRUE(all.insert(n).second) << "number " << n << " handed out twice";
  }
  // With no repeats, 80 distinct numbers whose lowest is 1 and highest is 80 must be exactly 1 to
  // 80, so no number was skipped either.
  EXPECT_EQ(all.size(), 2u * kEach);
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 2 * kEach);
}

TEST(Vantrelctl, SqlPrintsCsvAndCountsChangedRows) {
  TempFolder dir;
  ASSERT_EQ(ctl({"init", dir.path()}).exitCode, 0);
  {
    engine::Database db(dir.path());
    auto c = db.open("CUSTOMER");
    c->append();
    c->setString("CUST_NUM", "C1");
    // A comma, an apostrophe and double quotes in one name test the CSV quoting.
    c->setString("NAME", "O'BRIEN, \"THE\" CATERERS");
    c->setBool("INACTIVE", false);
    c->post();
  }
  ProcessResult select =
      ctl({"sql", dir.path(),
           "SELECT CUST_NUM, NAME, INACTIVE FROM CUSTOMER WHERE INACTIVE = FALSE ORDER BY CUST_NUM"});
  ASSERT_EQ(select.exitCode, 0) << select.err;
  // Rows end in CRLF; the field with a comma is quoted and its inner quotes doubled, the
  // apostrophe is left as is, and the boolean prints as false.
  EXPECT_EQ(select.out, "CUST_NUM,NAME,INACTIVE\r\nC1,\"O'BRIEN, \"\"THE\"\" CATERERS\",false\r\n");
  ProcessResult update =
      ctl({"sql", dir.path(), "UPDATE CUSTOMER SET INACTIVE = TRUE WHERE CUST_NUM = 'C1'"});
  ASSERT_EQ(update.exitCode, 0) << update.err;
  // A changing statement prints only the count of changed rows.
  EXPECT_EQ(update.out, "1\n");
  ProcessResult bad = ctl({"sql", dir.path(), "SELEC * FROM CUSTOMER"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_FALSE(bad.err.empty());
  // A cut-off WHERE or a missing FROM fails the script instead of emptying the table.
  for (const char* typo : {"DELETE FROM CUSTOMER WHER", "DELETE CUSTOMER"}) {
    ProcessResult r = ctl({"sql", dir.path(), typo});
    EXPECT_EQ(r.exitCode, 2) << typo;
    EXPECT_NE(r.err.find("position"), std::string::npos) << typo << ": " << r.err;
    EXPECT_EQ(r.out, "") << typo;
  }
  // After every failed statement the table still holds its one customer.
  EXPECT_EQ(engine::Database(dir.path()).open("CUSTOMER")->recordCount(), 1u);
}

TEST(Vantrelctl, ErrorsExitTwoWithAMessage) {
  TempFolder dir;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case pairs arguments with text the error must contain; next-order-number on a folder that
  // was never initialised must name COMPANY.
  const Case cases[] = {
      {{"verify", dir.file("nowhere")}, "no data folder"}, {{"reindex"}, "data folder is missing"},
      {{"next-order-number", dir.path()}, "COMPANY"},      {{"frobnicate"}, "unknown command"},
      {{"init", dir.path(), "--bogus"}, "unknown option"},
  };
  for (const Case& c : cases) {
    ProcessResult r = ctl(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace vantrel::ctl
