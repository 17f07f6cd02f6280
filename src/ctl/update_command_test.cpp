// vantrelctl update, backup and restore run as real programs. The update
// is killed (SIGKILL, through its test hook) at points across a real
// conversion of an older folder: afterwards every record must still be
// there, in the table or in the .BAK beside it, and running the update
// again must finish with every record converted.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "db/data_folder_database.h"
#include "db/structure_update.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/older_folder_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::ctl {
namespace {

using ::vantrel::testing::ProcessResult;
using ::vantrel::testing::TempFolder;
namespace fsys = std::filesystem;

// Starts a fresh vantrelctl process for each call, so a kill signal or exit status is seen as a
// script would see it.
ProcessResult ctl(const std::vector<std::string>& args) {
  return ::vantrel::testing::runProcess(::vantrel::testing::builtProgram("vantrelctl"), args);
}

// Fingerprints of every table where its records are now: in <NAME>.BAK
// when one stands in the folder (read from a copy under a .DBF name),
// else in the table itself.
testing::FolderPrints recordsWhereverTheyAre(const std::string& dir) {
  // The .BAK files are copied here under .DBF names so that folderPrints reads them like tables;
  // the scratch folder goes away when the function returns.
  TempFolder baks;
  bool any = false;
  for (const std::string& table : db::conversionList()) {
    fsys::path bak = fsys::path(dir) / (table + ".BAK");
    if (!fsys::exists(bak)) continue;
    fsys::copy_file(bak, fsys::path(baks.path()) / (table + ".DBF"));
    any = true;
  }
  // The folder's own prints come first; each table with a .BAK then has its entry replaced by the
  // .BAK's prints, so a table caught mid-conversion is judged by its saved records, not its
  // half-written file.
  testing::FolderPrints prints = testing::folderPrints(dir);
  // With no .BAK in the folder the scratch folder stays empty and is never read.
  if (any) {
    testing::FolderPrints fromBaks = testing::folderPrints(baks.path());
    for (auto& [table, p] : fromBaks) prints[table] = p;
  }
  return prints;
}

// The parameter is the kill point name, handed to the update through VANTREL_UPDATE_KILL_AT.
class UpdateKillTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UpdateKillTest, EveryRecordSurvivesAndTheNextRunFinishes) {
  TempFolder dir;
  const std::string data = dir.file("data");
  testing::writeOlderFolder(data, 300, 8);
  // Taken before any run, so every later comparison is against the folder exactly as the fixture
  // wrote it.
  const testing::FolderPrints before = testing::folderPrints(data);

  ::setenv("VANTREL_UPDATE_KILL_AT", GetParam(), 1);
  // The variable is set only around this run, so the second update below runs to the end.
  ProcessResult killed = ctl({"update", data});
  ::unsetenv("VANTREL_UPDATE_KILL_AT");
  // ASSERT stops the test when the kill point was never reached; the exit code and output then
  // show what the update did instead.
  ASSERT_EQ(killed.signal, SIGKILL) << "exit " << killed.exitCode << "\n" << killed.out << killed.err;
  // An empty difference means no record was lost or changed, counting the .BAK contents of any
  // table the kill left mid-conversion.
  EXPECT_EQ(testing::printsDifference(before, recordsWhereverTheyAre(data)), "");

  // This run must take up whatever the kill left and finish with exit 0.
  ProcessResult again = ctl({"update", data});
  ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
  // After a finished run the plain folder prints must match: no .BAK is needed any more to account
  // for a record.
  EXPECT_EQ(testing::printsDifference(before, testing::folderPrints(data)), "");
  ProcessResult verify = ctl({"verify", data});
  EXPECT_EQ(verify.exitCode, 0) << verify.out;
  // A finished update leaves none of its batch file, .BAK files or work folder behind.
  for (const char* gone : {"UPDATER.BAT", "HAWB.BAK", "CUSTOMER.BAK", db::kUpdateWorkFolder})
    EXPECT_FALSE(fsys::exists(fsys::path(data) / gone)) << gone;
  auto database = db::openDataFolder(data);
  auto company = database->open("COMPANY");
  // The COMPANY record must show 16.00, the same LASTUPD that init writes for a new folder.
  EXPECT_EQ(company->asString("LASTUPD"), "16.00");
}

// Each string becomes its own test case and is passed unchanged to the update's kill hook.
INSTANTIATE_TEST_SUITE_P(Points, UpdateKillTest,
                         ::testing::Values("backup", "hawbti", "AGENTS:record:3", "CUSTOMER:copied",
                                           "HAWB:record:150", "HAWB:old-renamed", "HAWB:index-in-place",
                                           "HAWB:new-in-place", "HAWB:converted", "HAWBHIST:record:5",
                                           "rate-labels", "satellite", "version"));

// A run that resumes after a kill may itself be killed, even while it
// converts the table it put back from its .BAK.
TEST(UpdateKill, ARunKilledWhileResumingIsResumedInTurn) {
  TempFolder dir;
  const std::string data = dir.file("data");
  testing::writeOlderFolder(data, 200, 6);
  const testing::FolderPrints before = testing::folderPrints(data);
  // The folder is not reset between kills, so the second and third runs each start from the folder
  // the run before was killed in.
  for (const char* point : {"HAWB:old-renamed", "HAWB:record:120", "HAWB:new-in-place"}) {
    ::setenv("VANTREL_UPDATE_KILL_AT", point, 1);
    ProcessResult killed = ctl({"update", data, "--no-backup"});
    ::unsetenv("VANTREL_UPDATE_KILL_AT");
    ASSERT_EQ(killed.signal, SIGKILL) << point << "\n" << killed.out << killed.err;
    // Checked after every kill, not only at the end, since any one of the killed runs could lose
    // records.
    EXPECT_EQ(testing::printsDifference(before, recordsWhereverTheyAre(data)), "") << point;
  }
  ProcessResult done = ctl({"update", data, "--no-backup"});
  ASSERT_EQ(done.exitCode, 0) << done.out << done.err;
  // The output must say HAWB was resumed, showing this run took up the interrupted conversion.
  EXPECT_NE(done.out.find("resumed HAWB"), std::string::npos) << done.out;
  EXPECT_EQ(testing::printsDifference(before, testing::folderPrints(data)), "");
  EXPECT_EQ(ctl({"verify", data}).exitCode, 0);
}

TEST(VantrelctlMaintenance, UpdateBacksUpFirstAndRefusesWhileATableIsInUse) {
  TempFolder dir;
  const std::string data = dir.file("data");
  testing::writeOlderFolder(data, 20, 4);
  const testing::FolderPrints before = testing::folderPrints(data);
  {
    // A second engine::Database in this process keeps CUSTOMER open for the whole block, so the
    // update must find the table held.
    engine::Database other(data);
    auto held = other.open("CUSTOMER");
    ProcessResult refused = ctl({"update", data});
    // Exit 2 is the refusal, and the message must name the table that is held.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("Cannot lock files CUSTOMER"), std::string::npos) << refused.err;
  }
  // The refused update left every record as it was.
  EXPECT_EQ(testing::printsDifference(before, testing::folderPrints(data)), "");

  // CUSTOMER is no longer held once the block ends, so the same command goes through and backs up
  // first.
  ProcessResult done = ctl({"update", data});
  ASSERT_EQ(done.exitCode, 0) << done.err;
  EXPECT_NE(done.out.find("Updating HAWB.DBF..."), std::string::npos);
  // The automatic backup holds the tables as they were before the update.
  EXPECT_EQ(testing::printsDifference(before, testing::folderPrints(data + "/Backup")), "");
  auto database = db::openDataFolder(data + "/Backup");
  auto orders = database->open("HAWB");
  // The backup's HAWB still has the field the update drops, so the backup was taken before the
  // conversion began.
  EXPECT_GE(orders->fieldIndex(testing::kDroppedField), 0);
}

TEST(VantrelctlMaintenance, BackupAndRestoreRoundTripAndRestoreRefusesWhileInUse) {
  TempFolder dir;
  const std::string data = dir.file("data");
  ASSERT_EQ(ctl({"init", data, "--demo"}).exitCode, 0);
  ProcessResult backup = ctl({"backup", data, dir.file("saved")});
  ASSERT_EQ(backup.exitCode, 0) << backup.err;

  // One HAWB record is deleted after the backup, so a restore that works shows up as the count
  // returning to orders.
  int orders = 0;
  {
    engine::Database db(data);
    auto hawb = db.open("HAWB");
    orders = static_cast<int>(hawb->recordCount());
    hawb->first();
    hawb->deleteRecord();
  }
  {
    engine::Database other(data);
    auto held = other.open("NOTES");
    // NOTES is held open by this process for the whole block, so the restore must refuse and name
    // it.
    ProcessResult refused = ctl({"restore", data, dir.file("saved")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("cannot lock NOTES"), std::string::npos) << refused.err;
  }
  ProcessResult restore = ctl({"restore", data, dir.file("saved")});
  ASSERT_EQ(restore.exitCode, 0) << restore.err;
  engine::Database db(data);
  EXPECT_EQ(static_cast<int>(db.open("HAWB")->recordCount()), orders);
  EXPECT_EQ(ctl({"verify", data}).exitCode, 0);

  // data + "/." names the data folder itself, which sameFolder resolves to the same path, so the
  // backup is refused.
  ProcessResult same = ctl({"backup", data, data + "/."});
  EXPECT_EQ(same.exitCode, 2);
  EXPECT_NE(same.err.find("Source and backup files cannot be in the same directory!"), std::string::npos);
  // A restore from a folder that does not exist is refused with the folder named in the message.
  ProcessResult missing = ctl({"restore", data, dir.file("nowhere")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("Directory " + dir.file("nowhere") + " does not exist!"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::ctl
