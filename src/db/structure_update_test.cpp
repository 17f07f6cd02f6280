// The structure update on folders written in an older shape: conversion
// by field name, the fixes that depend on the stored version, refusals,
// and the cases where an earlier run stopped half way.
#include "db/structure_update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "db/data_folder_database.h"
#include "db/data_module_reindex.h"
#include "db/folder_check.h"
#include "db/maintenance_lists.h"
#include "db/table_definitions.h"
#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "testing/older_folder_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::db {
namespace {

using Prints = testing::FolderPrints;

// Snapshot of the folder's records keyed by table name, as the lookups and the erase below use it;
// comparing one taken before with one taken after shows whether any record changed.
Prints printsOf(const std::string& dir) { return testing::folderPrints(dir); }

// Each char goes through unsigned char first, because std::toupper is undefined for negative
// values. Definition field names are written in mixed case, while the cursor's names are compared
// in upper case.
std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::vector<std::string> fieldNames(engine::Cursor& c) {
  std::vector<std::string> names;
  for (int i = 0; i < c.fieldCount(); ++i) names.push_back(c.field(i).name);
  return names;
}

// Each test gets its own temporary folder; writeOlder fills it and records m_before, and update
// and the checks each open a fresh Database on it.
class StructureUpdateTest : public ::testing::Test {
 protected:
  // The default version 7.30 is below 7.31, so the rate-label fix runs unless a test passes
  // another version. The snapshot is taken straight after writing, before any update.
  void writeOlder(const std::string& version = "7.30") {
    testing::writeOlderFolder(m_dir.path(), 40, 6, version);
    m_before = printsOf(m_dir.path());
  }

  UpdateResult update() {
    auto db = openDataFolder(m_dir.path());
    return runStructureUpdate(*db);
  }

  // For each table in m_before the fields must be exactly the definition's, in its order, and the
  // fingerprints over the fields both shapes share must equal those taken before. A table a test
  // removed from m_before is not opened.
  void expectEveryRecordConverted() {
    auto db = openDataFolder(m_dir.path());
    for (const auto& [table, prints] : m_before) {
      auto c = db->open(table);
      std::vector<std::string> expected;
      for (const auto& f : findTableDefinition(table)->fields) expected.push_back(upper(f.name));
      EXPECT_EQ(fieldNames(*c), expected) << table;
      EXPECT_EQ(testing::fingerprints(*c, testing::sharedFields(table)), prints) << table;
    }
  }

  std::string file(const std::string& name) const { return m_dir.file(name); }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

  ::vantrel::testing::TempFolder m_dir;
  Prints m_before;
};

TEST_F(StructureUpdateTest, ConvertsEveryTableByFieldNameAndTidiesUp) {
  writeOlder();
  ::vantrel::testing::writeFile(file("HAWB.CDX"), "an index file of the program that wrote these tables");
  ::vantrel::testing::writeFile(file("TEMP0001.TXT"), "x");
  ::vantrel::testing::writeFile(file("Hawb.New"), "x");
  // Besides the tables the folder now holds an index file, a temporary file and a mixed-case .New
  // file; the latter two must be gone after the run.
  UpdateResult r = update();
  ASSERT_EQ(r.status, UpdateStatus::kDone) << r.detail;
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(r.converted, conversionList());
  expectEveryRecordConverted();

  auto db = openDataFolder(m_dir.path());
  auto orders = db->open("HAWB");
  EXPECT_EQ(orders->recordCount(), 40u);  // the deleted orders stayed behind
  EXPECT_EQ(orders->fieldIndex(testing::kDroppedField), -1);
  // Each added field reads as its empty value on the first record: false for logical fields, empty
  // for the rest.
  for (const auto& added : testing::newFields("HAWB")) {
    orders->first();
    if (added.type == engine::FieldType::kLogical)
      EXPECT_EQ(orders->value(added.name), engine::Value(false)) << added.name;
    else
      EXPECT_TRUE(orders->isEmpty(added.name)) << added.name;
  }
  auto company = db->open("COMPANY");
  EXPECT_EQ(company->asString("LASTUPD"), "16.00");
  auto invoicing = db->open("HAWBTI");
  // HAWBTI takes HAWB's fields in the definitions, so after its rebuild its field list equals
  // HAWB's; it has no records here.
  EXPECT_EQ(invoicing->recordCount(), 0u);
  EXPECT_EQ(fieldNames(*invoicing), fieldNames(*orders));

  // A successful run leaves no flag file, no .BAK and no work folder, and the stray files are
  // gone.
  for (const char* gone : {"TEMP0001.TXT", "Hawb.New", "UPDATER.BAT", "HAWB.BAK", kUpdateWorkFolder})
    EXPECT_FALSE(exists(gone)) << gone;
  EXPECT_EQ(checkFolder(m_dir.path()), std::vector<std::string>{});
}

// Each order's SAT must equal its customer's; an order whose customer is missing compares against
// an empty string, since operator[] on officeOf inserts one. Counting orders with an office keeps
// the test from passing with every SAT empty.
TEST_F(StructureUpdateTest, SatelliteOfficeOfEachCustomerReachesItsOrders) {
  writeOlder();
  ASSERT_EQ(update().status, UpdateStatus::kDone);
  auto db = openDataFolder(m_dir.path());
  std::map<std::string, std::string> officeOf;
  auto customers = db->open("CUSTOMER");
  for (customers->first(); !customers->eof(); customers->next())
    officeOf[customers->asString("CUST_NUM")] = customers->asString("SAT");
  auto orders = db->open("HAWB");
  int withOffice = 0;
  for (orders->first(); !orders->eof(); orders->next()) {
    EXPECT_EQ(orders->asString("SAT"), officeOf[orders->asString("CUST_NUM")])
        << orders->asString("ORDER_NUM");
    withOffice += !orders->isEmpty("SAT");
  }
  EXPECT_GT(withOffice, 0);
}

TEST_F(StructureUpdateTest, RateLabelsAreSetOnlyForTablesBelowVersion731) {
  struct Case {
    const char* version;
    bool labelled;
  };
  // 7.30 and 7.00 lie below 7.31 and get the labels, 7.31 does not. 15.00 is the case a text
  // comparison would get wrong, since the string 15.00 sorts before 7.31, so it shows the version
  // is compared as a number.
  for (Case c : {Case{"7.30", true}, Case{"7.31", false}, Case{"15.00", false}, Case{"7.00", true}}) {
    ::vantrel::testing::TempFolder dir;
    testing::writeOlderFolder(dir.path(), 3, 3, c.version);
    auto db = openDataFolder(dir.path());
    ASSERT_EQ(runStructureUpdate(*db).status, UpdateStatus::kDone) << c.version;
    auto customers = db->open("CUSTOMER");
    customers->first();
    std::string labels;
    // Zones 1 to 7 joined; the eighth label is not part of the expected string.
    for (int i = 1; i <= 7; ++i) labels += customers->asString("T_LBL_Z_" + std::to_string(i));
    EXPECT_EQ(labels == "SN235OF", c.labelled) << c.version << ": " << labels;
  }
}

TEST_F(StructureUpdateTest, ATableThatIsNotThereIsSkipped) {
  writeOlder();
  // Both the file and its snapshot entry go, so the update must skip the table without recreating
  // it.
  std::filesystem::remove(file("PARTSDTL.DBF"));
  m_before.erase("PARTSDTL");
  UpdateResult r = update();
  ASSERT_EQ(r.status, UpdateStatus::kDone) << r.detail;
  std::vector<std::string> expected = conversionList();
  expected.erase(std::find(expected.begin(), expected.end(), "PARTSDTL"));
  EXPECT_EQ(r.converted, expected);
  EXPECT_FALSE(exists("PARTSDTL.DBF"));
  expectEveryRecordConverted();
}

TEST_F(StructureUpdateTest, RefusedWhileAnotherUserHasHawbOpen) {
  writeOlder();
  std::filesystem::remove(file("HAWB.CDX"));
  engine::Database other(m_dir.path());
  auto held = other.open("HAWB");
  UpdateResult r = update();
  EXPECT_EQ(r.status, UpdateStatus::kInUse);
  EXPECT_EQ(r.messages, std::vector<std::string>{lockCheckMessage({"HAWB"})});
  // The held cursor still sees the dropped field, so HAWB was not converted under it.
  EXPECT_EQ(held->fieldIndex(testing::kDroppedField) >= 0, true);
  held.reset();
  EXPECT_FALSE(exists("UPDATER.BAT"));
  EXPECT_EQ(printsOf(m_dir.path()), m_before);
}

TEST_F(StructureUpdateTest, ASecondUpdateRefusesWhileOneRunsButAStaleFlagDoesNotStopIt) {
  writeOlder();
  auto& fs = engine::FileSystem::standard();
  {
    auto flag = fs.open(file("UPDATER.BAT"), engine::OpenMode::kCreate);
    // An exclusive lock on the flag file's first byte is what updateIsRunning reports as a running
    // update.
    ASSERT_TRUE(flag->lock(0, 1, engine::LockType::kExclusive, false));
    EXPECT_TRUE(updateIsRunning(fs, m_dir.path()));
    UpdateResult r = update();
    EXPECT_EQ(r.status, UpdateStatus::kAlreadyRunning);
    EXPECT_EQ(r.messages, std::vector<std::string>{kUpdateRunningMessage});
  }
  // The flag of an update that died holds no lock.
  ASSERT_TRUE(exists("UPDATER.BAT"));
  // Leaving the scope closed the flag file; the file remains but unlocked, and the next run
  // proceeds and removes it.
  EXPECT_FALSE(updateIsRunning(fs, m_dir.path()));
  EXPECT_EQ(update().status, UpdateStatus::kDone);
  EXPECT_FALSE(exists("UPDATER.BAT"));
}

// What the update used to leave after a failed conversion: a partly filled
// table beside the .BAK that holds the only full copy. The next run must
// take the .BAK, not delete it.
TEST_F(StructureUpdateTest, ResumesFromTheBakAFailedRunLeftBesideAPartlyFilledTable) {
  writeOlder();
  // HAWB.BAK now holds the only full copy, with a new-shape HAWB of three PARTIAL records beside
  // it.
  std::filesystem::rename(file("HAWB.DBF"), file("HAWB.BAK"));
  {
    engine::Database db(m_dir.path());
    db.createTable("HAWB", *findTableDefinition("HAWB"));
    auto partial = db.open("HAWB");
    for (int i = 0; i < 3; ++i) {
      partial->append();
      partial->setString("ORDER_NUM", "PARTIAL" + std::to_string(i));
      partial->post();
    }
  }
  // The run must restore HAWB from the .BAK and convert it afresh; the fingerprint check shows the
  // partial records were discarded and every original one came through.
  UpdateResult r = update();
  ASSERT_EQ(r.status, UpdateStatus::kDone) << r.detail;
  EXPECT_EQ(r.resumed, std::vector<std::string>{"HAWB"});
  EXPECT_FALSE(exists("HAWB.BAK"));
  expectEveryRecordConverted();
}

// A copy that fails (here the disk fills up during the orders) leaves the
// table as it was; everything converted before it stays converted, and
// the next run finishes the job.
TEST_F(StructureUpdateTest, AFailedCopyKeepsTheOldTableAndTheNextRunFinishes) {
  writeOlder();
  ::vantrel::testing::writeFile(file("debug.txt"), "");
  engine::FaultInjectionFileSystem faulty(engine::FileSystem::standard());
  {
    engine::Database db(m_dir.path(), faulty);
    db.setKnownDefinitions(allTableDefinitions());
    UpdateProgress progress;
    progress.status = [&](const std::string& text) {
      // The fault is armed only when the HAWB status line arrives, so each table before HAWB
      // converts normally and the failure falls inside HAWB's copy.
      if (text == "Updating HAWB.DBF...") faulty.diskFullAfter(20000);
    };
    UpdateResult r = runStructureUpdate(db, {}, progress);
    EXPECT_EQ(r.status, UpdateStatus::kFailed);
    EXPECT_EQ(r.messages, (std::vector<std::string>{kAppendFailureMessage, kUpdateFailedMessage}));
    EXPECT_EQ(r.converted.back(), "ZIPCODE");
  }
  faulty.clearFaults();
  // After the failure no .BAK and no flag remain, and HAWB is still the old table with its records
  // unchanged, ready for the next run.
  EXPECT_FALSE(exists("HAWB.BAK"));
  EXPECT_FALSE(exists("UPDATER.BAT"));
  {
    engine::Database plain(m_dir.path());
    auto orders = plain.open("HAWB");
    EXPECT_GE(orders->fieldIndex(testing::kDroppedField), 0);
    EXPECT_EQ(testing::fingerprints(*orders, testing::sharedFields("HAWB")), m_before["HAWB"]);
  }
  UpdateResult again = update();
  ASSERT_EQ(again.status, UpdateStatus::kDone) << again.detail;
  expectEveryRecordConverted();
}

TEST_F(StructureUpdateTest, ABackupThatDoesNotCompleteStopsTheUpdateBeforeAnyChange) {
  writeOlder();
  auto db = openDataFolder(m_dir.path());
  UpdateOptions options;
  options.backup = [] { return false; };
  // A backup returning false stops the run before any table is touched, with no message of the
  // update's own.
  UpdateResult r = runStructureUpdate(*db, options);
  EXPECT_EQ(r.status, UpdateStatus::kBackupFailed);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(printsOf(m_dir.path()), m_before);
  EXPECT_FALSE(exists(kUpdateWorkFolder));
}

}  // namespace
}  // namespace vantrel::db
