// The main window and its gates on a real folder, offscreen, with the
// prompt scripted.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "app/company_password_dialog.h"
#include "app/cover_mdi_area.h"
#include "app/index_window.h"
#include "app/passwords.h"
#include "app/setup_window.h"
#include "app/startup.h"
#include "db/data_folder_database.h"
#include "db/folder_setup.h"
#include "documents/report_runner.h"
#include "testing/holding_process.h"
#include "testing/temp_folder.h"
#include "ui/scripted_prompt.h"
#include "ui/snapshot.h"

namespace vantrel::app {
namespace {

// Each test gets a fresh temporary folder and a scripted prompt that records every message the
// window shows and supplies the answers queued for it.
class MainWindowTest : public ::testing::Test {
 protected:
  // The tables are created before any session starts, so Session::start always opens a complete
  // folder.
  void SetUp() override { db::createMissingTables(m_dir.path()); }

  // The whole option string goes into the company record's ID field; the tests build it as 31 'N'
  // characters with single positions changed.
  void setOptions(const std::string& id) { setCompanyField("ID", id); }

  // Writes the company record as another desktop would.
  void setCompanyField(const char* field, const std::string& value) {
    // This opens its own Database on the folder, not the session's. It can therefore run before
    // start(), and once a session is open it stands for a write made by another desktop.
    engine::Database db(m_dir.path());
    auto company = db.open("COMPANY");
    // Only the first company record is edited; edit() followed by post() writes the one field
    // back.
    company->first();
    company->edit();
    company->setString(field, value);
    company->post();
  }

  // The edit buttons act on the focused widget, and focus only lands in an active window. This
  // helper waits until the window system reports the window active and returns false if it never
  // does.
  static bool showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
  }

  // EXPECT_NE is used rather than ASSERT_NE because gtest's ASSERT macros only compile in
  // functions returning void.
  std::unique_ptr<Session> start() {
    auto s = Session::start(QString::fromStdString(m_dir.path()), m_prompt);
    EXPECT_NE(s, nullptr);
    return s;
  }

  testing::TempFolder m_dir;
  ui::ScriptedPrompt m_prompt;
};

TEST_F(MainWindowTest, LevelGatesRefuseWithTheirMessages) {
  auto session = start();
  MainWindow window(session->context());
  // The level is set after the window is built, and the gates are still applied at trigger time.
  session->context().data.user().level = 1;
  window.entry("Index1")->trigger();
  window.entry("CustomerBalances1")->trigger();  // silent below level 3
  // Only Index1's refusal appears; CustomerBalances1 adds nothing at level 1.
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"You are not authorized to access this feature"});
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(MainWindowTest, OptionsShowAndHideEntriesAndUnbuiltWindowsAreDisabled) {
  // Positions are the kOpt constants minus one because those constants count from 1. With every
  // other option left 'N', BatchMode1 and Quotation1 stay hidden.
  std::string id(31, 'N');
  id[db::kOptAccountingType - 1] = 'B';
  id[db::kOptDispatch - 1] = 'Y';
  id[db::kOptDriversNotAgents - 1] = 'Y';
  setOptions(id);
  auto session = start();
  MainWindow window(session->context());
  EXPECT_TRUE(window.entry("Dispatching1")->isVisible());
  EXPECT_TRUE(window.entry("Dispatching1")->isEnabled());
  EXPECT_TRUE(window.entry("btnDispatch")->isEnabled());
  EXPECT_FALSE(window.entry("BatchMode1")->isVisible());
  EXPECT_FALSE(window.entry("Quotation1")->isVisible());
  // Option kOptDriversNotAgents renames the Agents entry while keeping its mnemonic.
  EXPECT_EQ(window.entry("Agents1")->text(), "&Drivers");
  EXPECT_TRUE(window.findChild<QMenu*>("Accounting1")->menuAction()->isVisible());
  // HouseBills1 has no window behind it and stays disabled, while Invoices1 and Index1 have
  // windows and are enabled.
  EXPECT_FALSE(window.entry("HouseBills1")->isEnabled());
  EXPECT_TRUE(window.entry("Invoices1")->isEnabled());
  EXPECT_TRUE(window.entry("Index1")->isEnabled());
  EXPECT_TRUE(window.entry("Exit1")->isEnabled());
}

TEST_F(MainWindowTest, GreyedEntriesSayWhyInTheirTooltip) {
  auto session = start();
  MainWindow window(session->context());
  // Qt menus hide action tooltips by default, so without this the reason on a greyed entry would
  // never appear.
  for (QMenu* menu : window.findChildren<QMenu*>())
    EXPECT_TRUE(menu->toolTipsVisible()) << menu->objectName().toStdString();
  struct Case {
    int level;
    const char* entry;
    bool enabled;
    const char* tip;  // empty: the entry's own text
  };
  const Case cases[] = {
      {5, "ChangeCustomer1", true, ""},
      {3, "ChangeCustomer1", false, "Needs user level 5; you are level 3"},
      {0, "ChangeCustomer1", false, "Needs user level 5; you are level 0"},
      {1, "Index1", true, ""},  // refused with a message when chosen, as before
      {5, "HouseBills1", false, "Not available in this version"},
      {5, "btnDispatch", false, "Dispatching"},  // follows its menu entry, hidden without option 19
      {5, "btnCalculator", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " at level " + std::to_string(c.level));
    session->context().data.user().level = c.level;
    // Greying is recomputed by showUser, so each case calls it after changing the level.
    window.showUser();
    QAction* a = window.entry(c.entry);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->isEnabled(), c.enabled);
    // The mnemonic '&' is stripped because a plain entry's tooltip is its text without it; for
    // example "&Drivers" becomes "Drivers".
    const QString ownText = a->text().remove('&');
    EXPECT_EQ(a->toolTip(), *c.tip ? QString(c.tip) : ownText);
  }
  // Back at level 5 the entry and its tooltip are plain again.
  session->context().data.user().level = 5;
  // Greying is not sticky: after the level 3 and level 0 cases, level 5 restores both the entry
  // and its tooltip.
  window.showUser();
  EXPECT_TRUE(window.entry("ChangeCustomer1")->isEnabled());
  EXPECT_EQ(window.entry("ChangeCustomer1")->toolTip(), "Change Customer #");
}

TEST_F(MainWindowTest, StatusBarShowsFolderUserAndWhatJustHappened) {
  auto session = start();
  MainWindow window(session->context());
  auto panel = [&](const char* name) { return window.findChild<QLabel*>(name)->text(); };
  EXPECT_TRUE(panel("StatusFolder").contains(QString::fromStdString(m_dir.path())))
      << panel("StatusFolder").toStdString();
  EXPECT_EQ(panel("StatusUser"), "Level: 5");  // nobody logged on
  session->context().data.user().name = "ANN";
  session->context().data.user().level = 3;
  window.showUser();
  // The panel shows the name and the level separated by five spaces.
  EXPECT_EQ(panel("StatusUser"), "User: ANN     Level: 3");

  window.showNotice("Order 100301 saved");
  EXPECT_EQ(panel("StatusHint"), "Order 100301 saved");
  // A temporary status-bar message covers the notice. Clearing it brings back the last notice
  // rather than an empty panel.
  window.statusBar()->showMessage("Choose the printer");  // the hint of a control under the mouse
  EXPECT_EQ(panel("StatusHint"), "Choose the printer");
  window.statusBar()->clearMessage();
  EXPECT_EQ(panel("StatusHint"), "Order 100301 saved");
  window.showNotice("Company settings saved");
  EXPECT_EQ(panel("StatusHint"), "Company settings saved");

  // Saving the settings confirms it through the prompt.
  session->context().data.user().level = 5;
  window.entry("Setup1")->trigger();
  auto* setup = window.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  // The save confirmation reaches the prompt as a notice, not as one of its texts.
  setup->accept();
  EXPECT_EQ(m_prompt.notices(), std::vector<std::string>{"Company settings saved"});
}

TEST_F(MainWindowTest, SetupOkRepaintsTheCompanyNameAndGivesTheReportsTheNewTopMargin) {
  setCompanyField("CO_NAME", "OLD NAME");
  auto session = start();
  MainWindow window(session->context());
  auto* cover = window.findChild<CoverMdiArea*>();
  ASSERT_NE(cover, nullptr);
  // The background shows the name read when the window was built.
  EXPECT_EQ(cover->companyName(), "OLD NAME");
  setCompanyField("CO_NAME", "NEW NAME");  // the name is read-only in Setup; another desktop changed it

  // Accepting Setup repaints from the record now on disk, so the name written behind the session's
  // back shows up even though Setup never edited it.
  window.entry("Setup1")->trigger();
  auto* setup = window.findChild<SetupWindow*>();
  ASSERT_NE(setup, nullptr);
  auto* margin = setup->findChild<QLineEdit*>("WBPAGELN");
  ASSERT_NE(margin, nullptr);
  // Select-all followed by typing replaces the whole field, so the field holds exactly "36".
  margin->selectAll();
  QTest::keyClicks(margin, "36");
  // A synthetic focus-out event makes the field go through its leave handling before accept, as a
  // real user's tab away would.
  QFocusEvent leave(QEvent::FocusOut);
  QApplication::sendEvent(margin, &leave);
  setup->accept();

  EXPECT_EQ(cover->companyName(), "NEW NAME");
  EXPECT_EQ(window.windowTitle(), "Vantrel - NEW NAME");
  // The typed value 36 must reach the report runner as 360.
  EXPECT_EQ(session->context().reports->topMarginTwipsValue(), 360);  // a quarter inch
  EXPECT_TRUE(m_prompt.faults().empty());
}

TEST_F(MainWindowTest, ToolbarHasBothCustomerButtonsAndTheEditButtonsActOnTheFocusedBox) {
  auto session = start();
  MainWindow window(session->context());
  QStringList buttons;
  for (QAction* a : window.findChild<QToolBar*>("ToolBar1")->actions()) buttons << a->objectName();
  // The toolbar order is fixed, and both customer buttons are present: btnCustomers near the front
  // and btnCustomers2 after the calculator.
  EXPECT_EQ(buttons,
            QStringList({"btnExit", "btnOrders", "btnCustomers", "btnAgents", "btnDispatch", "btnWebOrders",
                         "btnZipCodes", "btnCalculator", "btnCustomers2", "btnCut", "btnCopy", "btnPaste"}));
  EXPECT_EQ(window.entry("btnCustomers2")->text(), "Customers");
  EXPECT_TRUE(window.entry("btnCustomers2")->isEnabled());

  ASSERT_TRUE(showActive(window));
  window.entry("Setup1")->trigger();
  auto* street = window.findChild<QLineEdit*>("CO_STREET");
  ASSERT_NE(street, nullptr);
  // Focus is set, pending events are processed, and then the test asserts where focus landed;
  // otherwise the edit buttons would act on some other widget.
  street->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), street);
  // With the whole text selected, paste replaces it.
  street->selectAll();
  QGuiApplication::clipboard()->setText("9 PIER RD");
  window.entry("btnPaste")->trigger();
  EXPECT_EQ(street->text(), "9 PIER RD");
  // Cutting the one selected character "9" removes it from the box and puts it on the clipboard.
  street->setSelection(0, 1);
  window.entry("btnCut")->trigger();
  EXPECT_EQ(street->text(), " PIER RD");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "9");
  // A successful cut or paste shows no message.
  EXPECT_TRUE(m_prompt.records().empty());

  // With the clipboard empty, paste leaves the box unchanged and reports why through the prompt.
  QGuiApplication::clipboard()->clear();
  window.entry("btnPaste")->trigger();
  EXPECT_EQ(street->text(), " PIER RD");
  EXPECT_EQ(m_prompt.texts(), std::vector<std::string>{"There is no text on the Clipboard"});
}

TEST(CompanyPassword, EmptyAllowsMatchingIgnoresCaseWrongIsRefused) {
  ui::ScriptedPrompt prompt;
  int asked = 0;
  // Each answer closure counts how often the password was asked and returns the given text;
  // std::nullopt gives no text at all.
  auto answer = [&](std::optional<std::string> text) {
    return [&asked, text]() {
      ++asked;
      return text;
    };
  };
  // A stored value of only blanks counts as no password: the check passes and never asks.
  EXPECT_TRUE(companyPasswordCheck("   ", prompt, answer("X")));
  EXPECT_EQ(asked, 0);
  // The comparison ignores case and accepts the stored value either as a digest or as the plain
  // word.
  std::string stored = companyPasswordDigest("BOSS");
  EXPECT_TRUE(companyPasswordCheck(stored, prompt, answer("boss")));
  EXPECT_TRUE(companyPasswordCheck("BOSS", prompt, answer("Boss")));
  // Giving no answer is refused silently; only a wrong answer produces the incorrect-password
  // message below.
  EXPECT_FALSE(companyPasswordCheck(stored, prompt, answer(std::nullopt)));
  EXPECT_TRUE(prompt.records().empty());
  EXPECT_FALSE(companyPasswordCheck(stored, prompt, answer("WRONG")));
  EXPECT_EQ(prompt.texts(), std::vector<std::string>{kIncorrectPasswordMessage});
}

TEST_F(MainWindowTest, IndexWindowNamesTheTableAnotherProcessHolds) {
  // A separate process holds the HAWB table open so the reindex cannot lock it.
  testing::HoldingProcess holder({.folder = m_dir.path(), .table = "HAWB"});
  ASSERT_TRUE(holder.holds()) << holder.error();
  auto session = start();
  IndexWindow index(session->context());
  EXPECT_FALSE(index.runReindex());
  // The hold is released before the messages are checked, so the second reindex below runs on a
  // free folder.
  holder.release();
  ASSERT_EQ(m_prompt.records().size(), 1u);
  // The refusal names the held table and uses '\r' as its line break.
  EXPECT_EQ(m_prompt.last().text,
            "Cannot lock files HAWB\rPlease make sure everyone is out from the program.\rAlso stop "
            "VANTREL_SCHEDULER if you are using it.");
  m_prompt.clear();
  EXPECT_TRUE(index.runReindex());
  EXPECT_TRUE(m_prompt.records().empty());
}

// Repair in the Index window: a header count lowered by damage hides
// orders; the repair finds them again and says what it did.
TEST_F(MainWindowTest, IndexWindowRepairFindsOrdersAHeaderHid) {
  {
    // The scope closes this Database before the raw file is edited.
    engine::Database db(m_dir.path());
    auto orders = db.open("HAWB");
    for (int i = 0; i < 5; ++i) {
      orders->append();
      orders->setString("ORDER_NUM", std::to_string(500 + i));
      orders->post();
    }
  }
  std::string bytes = testing::readFile(m_dir.file("HAWB.DBF"));
  // The byte at offset 4 is lowered by 3. With five records written, the repair must report the
  // header's count as 5 - 3 = 2.
  bytes[4] = static_cast<char>(bytes[4] - 3);
  testing::writeFile(m_dir.file("HAWB.DBF"), bytes);
  auto session = start();
  IndexWindow index(session->context());
  EXPECT_TRUE(index.runRepair());
  ASSERT_EQ(m_prompt.records().size(), 1u);
  EXPECT_NE(m_prompt.last().text.find("HAWB: the header counted 2 records, the file holds 5"),
            std::string::npos)
      << m_prompt.last().text;
  // After the repair the session's own database sees all five orders again.
  EXPECT_EQ(session->context().database.open("HAWB")->recordCount(), 5u);
}

TEST_F(MainWindowTest, FirstShowRebuildsAMissingIndexAndRunsTheLogonWhenAsked) {
  // The customer index file is removed before the session starts, and the login-screen option is
  // set so firstShow must call the logon.
  std::remove(m_dir.file("CUSTOMER.CDX").c_str());
  std::string id(31, 'N');
  id[db::kOptLoginScreen - 1] = 'Y';
  setOptions(id);
  auto session = start();
  MainWindow window(session->context());
  int logons = 0;
  // The logon callback is called exactly once, and its false result makes firstShow return false.
  EXPECT_FALSE(session->firstShow(window, [&] {
    ++logons;
    return false;
  }));
  EXPECT_EQ(logons, 1);
  // The index file exists again and is not empty.
  EXPECT_TRUE(testing::readFile(m_dir.file("CUSTOMER.CDX")).size() > 0);
}

TEST_F(MainWindowTest, ReceivablesEntriesAreEnabledOnceTheirWindowsExist) {
  std::string id(31, 'N');
  // Accounting type 'B' alone is enough for all six receivables entries to be enabled.
  id[db::kOptAccountingType - 1] = 'B';
  setOptions(id);
  auto session = start();
  MainWindow window(session->context());
  for (const char* name : {"CashReceipts1", "CashReceiptsJournal1", "AgingReport1", "JournalEntryReport1",
                           "CustomerBalances1", "CustomerLedgers1"})
    EXPECT_TRUE(window.entry(name)->isEnabled()) << name;
}

// Renders the main window over a demo company for review; the picture goes
// to VANTREL_SNAPSHOT_DIR when that is set.
TEST_F(MainWindowTest, RendersOverTheDemoCompany) {
  {
    // The scope closes this connection before the session opens the folder.
    auto db = db::openDataFolder(m_dir.path());
    db::addDemoData(*db);
  }
  auto session = start();
  MainWindow window(session->context());
  window.resize(1024, 700);
  QString folder = qEnvironmentVariable("VANTREL_SNAPSHOT_DIR", QString::fromStdString(m_dir.path()));
  QString file = folder + "/main_window.png";
  ui::renderToPng(window, file);
  // A file over 1000 bytes shows that something was actually drawn.
  EXPECT_GT(QFileInfo(file).size(), 1000);
  EXPECT_EQ(window.windowTitle(), "Vantrel - HARBORLINE AIR FREIGHT INC");
}

}  // namespace
}  // namespace vantrel::app
