// Backup and restore on real folders: what is copied, folders compared by
// canonical path, copies made while another process writes, and restores
// that fail or are cut short at every point of their swap.
#include "db/backup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include "db/data_folder_database.h"
#include "db/folder_check.h"
#include "db/folder_setup.h"
#include "db/table_definitions.h"
#include "engine/error.h"
#include "engine/fault_injection_file_system.h"
#include "testing/temp_folder.h"

namespace vantrel::db {
namespace {

namespace fsys = std::filesystem;
using ::vantrel::testing::readFile;
using ::vantrel::testing::TempFolder;
using ::vantrel::testing::writeFile;

void addCustomers(const std::string& dir, int from, int count) {
  engine::Database db(dir);
  auto c = db.open("CUSTOMER");
  for (int i = from; i < from + count; ++i) {
    c->append();
    c->setString("CUST_NUM", "C" + std::to_string(i));
    c->setString("NAME", "Customer " + std::to_string(i));
    c->post();
  }
}

// The files of a folder and their bytes (sub-folders left out).
std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fsys::directory_iterator(dir))
    if (e.is_regular_file()) files[e.path().filename().string()] = readFile(e.path().string());
  return files;
}

TEST(Backup, CopiesTheTableFilesThatExistIntoANewFolderAndStampsTheDate) {
  TempFolder dir;
  const std::string data = dir.file("data");
  createMissingTables(data);
  addCustomers(data, 0, 5);
  writeFile(data + "/HAWB.BAK", "the old orders of an interrupted update");
  writeFile(data + "/notes.txt", "not a table");
  const std::string target = dir.file("a/b/Backup");
  auto db = openDataFolder(data);
  BackupResult r = backupTables(*db, target);
  ASSERT_EQ(r.status, BackupStatus::kDone) << r.detail;

  std::map<std::string, std::string> copied = contents(target);
  std::map<std::string, std::string> source = contents(data);
  for (const std::string& table : backupTableList()) {
    for (const char* ext : {".DBF", ".CDX", ".BAK"}) {
      std::string name = table + ext;
      EXPECT_EQ(copied.count(name), source.count(name)) << name;
      // The company record takes the date of this backup after its copy was made.
      if (copied.count(name) && name != "COMPANY.DBF") {
        EXPECT_EQ(copied[name], source[name]) << name;
      }
    }
  }
  EXPECT_TRUE(copied.count("HAWB.BAK"));
  EXPECT_FALSE(copied.count("HAWBT.DBF"));  // a work table the folder does not have yet
  EXPECT_FALSE(copied.count("notes.txt"));
  auto company = db->open("COMPANY");
  EXPECT_EQ(company->asDate("LAST_BKUP"), engine::Date::today());
  EXPECT_EQ(checkFolder(target), std::vector<std::string>{});
}

TEST(Backup, FoldersAreComparedByCanonicalPathAndLetterCaseCounts) {
  TempFolder dir;
  const std::string data = dir.file("Data");
  createMissingTables(data);
  fsys::create_directory_symlink(data, dir.file("link"));
  struct Case {
    std::string other;
    bool same;
  };
  for (const Case& c :
       {Case{data, true}, Case{data + "/", true}, Case{data + "/.", true}, Case{data + "/Backup/..", true},
        Case{dir.file("link"), true}, Case{dir.file("DATA"), false}, Case{dir.file("data"), false},
        Case{data + "/Backup", false}})
    EXPECT_EQ(sameFolder(data, c.other), c.same) << c.other;

  auto db = openDataFolder(data);
  auto before = contents(data);
  EXPECT_EQ(backupTables(*db, dir.file("link")).status, BackupStatus::kSameFolder);
  EXPECT_EQ(restoreTables(*db, data + "/.").status, RestoreStatus::kSameFolder);
  EXPECT_EQ(contents(data), before);
  // Another folder whose name differs only in case is another folder here.
  EXPECT_EQ(backupTables(*db, dir.file("DATA")).status, BackupStatus::kDone);
}

TEST(Backup, AFolderThatCannotBeCreatedOrATableHeldExclusivelyFailsTheBackup) {
  TempFolder dir;
  const std::string data = dir.file("data");
  createMissingTables(data);
  auto db = openDataFolder(data);
  writeFile(dir.file("file"), "");
  BackupResult blocked = backupTables(*db, dir.file("file/Backup"));
  EXPECT_EQ(blocked.status, BackupStatus::kCannotCreate);
  EXPECT_EQ(cannotCreateMessage(dir.file("file/Backup")), "Cannot create " + dir.file("file/Backup"));

  engine::Database other(data);
  engine::OpenOptions exclusive;
  exclusive.exclusive = true;
  auto held = other.open("NOTES", exclusive);
  BackupResult r = backupTables(*db, dir.file("Backup"));
  EXPECT_EQ(r.status, BackupStatus::kFailed);
  EXPECT_NE(r.detail.find("NOTES"), std::string::npos) << r.detail;
  auto company = db->open("COMPANY");
  EXPECT_TRUE(company->asDate("LAST_BKUP").isEmpty());
  // The half-made backup says so, and is never restored.
  EXPECT_TRUE(fsys::exists(dir.file("Backup/") + kIncompleteBackupMark));
  held.reset();
  EXPECT_EQ(restoreTables(*db, dir.file("Backup")).status, RestoreStatus::kIncomplete);
}

// A child process adds, rewrites and deletes notes as fast as it can while
// backups are taken; every backup must hold tables and index files that
// agree with each other.
TEST(Backup, CopiesAreWholeWhileAnotherProcessKeepsWriting) {
  TempFolder dir;
  const std::string data = dir.file("data");
  createMissingTables(data);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    engine::Database db(data);
    db.setKnownDefinitions(allTableDefinitions());
    auto notes = db.open("NOTES");
    for (int i = 0;; ++i) {
      notes->append();
      notes->setString("ORDER_NUM", std::to_string(i));
      notes->setString("COMMENT", std::string(200, 'a' + i % 26));
      notes->post();
      if (i == 50) (void)!::write(ready[1], "r", 1);
      if (i % 3 == 0) {
        notes->edit();
        notes->setString("ORDER_NUM", "X" + std::to_string(i));
        notes->post();
      }
      if (i % 5 == 0) notes->deleteRecord();
    }
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{child};
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  auto db = openDataFolder(data);
  std::vector<uint64_t> counts;
  for (int round = 0; round < 6; ++round) {
    std::string target = dir.file("backup" + std::to_string(round));
    BackupResult r = backupTables(*db, target);
    ASSERT_EQ(r.status, BackupStatus::kDone) << r.detail;
    EXPECT_EQ(checkFolder(target), std::vector<std::string>{}) << target;
    engine::Database copy(target);
    counts.push_back(copy.open("NOTES")->physicalRecordCount());
  }
  EXPECT_GT(counts.front(), 50u);
}

class RestoreTest : public ::testing::Test {
 protected:
  // data: 10 customers, backed up into saved; then data changes (customers
  // 10 to 14 added) and the notes' index file is dropped from the backup.
  void SetUp() override {
    // A few tables keep the crash test's sweep over every change short.
    fsys::create_directories(m_data);
    {
      engine::Database db(m_data);
      for (const char* table : {"COMPANY", "CUSTOMER", "NOTES", "HAWB"})
        db.createTable(table, *findTableDefinition(table));
    }
    addCustomers(m_data, 0, 10);
    {
      auto db = openDataFolder(m_data);
      ASSERT_EQ(backupTables(*db, m_saved).status, BackupStatus::kDone);
    }
    fsys::remove(m_saved + "/NOTES.CDX");
    addCustomers(m_data, 10, 5);
    m_before = contents(m_data);
  }

  void expectRestored() {
    auto now = contents(m_data);
    auto saved = contents(m_saved);
    for (const auto& [name, bytes] : saved) EXPECT_EQ(now[name], bytes) << name;
    EXPECT_FALSE(now.count("NOTES.CDX"));
    EXPECT_EQ(now.size(), saved.size());
    EXPECT_FALSE(hasRestoreLeftovers(engine::FileSystem::standard(), m_data));
  }

  TempFolder m_dir;
  std::string m_data = m_dir.file("data");
  std::string m_saved = m_dir.file("saved");
  std::map<std::string, std::string> m_before;
};

TEST_F(RestoreTest, SwapsEveryTableOfTheBackupInAndDropsAnIndexTheBackupLacks) {
  auto db = openDataFolder(m_data);
  RestoreResult r = restoreTables(*db, m_saved);
  ASSERT_EQ(r.status, RestoreStatus::kDone) << r.detail;
  size_t tables = 0;
  for (const auto& [name, bytes] : contents(m_saved)) tables += name.find(".DBF") != std::string::npos;
  EXPECT_EQ(r.restored.size(), tables);
  expectRestored();
  EXPECT_EQ(db->open("CUSTOMER")->recordCount(), 10u);
}

TEST_F(RestoreTest, RefusedWhileAnotherUserHasATableOpenAndFromAMissingFolder) {
  auto db = openDataFolder(m_data);
  {
    engine::Database other(m_data);
    auto held = other.open("NOTES");
    RestoreResult r = restoreTables(*db, m_saved);
    EXPECT_EQ(r.status, RestoreStatus::kInUse);
    EXPECT_EQ(r.inUse, std::vector<std::string>{"NOTES"});
  }
  EXPECT_EQ(restoreTables(*db, m_dir.file("nowhere")).status, RestoreStatus::kMissingFolder);
  EXPECT_EQ(folderMissingMessage("/x"), "Directory /x does not exist!");
  EXPECT_EQ(contents(m_data), m_before);
}

// A backup that did not finish, holds nothing, holds a damaged table or
// lacks a table is refused before anything changes; a partial restore,
// when asked for, keeps the tables the backup lacks.
TEST_F(RestoreTest, RefusesABackupItCannotTrustAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    RestoreStatus status;
    const char* named;
  };
  const Case cases[] = {
      {"did not finish", [](const std::string& b) { writeFile(b + "/" + kIncompleteBackupMark, ""); },
       RestoreStatus::kIncomplete, "did not finish"},
      {"holds no tables",
       [](const std::string& b) {
         fsys::remove_all(b);
         fsys::create_directories(b);
       },
       RestoreStatus::kEmpty, "holds no tables"},
      {"a table cut short",
       [](const std::string& b) {
         fsys::resize_file(b + "/CUSTOMER.DBF", fsys::file_size(b + "/CUSTOMER.DBF") - 300);
       },
       RestoreStatus::kDamaged, "CUSTOMER"},
      {"a table lacking", [](const std::string& b) { fsys::remove(b + "/NOTES.DBF"); },
       RestoreStatus::kPartial, "lacks these tables: NOTES."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string backup = m_dir.file(std::string("case ") + c.name);
    fsys::copy(m_saved, backup);
    c.spoil(backup);
    auto db = openDataFolder(m_data);
    RestoreResult r = restoreTables(*db, backup);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(restoreRefusalMessage(r, backup).find(c.named), std::string::npos)
        << restoreRefusalMessage(r, backup);
    EXPECT_EQ(contents(m_data), m_before);
  }

  const std::string lacking = m_dir.file("case a table lacking");
  auto db = openDataFolder(m_data);
  RestoreOptions partial;
  partial.partial = true;
  RestoreResult r = restoreTables(*db, lacking, {}, partial);
  ASSERT_EQ(r.status, RestoreStatus::kDone) << r.detail;
  EXPECT_EQ(r.missing, std::vector<std::string>{"NOTES"});
  auto now = contents(m_data);
  EXPECT_EQ(now["NOTES.DBF"], m_before["NOTES.DBF"]);
  EXPECT_EQ(now["CUSTOMER.DBF"], contents(m_saved)["CUSTOMER.DBF"]);
}

// The replaced tables stay until the finishing step has succeeded: when it
// fails, the folder is as it was.
TEST_F(RestoreTest, AFailedFinishPutsTheOldTablesBack) {
  auto db = openDataFolder(m_data);
  RestoreOptions options;
  bool ran = false;
  options.finish = [&] {
    ran = true;
    EXPECT_EQ(contents(m_data)["CUSTOMER.DBF"], contents(m_saved)["CUSTOMER.DBF"]);
    return std::string("the indexes could not be rebuilt");
  };
  RestoreResult r = restoreTables(*db, m_saved, {}, options);
  EXPECT_TRUE(ran);
  EXPECT_EQ(r.status, RestoreStatus::kFailed);
  EXPECT_NE(r.detail.find("the indexes could not be rebuilt"), std::string::npos) << r.detail;
  EXPECT_EQ(contents(m_data), m_before);
  EXPECT_FALSE(hasRestoreLeftovers(engine::FileSystem::standard(), m_data));
}

TEST_F(RestoreTest, AFailedCopyChangesNothing) {
  engine::FaultInjectionFileSystem faulty(engine::FileSystem::standard());
  engine::Database db(m_data, faulty);
  faulty.failWrite(5);  // the copy of the third file
  RestoreResult r = restoreTables(db, m_saved);
  EXPECT_EQ(r.status, RestoreStatus::kFailed);
  EXPECT_FALSE(r.detail.empty());
  EXPECT_EQ(contents(m_data), m_before);
}

// The process dies after each change of a restore in turn; what it leaves,
// settled as the next restore settles it, is the old folder or the
// restored one, whole, never a mixture.
TEST_F(RestoreTest, ACrashAtAnyPointLeavesTheOldOrTheRestoredTablesWhole) {
  uint64_t changes = 0;
  {
    TempFolder probe;
    fsys::copy(m_data, probe.file("data"));
    engine::FaultInjectionFileSystem counting(engine::FileSystem::standard());
    engine::Database db(probe.file("data"), counting);
    ASSERT_EQ(restoreTables(db, m_saved).status, RestoreStatus::kDone);
    changes = counting.changeCount();
  }
  const auto restored = [&] {
    TempFolder probe;
    fsys::copy(m_data, probe.file("data"));
    auto db = openDataFolder(probe.file("data"));
    restoreTables(*db, m_saved);
    return contents(probe.file("data"));
  }();
  int sawOld = 0, sawNew = 0;
  for (uint64_t n = 0; n < changes; ++n) {
    TempFolder trial;
    const std::string data = trial.file("data");
    fsys::copy(m_data, data);
    {
      engine::FaultInjectionFileSystem faulty(engine::FileSystem::standard());
      engine::Database db(data, faulty);
      faulty.crashAfter(n);
      try {
        restoreTables(db, m_saved);
      } catch (const engine::Error&) {
      }
    }
    settleInterruptedRestore(engine::FileSystem::standard(), data);
    auto left = contents(data);
    if (left == m_before)
      ++sawOld;
    else if (left == restored)
      ++sawNew;
    else
      ADD_FAILURE() << "a crash after change " << n << " of " << changes << " left a mixture";
  }
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

}  // namespace
}  // namespace vantrel::db
