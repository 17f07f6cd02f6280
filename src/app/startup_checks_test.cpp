// Start-up rules on real folders: flag file, company record repair, table
// version comparison, missing index files.
#include "app/startup_checks.h"

#include <gtest/gtest.h>

#include "app/company_settings.h"
#include "db/folder_setup.h"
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

TEST_F(StartupTest, UpdateFlagFileRefusesTheStartWhateverItsCase) {
  EXPECT_FALSE(updateInProgress(m_dir.path()));
  testing::writeFile(m_dir.file("updater.bat"), "");
  EXPECT_TRUE(updateInProgress(m_dir.path()));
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
