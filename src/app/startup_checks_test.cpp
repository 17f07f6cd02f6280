// Start-up rules on real folders: the update flag, an older company table, company record repair, table
// version comparison, missing index files.
#include "app/startup_checks.h"

#include <gtest/gtest.h>

#include "app/company_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "db/folder_setup.h"
#include "engine/file_system.h"
#include "testing/older_folder_fixture.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::app {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db::createMissingTables(m_dir.path());
    m_db = std::make_unique<engine::Database>(m_dir.path());
  }
  testing::TempFolder m_dir;
  std::unique_ptr<engine::Database> m_db;
  ui::ScriptedPrompt m_prompt;
};

// The flag of a running update is held by it; the flag a killed update left
// behind is stale and must not keep everyone out of the program.
TEST_F(StartupTest, AHeldUpdateFlagRefusesTheStartAStaleOneDoesNot) {
  const QString folder = QString::fromStdString(m_dir.path());
  auto& fs = engine::FileSystem::standard();
  {
    auto flag = fs.open(m_dir.file("updater.bat"), engine::OpenMode::kCreate);
    ASSERT_TRUE(flag->lock(0, 1, engine::LockType::kExclusive, false));
    EXPECT_EQ(Session::start(folder, m_prompt), nullptr);
    EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"Update Is In Progress -  Please Try Again Later!"});
  }
  m_prompt.clear();
  EXPECT_NE(Session::start(folder, m_prompt), nullptr);
  EXPECT_TRUE(m_prompt.texts().empty());
}

// A company table of an older version lacks fields the settings read: the
// start must still get as far as offering the structure update.
TEST(StartupOnOlderFolder, StartsFarEnoughToOfferTheUpdate) {
  testing::TempFolder dir;
  testing::writeOlderFolder(dir.path(), 5, 3, "7.30");
  ui::ScriptedPrompt prompt;
  auto session = Session::start(QString::fromStdString(dir.path()), prompt);
  ASSERT_NE(session, nullptr) << (prompt.texts().empty() ? "" : prompt.texts().front());
  EXPECT_TRUE(session->needsStructureUpdate());
  // The user may put the update off: the main window still comes up.
  MainWindow window(session->context());
  EXPECT_TRUE(prompt.faults().empty());
}

TEST_F(StartupTest, ThreeCompanyRecordsLoseOneAtEachStart) {
  auto company = m_db->open("COMPANY");
  for (const char* name : {"SECOND", "THIRD"}) {
    company->append();
    company->setString("CO_NAME", name);
    company->post();
  }
  repairCompanyRecord(*company, m_prompt);
  EXPECT_EQ(company->recordCount(), 2u);
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{kExtraCompanyRecordMessage});
  repairCompanyRecord(*company, m_prompt);
  EXPECT_EQ(company->recordCount(), 1u);
  repairCompanyRecord(*company, m_prompt);
  EXPECT_EQ(company->recordCount(), 1u);
  EXPECT_EQ(m_prompt.records().size(), 2u);
  company->first();
  EXPECT_EQ(company->asString("CO_NAME"), "");
}

TEST_F(StartupTest, ADeletedFirstRecordDoesNotCostTheOnlyLiveOne) {
  auto company = m_db->open("COMPANY");
  company->append();
  company->setString("CO_NAME", "LIVE");
  company->post();
  company->first();
  company->deleteRecord();  // record 1 deleted, record 2 live
  repairCompanyRecord(*company, m_prompt);
  EXPECT_EQ(company->recordCount(), 1u);
  EXPECT_TRUE(m_prompt.records().empty());
  EXPECT_EQ(company->asString("CO_NAME"), "LIVE");
}

TEST_F(StartupTest, BadVersionAndZeroDimensionFactorsAreRepaired) {
  auto company = m_db->open("COMPANY");
  company->first();
  company->edit();
  company->setString("LASTUPD", "abc");
  company->setInteger("CO_DIMI", 0);
  company->post();
  repairCompanyRecord(*company, m_prompt);
  CompanySettings s = readCompanySettings(*company);
  EXPECT_EQ(s.tableVersion, "7.00");
  EXPECT_TRUE(tableVersionOlder(s.tableVersion));
  EXPECT_EQ(company->asInteger("CO_DIM"), 194);
  EXPECT_EQ(company->asInteger("CO_DIMI"), 166);
}

TEST(TableVersion, ComparedOnFiveCharactersOfTheFormattedNumber) {
  struct Case {
    const char* stored;
    bool older;
  };
  for (Case c : {Case{"16.04", false}, Case{"16.00", false}, Case{"15.99", true}, Case{"7.00", true},
                 Case{"16", false}, Case{"100.00", false}})
    EXPECT_EQ(tableVersionOlder(c.stored), c.older) << c.stored;
  EXPECT_FALSE(isValidTableVersion("abc"));
  EXPECT_FALSE(isValidTableVersion(""));
  EXPECT_TRUE(isValidTableVersion("16.00"));
}

TEST_F(StartupTest, MissingIndexFilesAreFoundAndAbsentTablesSkipped) {
  EXPECT_TRUE(tablesMissingIndexFiles(*m_db).empty());
  std::remove(m_dir.file("AGENTS.CDX").c_str());
  EXPECT_EQ(tablesMissingIndexFiles(*m_db), std::vector<std::string>{"AGENTS"});
  ASSERT_FALSE(m_db->tableExists("HAWBT"));  // made later by the report dialogs
}

}  // namespace
}  // namespace vantrel::app
