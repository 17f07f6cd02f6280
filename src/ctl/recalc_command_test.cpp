// vantrelctl recalc run as a program on a real folder.
#include <gtest/gtest.h>

#include "db/folder_setup.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/holding_process.h"
#include "testing/stored_rows.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

using engine::Value;
using testing::ProcessResult;
using testing::TempFolder;

// Runs the built program as a child process, so the exit code and both streams are what a script
// calling it would see.
ProcessResult ctl(const std::vector<std::string>& args) {
  return testing::runProcess(testing::builtProgram("vantrelctl"), args);
}

// Must match the column order of the money fields the command prints, with the CRLF row ending;
// the adjacent literals join into one string.
const char* const kHeader =
    "ORDER_NUM,WRATE_AF,WRATE_PU,WRATE_DEL,WRATE_VAL,WRATE_MISC,WRATE_MIS2,WRATE_MIS3,WRATE_MIS4,COD_FEE,INV_"
    "AMT,"
    "AIR_CHARGE,SHIP_COST,CCN_AMT,PROFIT\r\n";

class RecalcCommandTest : public ::testing::Test {
 protected:
  // Order 100 has fixed charges, 200 a weight-scaled pickup rate, and 300 an air-freight rate of
  // type C with zone Z1, which yields a rating notice.
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    engine::Database db(m_dir.path());
    auto company = db.open("COMPANY");
    company->edit();
    company->setString("ID", std::string(16, ' ') + "L");  // rates per lb
    company->post();
    addOrder(db, "100", {{"WRATE_AF", 50.0}, {"PUA_CHARGE", 20.0}, {"COD_FEE", 5.0}});
    addOrder(db, "200", {{"CRG_WEIGHT", 10.0}, {"SCALE_PU", "W"}, {"RATE_PU", 1.5}});
    addOrder(db, "300", {{"RTYPE_AF", "C"}, {"SCALE_AF", "Z1"}, {"RATE_AF", 2.0}, {"CRG_WEIGHT", 10.0}});
  }

  // The HAWB table is opened on the ORDER_NUM tag before the shared helper adds the record.
  static void addOrder(engine::Database& db, const std::string& orderNum, const testing::Fields& fields) {
    auto hawb = db.open("HAWB");
    hawb->setIndex("ORDER_NUM");
    testing::addOrder(*hawb, orderNum, fields);
  }

  // The field as vantrelctl left it, read by a database of its own.
  double stored(const std::string& orderNum, const char* field) {
    // A fresh database opened after the child has exited reads what is on disk, not anything
    // cached by the test.
    engine::Database db(m_dir.path());
    return testing::storedOrder(db, orderNum)->asFloat(field);
  }

  TempFolder m_dir;
};

// Rows follow the order the numbers were given, and " 100 " is trimmed to 100. For 200, 10 lb x
// 1.50 gives 15.00 pickup and INV_AMT 15.00. For 100, 50.00 + 5.00 COD gives INV_AMT 55.00, less
// the 20.00 SHIP_COST gives PROFIT 35.00. Order 300 was not named, so it stays at 0.
TEST_F(RecalcCommandTest, NamedOrdersPrintWhatWasWritten) {
  ProcessResult r = ctl({"recalc", m_dir.path(), "200", " 100 "});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kHeader) +
                       "200,0.00,15.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,15.00,0.00,0.00,0.00,15.00\r\n"
                       "100,50.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,5.00,55.00,0.00,20.00,0.00,35.00\r\n");
  EXPECT_EQ(r.err, "");
  EXPECT_DOUBLE_EQ(stored("100", "PROFIT"), 35.0);
  EXPECT_DOUBLE_EQ(stored("300", "INV_AMT"), 0.0);
}

// Order 300 still gets 10 lb x 2.00 = 20.00 and a notice on stderr, but the exit code stays 0. The
// last progress line reports 3 of 3.
TEST_F(RecalcCommandTest, AllOrdersWithProgressAndNotices) {
  ProcessResult r = ctl({"recalc", m_dir.path(), "--all"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, std::string(kHeader).size()), kHeader);
  EXPECT_NE(r.out.find("\r\n300,20.00,"), std::string::npos) << r.out;  // 10 lb x 2.00 per lb
  EXPECT_NE(r.err.find("recalc: 3 of 3 orders"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("order 300: Order# 300 Service Request Level Required to Compute Rate."),
            std::string::npos)
      << r.err;
  EXPECT_DOUBLE_EQ(stored("200", "INV_AMT"), 15.0);
}

// Another process holds record 100, so that order is skipped with no row and a notice. Order 200
// is still recalculated, and the exit code is 1.
TEST_F(RecalcCommandTest, AnOrderHeldElsewhereIsLeftAndTheExitCodeSaysSo) {
  testing::HoldingProcess holder({.folder = m_dir.path(), .table = "HAWB", .tag = "ORDER_NUM", .key = "100"});
  ASSERT_TRUE(holder.holds()) << holder.error();
  ProcessResult r = ctl({"recalc", m_dir.path(), "100", "200"});
  holder.release();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.find("100,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("200,"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("order 100: Aborting Recalc Profit"), std::string::npos) << r.err;
  EXPECT_DOUBLE_EQ(stored("100", "INV_AMT"), 0.0);
}

// Each bad call must exit 2 with nothing on stdout. The 999 case shows that an unknown number
// stops the run before the valid 100 is written. 12345678901 is 11 characters long.
TEST_F(RecalcCommandTest, BadArgumentsChangeNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"recalc", m_dir.path(), "100", "999"}, "order 999 is not on file; nothing was recalculated"},
      {{"recalc", m_dir.path()}, "no order number given"},
      {{"recalc", m_dir.path(), "100", "--all"}, "not both"},
      {{"recalc", m_dir.path(), "--every"}, "unknown option --every"},
      {{"recalc", m_dir.path(), "12345678901"}, "longer than 10 characters"},
      {{"recalc", m_dir.file("nowhere"), "100"}, "no data folder"},
  };
  for (const Case& c : cases) {
    ProcessResult r = ctl(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Checked once after all the cases, so no case may have recalculated order 100.
  EXPECT_DOUBLE_EQ(stored("100", "INV_AMT"), 0.0);
}

}  // namespace
}  // namespace vantrel::ctl
