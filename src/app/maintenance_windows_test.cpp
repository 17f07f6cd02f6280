// The maintenance windows on real folders, offscreen, with the prompt
// scripted: Update Database on a folder of an older shape, Backup and
// Restore Data, and the renumbering and deletion utilities as the user
// drives them. Each window is also rendered for review (into
// VANTREL_SNAPSHOT_DIR when that is set).
#include "app/maintenance_windows.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>

#include "app/main_window.h"
#include "app/startup.h"
#include "db/backup.h"
#include "db/data_folder_database.h"
#include "db/folder_setup.h"
#include "engine/database.h"
#include "testing/older_folder_fixture.h"
#include "testing/temp_folder.h"
#include "ui/layout_check.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"

namespace vantrel::app {
namespace {

namespace fsys = std::filesystem;
using Texts = std::vector<std::string>;

// Each test gets a fresh folder and a scripted prompt. The session is kept as a member so the
// helpers below can reach its context.
class MaintenanceWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { db::createMissingTables(m_dir.path()); }

  // start() is called from each test rather than from SetUp, so a derived fixture can first write
  // a different folder.
  void start() {
    m_session = Session::start(QString::fromStdString(m_dir.path()), m_prompt);
    ASSERT_NE(m_session, nullptr);
  }
  AppContext& ctx() { return m_session->context(); }

  // The record goes through the session's own database, so the open session sees it at once. Each
  // map entry sets one field.
  void add(const std::string& table, const std::map<std::string, engine::Value>& fields) {
    auto c = ctx().database.open(table);
    c->append();
    for (const auto& [name, value] : fields) c->setValue(name, value);
    c->post();
  }

  // Renders a window for review into VANTREL_SNAPSHOT_DIR, or the test's own folder.
  void snapshot(QWidget& window, const QString& name) {
    QString folder = qEnvironmentVariable("VANTREL_SNAPSHOT_DIR", QString::fromStdString(m_dir.path()));
    QString file = folder + "/" + name + ".png";
    ui::renderToPng(window, file);
    // Besides the picture, every window must show no layout faults on screen.
    EXPECT_EQ(ui::layoutFaultsOnScreen(window), std::vector<std::string>{});
    EXPECT_GT(QFileInfo(file).size(), 1000) << file.toStdString();
  }

  // This collects the field of every record in the order the cursor walks them; tests compare
  // whole columns with it.
  Texts column(const std::string& table, const std::string& field) {
    Texts out;
    auto c = ctx().database.open(table);
    for (c->first(); !c->eof(); c->next()) out.push_back(c->asString(field));
    return out;
  }

  ::vantrel::testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
  std::unique_ptr<Session> m_session;
};

class UpdateDatabaseWindowTest : public MaintenanceWindowsTest {
 protected:
  // This replaces the base SetUp, so createMissingTables is not run; the folder is written at
  // table version "15.00", which the lock test checks is kept.
  void SetUp() override { testing::writeOlderFolder(m_dir.path(), 30, 5, "15.00"); }
  // The records once start-up has made its repairs to the company record.
  void startAndTakePrints() {
    start();
    // The printsDifference checks below compare against these prints; an empty difference means
    // the records survived the update unchanged.
    m_before = testing::folderPrints(m_dir.path());
  }
  testing::FolderPrints m_before;
};

TEST_F(UpdateDatabaseWindowTest, ContinueBacksUpConvertsAndReopensTheModulesCursors) {
  startAndTakePrints();
  EXPECT_TRUE(m_session->needsStructureUpdate());
  // The module's customer cursor is acquired on the old table, which still has the field the
  // conversion drops.
  engine::Cursor& customers = ctx().data.acquire("Customer");
  EXPECT_GE(customers.fieldIndex(testing::kDroppedField), 0);
  UpdateDatabaseWindow window(ctx());
  window.resize(520, 300);
  snapshot(window, "update_database_window");
  EXPECT_TRUE(window.findChild<QCheckBox*>("chkBackup")->isChecked());

  ASSERT_TRUE(window.runUpdate());
  EXPECT_TRUE(m_prompt.records().empty()) << m_prompt.texts().front();
  EXPECT_EQ(ctx().settings.tableVersion, "16.00");
  EXPECT_FALSE(m_session->needsStructureUpdate());
  // The module's cursor is open again, on the converted table.
  EXPECT_EQ(ctx().data.cursor("Customer").fieldIndex(testing::kDroppedField), -1);
  // This release balances the acquire above.
  ctx().data.release("Customer");
  EXPECT_EQ(testing::printsDifference(m_before, testing::folderPrints(m_dir.path())), "");
  // The backup holds the same records as the data folder did before the update.
  EXPECT_EQ(testing::printsDifference(m_before, testing::folderPrints(m_dir.file("Backup"))), "");
}

TEST_F(UpdateDatabaseWindowTest, AnotherDesktopHoldingATableStopsItWithTheLockMessage) {
  startAndTakePrints();
  // A second Database holding AGENTS plays another desktop. The backup is switched off so the run
  // meets the lock right away.
  engine::Database other(m_dir.path());
  auto held = other.open("AGENTS");
  UpdateDatabaseWindow window(ctx());
  window.findChild<QCheckBox*>("chkBackup")->setChecked(false);
  EXPECT_FALSE(window.runUpdate());
  EXPECT_EQ(m_prompt.texts(),
            Texts{"Cannot lock files AGENTS\rPlease make sure everyone is out from the program.\r"
                  "Also stop VANTREL_SCHEDULER if you are using it."});
  // The refused update leaves the table version unchanged.
  EXPECT_EQ(ctx().settings.tableVersion, "15.00");
  held.reset();
  EXPECT_EQ(testing::printsDifference(m_before, testing::folderPrints(m_dir.path())), "");
}

TEST_F(MaintenanceWindowsTest, BackupWindowBacksUpAndRefusesTheDataFolderHoweverItIsWritten) {
  start();
  BackupWindow window(ctx(), BackupWindow::Mode::kBackup);
  window.resize(520, 260);
  snapshot(window, "backup_window");
  EXPECT_EQ(window.windowTitle(), "Backup Dialog");
  EXPECT_EQ(window.folder(), QString::fromStdString(m_dir.file("Backup")));
  // When no backup has been made, the label carries no date.
  EXPECT_EQ(window.findChild<QLabel*>("lblLastBackup")->text(), "Last Backup on ");

  // The chooser returns the data folder with a trailing slash and changeDirectory refuses it. Then
  // "/." is refused by runContinue, which gives the two identical messages.
  window.setFolderChooser([&](const QString&) { return QString::fromStdString(m_dir.path() + "/"); });
  window.changeDirectory();
  window.setFolder(QString::fromStdString(m_dir.path() + "/."));
  EXPECT_FALSE(window.runContinue());
  EXPECT_EQ(m_prompt.texts(), (Texts{"Source and backup files cannot be in the same directory!",
                                     "Source and backup files cannot be in the same directory!"}));

  m_prompt.clear();
  window.setFolder(QString::fromStdString(m_dir.file("Backup")));
  ASSERT_TRUE(window.runContinue());
  EXPECT_TRUE(m_prompt.records().empty());
  EXPECT_TRUE(fsys::exists(m_dir.file("Backup/HAWB.DBF")));
  // A new window reads the date of the backup just made, in month-day-year form.
  BackupWindow again(ctx(), BackupWindow::Mode::kBackup);
  EXPECT_EQ(again.findChild<QLabel*>("lblLastBackup")->text().toStdString(),
            "Last Backup on " + engine::Date::today().toMdy());
}

TEST_F(MaintenanceWindowsTest, RestoreWindowAsksFirstRefusesWhileInUseAndRestoresWithAReindex) {
  start();
  // KEEP is saved in the backup; LATER is added only afterwards, so a restore must drop it.
  add("CUSTOMER", {{"CUST_NUM", "KEEP"}});
  {
    auto own = db::openDataFolder(m_dir.path());
    ASSERT_EQ(db::backupTables(*own, m_dir.file("saved")).status, db::BackupStatus::kDone);
  }
  add("CUSTOMER", {{"CUST_NUM", "LATER"}});
  // Acquiring the module's cursor means the restore has to close it and bring it back.
  ctx().data.acquire("Customer");

  BackupWindow window(ctx(), BackupWindow::Mode::kRestore);
  snapshot(window, "restore_window");
  EXPECT_EQ(window.windowTitle(), "Restore Dialog");
  // A missing folder is refused before the confirmation is asked.
  window.setFolder(QString::fromStdString(m_dir.file("nowhere")));
  EXPECT_FALSE(window.runContinue());
  window.setFolder(QString::fromStdString(m_dir.file("saved")));
  // Answering Cancel to the confirmation stops the restore with its own message.
  m_prompt.answer(ui::Button::kCancel);
  EXPECT_FALSE(window.runContinue());
  {
    engine::Database other(m_dir.path());
    // NOTES is held by another Database for the length of this scope, so the confirmed restore
    // fails on the lock.
    auto held = other.open("NOTES");
    m_prompt.answer(ui::Button::kYes);
    EXPECT_FALSE(window.runContinue());
  }
  EXPECT_EQ(m_prompt.texts(),
            (Texts{"Directory " + m_dir.file("nowhere") + " does not exist!",
                   "Current data will be overwritten.\r\rAre you sure you want to restore?",
                   "Retore process cancelled!",
                   "Current data will be overwritten.\r\rAre you sure you want to restore?",
                   "Cannot lock files NOTES\rPlease make sure everyone is out from the program.\rAlso stop "
                   "VANTREL_SCHEDULER if you are using it."}));
  // The confirmation defaults to Cancel.
  EXPECT_EQ(m_prompt.records()[1].defaultButton, ui::Button::kCancel);
  // None of the refusals touched the data.
  EXPECT_EQ(column("CUSTOMER", "CUST_NUM"), (Texts{"KEEP", "LATER"}));

  m_prompt.clear();
  m_prompt.answer(ui::Button::kYes);
  ASSERT_TRUE(window.runContinue());
  EXPECT_EQ(m_prompt.texts(),
            Texts{"Current data will be overwritten.\r\rAre you sure you want to restore?"});
  EXPECT_EQ(column("CUSTOMER", "CUST_NUM"), Texts{"KEEP"});
  // The module's cursor came back, on the restored table, with its tag.
  engine::Cursor& customers = ctx().data.cursor("Customer");
  // The restored cursor is back on its CUST_NUM tag.
  EXPECT_EQ(customers.index(), "CUST_NUM");
  EXPECT_EQ(customers.recordCount(), 1u);
  ctx().data.release("Customer");
}

TEST_F(MaintenanceWindowsTest, OrderNumberWindowsTakeUpperCaseNumbersAndReportWhatTheyDid) {
  start();
  for (const char* n : {"AB100", "AB101"}) add("HAWB", {{"ORDER_NUM", n}});
  add("NOTES", {{"ORDER_NUM", "AB100"}});

  ChangeOrderWindow change(ctx());
  snapshot(change, "change_order_window");
  // keyClicks goes through the box's input handling, so the lowercase typing comes out upper case.
  QTest::keyClicks(change.findChild<QLineEdit*>("edtOldOrder"), "ab100");
  QTest::keyClicks(change.findChild<QLineEdit*>("edtNewOrder"), "ab200");
  EXPECT_EQ(change.findChild<QLineEdit*>("edtOldOrder")->text(), "AB100");
  // The change also renames the order in NOTES and clears the old-number box.
  ASSERT_TRUE(change.change());
  EXPECT_TRUE(change.findChild<QLineEdit*>("edtOldOrder")->text().isEmpty());
  EXPECT_EQ(column("NOTES", "ORDER_NUM"), Texts{"AB200"});

  CopyOrderWindow copy(ctx());
  snapshot(copy, "copy_order_window");
  copy.findChild<QLineEdit*>("edtSourceOrder")->setText("AB200");
  copy.findChild<QLineEdit*>("edtNewOrder")->setText("AB300");
  // The No answers the copy's question, and the copy still goes ahead.
  m_prompt.answer(ui::Button::kNo);
  ASSERT_TRUE(copy.copy());
  EXPECT_EQ(copy.lastCopy(), "AB200 ---> AB300");
  EXPECT_TRUE(copy.findChild<QLineEdit*>("edtNewOrder")->text().isEmpty());
  // After a copy the new-number box is cleared and the source is kept for the next copy.
  EXPECT_EQ(copy.findChild<QLineEdit*>("edtSourceOrder")->text(), "AB200");

  DeleteOrderWindow remove(ctx());
  snapshot(remove, "delete_order_window");
  remove.findChild<QLineEdit*>("edtOrder")->setText("AB101");
  ASSERT_TRUE(remove.remove());
  EXPECT_TRUE(remove.findChild<QLineEdit*>("edtOrder")->text().isEmpty());
  EXPECT_EQ(column("HAWB", "ORDER_NUM"), (Texts{"AB200", "AB300"}));
  // The messages in order: one from the change, the copy's question and its confirmation, then the
  // delete's "DONE".
  EXPECT_EQ(m_prompt.texts(), (Texts{"Process Done!", "Copy Master WB #\"?", "Process Done!", "DONE"}));
}

TEST_F(MaintenanceWindowsTest, ChangeCustomerShowsTheChangeInItsStatusBarWhateverTheAnswer) {
  start();
  for (const char* c : {"C1", "C2"}) add("CUSTOMER", {{"CUST_NUM", c}});
  add("HAWB", {{"ORDER_NUM", "100"}, {"CUST_NUM", "C1"}});
  KeyChangeWindow window(ctx(), db::customerRenumbering());
  snapshot(window, "change_customer_window");
  auto* old = window.findChild<QComboBox*>("cbxOldKey");
  auto* newKey = window.findChild<QLineEdit*>("edtNewKey");
  ASSERT_EQ(old->count(), 2);
  EXPECT_EQ(old->itemText(0), "C1");

  // Renaming C1 to C2, an existing customer, is refused with no status and the new key left in
  // place.
  old->setCurrentIndex(0);
  newKey->setText("C2");
  EXPECT_EQ(window.change(), db::RenumberOutcome::kRefused);
  EXPECT_TRUE(window.status().isEmpty());
  EXPECT_EQ(newKey->text(), "C2");

  newKey->setText("C9");
  // Answering No still shows the change in the status and clears the new key, but the outcome is
  // kDeclined.
  m_prompt.answer(ui::Button::kNo);
  EXPECT_EQ(window.change(), db::RenumberOutcome::kDeclined);
  EXPECT_EQ(window.status(), "C1 ---> C9");
  EXPECT_TRUE(newKey->text().isEmpty());

  // C1 is chosen again because the No above cleared the new key.
  old->setCurrentIndex(0);
  newKey->setText("C9");
  m_prompt.answer(ui::Button::kYes);
  EXPECT_EQ(window.change(), db::RenumberOutcome::kDone);
  EXPECT_EQ(column("HAWB", "CUST_NUM"), Texts{"C9"});
  // After the rename, C9 appears as the second item of the list.
  EXPECT_EQ(old->itemText(1), "C9");
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(MaintenanceWindowsTest, PartNumberWindowChangesAndDeletesTheChosenPart) {
  start();
  add("PARTS", {{"PART_NUM", "BOLT"}, {"CUST_NUM", "C1"}, {"GUID", "G1"}, {"DESCRIPT", "Steel bolt"}});
  add("PARTSDTL", {{"PART_NUM", "BOLT"}, {"PDTL_GUID", "G1"}});
  PartNumberWindow window(ctx());
  snapshot(window, "change_part_window");
  auto* newPart = window.findChild<QLineEdit*>("edtNewPart");
  newPart->setText("NUT");
  // With no part chosen, the change is refused with "Please select part# ".
  EXPECT_EQ(window.change(), db::PartOutcome::kRefused);
  // The part is chosen by part number and customer together.
  ASSERT_TRUE(window.choosePart("BOLT", "C1"));
  EXPECT_EQ(window.change(), db::PartOutcome::kChanged);
  EXPECT_TRUE(newPart->text().isEmpty());
  // The detail row follows the renamed part.
  EXPECT_EQ(column("PARTSDTL", "PART_NUM"), Texts{"NUT"});
  ASSERT_TRUE(window.choosePart("NUT", "C1"));
  // Typing DELETE as the new number deletes the chosen part once the question is answered Yes.
  newPart->setText("DELETE");
  m_prompt.answer(ui::Button::kYes);
  EXPECT_EQ(window.change(), db::PartOutcome::kDeleted);
  EXPECT_TRUE(column("PARTS", "PART_NUM").empty());
  EXPECT_EQ(m_prompt.texts(),
            (Texts{"Please select part# ", "Part# changed successfully!",
                   "Are you sure you want to delete this part# ?", "Part# deleted successfully!"}));
}

TEST_F(MaintenanceWindowsTest, DeleteOrdersWindowDeletesOrdersOlderThanItsDate) {
  start();
  add("HAWB", {{"ORDER_NUM", "OLD"}, {"ORDER_DATE", engine::Date::fromYmd(2018, 5, 1)}});
  add("NOTES", {{"ORDER_NUM", "OLD"}});
  add("HAWB", {{"ORDER_NUM", "NEW"}, {"ORDER_DATE", engine::Date::fromYmd(2024, 5, 1)}});
  // This window is built from the data folder and the prompt, not from the whole context.
  DeleteOrdersWindow window(ctx().dataFolder, ctx().prompt);
  snapshot(window, "delete_orders_window");
  // The date defaults to January 1 of the current year.
  EXPECT_EQ(window.findChild<QDateEdit*>("dtpOlderThan")->date(), QDate(QDate::currentDate().year(), 1, 1));
  // With a cut-off of 2020-01-01, OLD (2018) and its note go, and NEW (2024) stays.
  window.setDate(QDate(2020, 1, 1));
  ASSERT_TRUE(window.run());
  EXPECT_EQ(m_prompt.texts(), Texts{"Process complete"});
  EXPECT_EQ(column("HAWB", "ORDER_NUM"), Texts{"NEW"});
  EXPECT_TRUE(column("NOTES", "ORDER_NUM").empty());
}

TEST_F(MaintenanceWindowsTest, MenuOpensEachUtilityOnceAndKeepsItsGates) {
  start();
  MainWindow window(ctx());
  for (const char* entry : {"UpdateDatabase1", "BackupData1", "RestoreData1", "ChangeOrder1",
                            "ChangeCustomer1", "ChangeAgent1", "CopyOrder1", "DeleteOrder1", "ChangePartNo1"})
    EXPECT_TRUE(window.entry(entry)->isEnabled()) << entry;
  // Triggering CopyOrder1 twice still leaves a single copy window.
  window.entry("CopyOrder1")->trigger();
  window.entry("CopyOrder1")->trigger();
  window.entry("BackupData1")->trigger();
  EXPECT_EQ(window.findChildren<CopyOrderWindow*>().size(), 1);
  EXPECT_EQ(window.findChildren<BackupWindow*>().size(), 1);
  // At level 3, ChangeCustomer1 does nothing and DeleteOrder1 is refused; at level 2, BackupData1
  // is refused. That gives two messages in all.
  ctx().data.user().level = 3;
  window.entry("ChangeCustomer1")->trigger();  // silent below level 5
  window.entry("DeleteOrder1")->trigger();
  ctx().data.user().level = 2;
  window.entry("BackupData1")->trigger();
  EXPECT_EQ(m_prompt.texts(), (Texts{"You are not authorized to access this feature",
                                     "You are not authorized to access this feature"}));
}

}  // namespace
}  // namespace vantrel::app
