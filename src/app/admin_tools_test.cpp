// The administrator's tools on real folders: Reset after an update was
// killed lets the program start again, and refuses while others hold the
// tables; the tools list; every action on the folder the window shows, not
// the program's own.
#include <gtest/gtest.h>

#include <QListWidget>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/admin_reset.h"
#include "app/admin_windows.h"
#include "app/startup.h"
#include "app/startup_checks.h"
#include "db/data_folder_database.h"
#include "db/folder_setup.h"
#include "engine/file_system.h"
#include "testing/child_process.h"
#include "testing/holding_process.h"
#include "testing/older_folder_fixture.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"

namespace vantrel::app {
namespace {

namespace fsys = std::filesystem;

// Each test gets two fresh folders with every table created. m_own is the program's own folder and
// m_shown is the one the Folder button picks, so each test can tell which folder an action
// touched.
class AdminToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fsys::create_directories(m_own);
    fsys::create_directories(m_shown);
    db::createMissingTables(m_own);
    db::createMissingTables(m_shown);
  }

  bool exists(const std::string& folder, const char* file) { return fsys::exists(fsys::path(folder) / file); }

  // A window on the program's own folder whose Folder button chooses m_shown.
  std::unique_ptr<ResetWindow> windowOnShownFolder() {
    // The chooser ignores its argument and always returns m_shown. The empty CustomerImport gives
    // no import. chooseFolder runs before the window is returned, so the caller starts on m_shown.
    auto window = std::make_unique<ResetWindow>(
        QString::fromStdString(m_own), m_prompt,
        [this](const std::string&) { return std::optional<std::string>(m_shown); }, CustomerImport{});
    window->chooseFolder();
    return window;
  }

  testing::TempFolder m_dir;
  // These are set after m_dir because members initialize in declaration order. Placed above m_dir,
  // they would call file() on an unconstructed folder.
  const std::string m_own = m_dir.file("own");
  const std::string m_shown = m_dir.file("shown");
  ui::ScriptedPrompt m_prompt;
};

TEST_F(AdminToolsTest, ResetAfterAKilledUpdateLetsTheProgramStartAgain) {
  const std::string data = m_dir.file("older");
  testing::writeOlderFolder(data, 50, 4);
  ::setenv("VANTREL_UPDATE_KILL_AT", "HAWB:old-renamed", 1);
  testing::ProcessResult killed = testing::runProcess(testing::builtProgram("vantrelctl"), {"update", data});
  ::unsetenv("VANTREL_UPDATE_KILL_AT");
  // These asserts fix the half-done state Reset must undo. The child died by SIGKILL, the flag
  // file is left, the orders exist only as .BAK, and the company index is still there.
  ASSERT_EQ(killed.signal, SIGKILL) << killed.out << killed.err;
  ASSERT_TRUE(exists(data, "UPDATER.BAT"));
  ASSERT_TRUE(exists(data, "HAWB.BAK"));
  ASSERT_FALSE(exists(data, "HAWB.DBF")) << "the killed update had moved the orders aside";
  ASSERT_TRUE(exists(data, "COMPANY.CDX"));

  // An empty chooser and import are enough here, because reset() works on the folder the window
  // was built with.
  ResetWindow window(QString::fromStdString(data), m_prompt, {}, {});
  window.reset();
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"You can now use Vantrel again."});
  for (const char* gone : {"UPDATER.BAT", "HAWB.BAK", "UPDATE.WRK", "COMPANY.CDX"})
    EXPECT_FALSE(exists(data, gone)) << gone;
  EXPECT_TRUE(exists(data, "HAWB.DBF"));

  // Starting a session proves the repair. A separate prompt keeps its first message for the
  // failure text. The update is offered again, and HAWB holds its records again.
  ui::ScriptedPrompt startPrompt;
  auto session = Session::start(QString::fromStdString(data), startPrompt);
  ASSERT_NE(session, nullptr) << (startPrompt.texts().empty() ? "" : startPrompt.texts().front());
  EXPECT_TRUE(session->needsStructureUpdate()) << "the update is offered again";
  EXPECT_EQ(session->context().database.open("HAWB")->recordCount(), 50u);
}

TEST_F(AdminToolsTest, ResetChangesNothingWhileAnotherProgramHoldsATableOrAnUpdateRuns) {
  // An empty flag file and a process that holds HAWB open. The refusal for tables in use must
  // leave the flag and the company index in place.
  std::ofstream(fsys::path(m_shown) / "UPDATER.BAT") << "";
  testing::HoldingProcess other({m_shown, "HAWB", "", ""});
  ASSERT_TRUE(other.holds()) << other.error();
  const ResetOutcome outcome = resetDataFolder(m_shown);
  EXPECT_EQ(outcome.status, ResetOutcome::Status::kTablesInUse);
  EXPECT_EQ(outcome.inUse, std::vector<std::string>{"HAWB"});
  EXPECT_EQ(resetOutcomeText(outcome),
            "These tables are still open in another program: HAWB.\nMake Sure Everyone Is Out of the "
            "Program!!\nNothing was reset.");
  EXPECT_TRUE(exists(m_shown, "UPDATER.BAT"));
  EXPECT_TRUE(exists(m_shown, "COMPANY.CDX"));
  other.release();

  {
    // An update that runs holds its flag: the flag stays.
    engine::FileSystem& fs = engine::FileSystem::standard();
    auto flag = fs.open((fsys::path(m_shown) / "UPDATER.BAT").string(), engine::OpenMode::kReadWrite);
    // This takes a non-blocking exclusive lock on the flag's first byte. The block scope destroys
    // the handle before the final Reset, which then finds no running update and removes the flag.
    ASSERT_TRUE(flag->lock(0, 1, engine::LockType::kExclusive, false));
    EXPECT_EQ(resetDataFolder(m_shown).status, ResetOutcome::Status::kUpdateRunning);
    EXPECT_TRUE(exists(m_shown, "UPDATER.BAT"));
  }
  EXPECT_EQ(resetDataFolder(m_shown).status, ResetOutcome::Status::kDone);
  EXPECT_FALSE(exists(m_shown, "UPDATER.BAT"));
}

TEST_F(AdminToolsTest, EveryActionWorksOnTheFolderTheWindowShows) {
  // The window has already been moved to m_shown. Reset must remove the company index there and
  // nowhere else.
  auto window = windowOnShownFolder();
  EXPECT_EQ(window->dataFolder().toStdString(), m_shown);
  window->reset();
  EXPECT_FALSE(exists(m_shown, "COMPANY.CDX"));
  EXPECT_TRUE(exists(m_own, "COMPANY.CDX")) << "the program's own folder is left alone";

  // Both folders get customer C1 with satellite NYC and an order for C1 with no satellite. The
  // copy's effect can then be seen in one folder only.
  for (const std::string& folder : {m_own, m_shown}) {
    auto db = db::openDataFolder(folder);
    auto customers = db->open("CUSTOMER");
    customers->append();
    customers->setString("CUST_NUM", "C1");
    customers->setString("SAT", "NYC");
    customers->post();
    auto orders = db->open("HAWB");
    orders->append();
    orders->setString("ORDER_NUM", "1");
    orders->setString("CUST_NUM", "C1");
    orders->post();
  }
  AdminToolsWindow tools(window->dataFolder(), m_prompt, {});
  tools.runChoice();
  // With no row selected, runChoice reports an invalid option. Row 0 is the import, disabled
  // because no import was given. Row 1 copies satellite offices into orders.
  EXPECT_EQ(m_prompt.texts().back(), "Invalid Option") << "nothing chosen";
  ASSERT_FALSE(tools.choices()->item(0)->flags() & Qt::ItemIsEnabled) << "no customer import given";
  tools.choices()->setCurrentRow(1);
  tools.runChoice();
  EXPECT_EQ(m_prompt.texts().back(), "Process complete. Customer Satellite office data copied to orders");
  QString importedInto;
  // A second window with an import callback checks that the import receives the shown folder.
  AdminToolsWindow withImport(window->dataFolder(), m_prompt,
                              [&](const QString& folder, QWidget*) { importedInto = folder; });
  withImport.choices()->setCurrentRow(0);
  withImport.runChoice();
  EXPECT_EQ(importedInto.toStdString(), m_shown);

  auto shown = db::openDataFolder(m_shown);
  // The shown folder's order has taken its customer's satellite, while the order in the program's
  // own folder stays blank.
  EXPECT_EQ(shown->open("HAWB")->asString("SAT"), "NYC");
  auto own = db::openDataFolder(m_own);
  EXPECT_EQ(own->open("HAWB")->asString("SAT"), "") << "the program's own folder is left alone";
}

}  // namespace
}  // namespace vantrel::app
