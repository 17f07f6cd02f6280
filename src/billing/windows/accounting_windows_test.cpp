// The accounting link's windows on the shared fixture: the whole export as
// a user runs it (an invoice removed in the review grid stays unexported),
// leaving the review without a file, a file that cannot be written, the
// settings form, and the customer import window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <filesystem>

#include "billing/windows/accounting_import_dialog.h"
#include "billing/windows/accounting_link_window.h"
#include "billing/windows/customer_import_dialog.h"
#include "billing/windows/extracted_data_dialog.h"
#include "documents/report_runner.h"
#include "engine/text.h"
#include "testing/accounting_fixture.h"
#include "testing/child_process.h"
#include "testing/data_folder_test.h"
#include "ui/bound_form.h"
#include "ui/layout_check.h"
#include "ui/record_navigator.h"
#include "ui/snapshot.h"

namespace vantrel::billing {
namespace {

using engine::trimmed;
using ui::Button;

// Every test starts from the shared accounting fixture, with the setup pointing at m_file and the
// PEACHTREE package.
class AccountingWindowsTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    testing::writeAccountingFixture(*m_db);
    setFile(m_file, "PEACHTREE");
  }

  // Edits the first QBOOKARD record, the one the settings dialog binds to.
  void setFile(const std::string& path, const char* package) {
    auto setup = m_db->open("QBOOKARD");
    setup->first();
    setup->edit();
    setup->setString("TXT_FILE", path);
    setup->setString("ACCTG_TYPE", package);
    setup->post();
  }

  // Returns the trimmed numbers of the HAWB orders flagged EXPORTED, in ORDER_NUM index order.
  std::vector<std::string> exportedOrders() {
    std::vector<std::string> orders;
    auto hawb = m_db->open("HAWB");
    hawb->setIndex("ORDER_NUM");
    for (hawb->first(); !hawb->eof(); hawb->next())
      if (hawb->asBool("EXPORTED")) orders.push_back(trimmed(hawb->asString("ORDER_NUM")));
    return orders;
  }

  // Matches a substring against every text the prompt has shown so far.
  bool shown(const std::string& text) {
    for (const std::string& t : m_prompt.texts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }

  // TXT_FILE holds 34 characters.
  const std::string m_file = m_dir.file("x.csv");
};

// The review deletes the first row, ACME's invoice 5001, and creates the file. Close is enabled
// only after the file exists.
TEST_F(AccountingWindowsTest, AnInvoiceRemovedInTheReviewIsNeitherWrittenNorMarked) {
  AccountingImportDialog dialog(*m_data, false);
  dialog.setReview([&](ExtractedDataDialog& review) {
    EXPECT_FALSE(review.closeButton()->isEnabled());
    // Customer order: ACME's invoice 5001 is the first row.
    review.navigator()->press(ui::NavigatorButton::kDelete);
    EXPECT_TRUE(review.createFile());
    EXPECT_TRUE(review.closeButton()->isEnabled());
    return true;
  });
  // Queued answers are used in the order the prompts appear: first the delete confirmation, then
  // the mark question.
  m_prompt.answer(Button::kOk);   // Delete record?
  m_prompt.answer(Button::kYes);  // Mark Invoices as Exported?
  dialog.continueExport();

  EXPECT_TRUE(shown("off by $ 0.05"));
  EXPECT_TRUE(shown("Import file created!"));
  EXPECT_TRUE(shown("Mark Invoices as Exported?"));
  const std::string file = testing::readFile(m_file);
  EXPECT_EQ(file.find("5001"), std::string::npos) << file;
  EXPECT_NE(file.find("BETA,5002,03/03/2026"), std::string::npos) << file;
  // Order 1005 is already exported in the fixture (see the next test), so marking adds only 1003.
  // The order of invoice 5001 stays unexported.
  EXPECT_EQ(exportedOrders(), (std::vector<std::string>{"1003", "1005"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// With the pickup date checked, the invoice date stored for 5001 is the pickup date, 2026-02-27.
// Returning false from the review writes no file and asks nothing.
TEST_F(AccountingWindowsTest, LeavingTheReviewWithoutAFileMarksNothing) {
  AccountingImportDialog dialog(*m_data, false);
  dialog.pickupDateBox()->setChecked(true);
  dialog.setReview([&](ExtractedDataDialog&) {
    EXPECT_EQ(stored("QBOOKAR", "INV_NUM", "5001")->asDate("INV_DATE"), engine::Date::fromYmd(2026, 2, 27));
    return false;
  });
  dialog.continueExport();
  EXPECT_FALSE(shown("Mark Invoices as Exported?"));
  EXPECT_FALSE(std::filesystem::exists(m_file));
  EXPECT_EQ(exportedOrders(), std::vector<std::string>{"1005"});
}

// The folder "no" is missing, so creating the QuickBooks file fails with an error prompt and Close
// stays disabled.
TEST_F(AccountingWindowsTest, AFileThatCannotBeWrittenKeepsCloseDisabled) {
  setFile(m_dir.file("no/x.iif"), "QBOOKS");
  AccountingImportDialog dialog(*m_data, false);
  dialog.setReview([&](ExtractedDataDialog& review) {
    review.findChild<QPushButton*>("btnCreate")->click();
    EXPECT_FALSE(review.closeButton()->isEnabled());
    EXPECT_EQ(m_prompt.last().icon, ui::Icon::kError);
    EXPECT_FALSE(shown("Import file created!"));
    m_prompt.clear();
    return false;
  });
  dialog.continueExport();
  EXPECT_EQ(exportedOrders(), std::vector<std::string>{"1005"});
}

// A blank TERMS shows as 30 in the form. The package combo has three entries, with PEACHTREE
// current.
TEST_F(AccountingWindowsTest, TheSettingsFormFillsBlankTermsAndShowsHints) {
  {
    auto setup = m_db->open("QBOOKARD");
    setup->first();
    setup->edit();
    setup->clear("TERMS");
    setup->post();
  }
  AccountingImportDialog dialog(*m_data, false);
  auto* terms = qobject_cast<QLineEdit*>(dialog.form()->widget("TERMS"));
  ASSERT_TRUE(terms);
  EXPECT_EQ(terms->text(), "30");
  auto* package = qobject_cast<QComboBox*>(dialog.form()->widget("ACCTG_TYPE"));
  ASSERT_TRUE(package);
  EXPECT_EQ(package->count(), 3);
  EXPECT_EQ(package->currentText().left(9), "PEACHTREE");

  QWidget* account = dialog.form()->widget("INC_ACT5");
  // The event goes to the child control and propagates up to the dialog, whose event() puts the
  // tip in its status bar.
  QStatusTipEvent hover(account->statusTip());
  QApplication::sendEvent(account, &hover);
  EXPECT_EQ(dialog.statusBar()->currentMessage(),
            "An income account; left empty, the freight account is used");
}

// The first import, with no folder set, asks the user to choose one. Once set, the path appears in
// the instructions, and the two data lines of the tab-separated file become two CUSTOMER records
// in that folder.
TEST_F(AccountingWindowsTest, CustomerImportFromTheChosenFolder) {
  testing::TempFolder source;
  testing::writeFile(source.path() + "/QB_CUST.ADT",
                     "Company Name\tCity\r\nAcme\tNewark\r\nBeta\tDallas\r\n");
  CustomerImportDialog dialog(m_prompt, QString(), "HARBORLINE");
  dialog.importCustomers();
  EXPECT_TRUE(shown("Choose the folder"));
  dialog.setFolder(QString::fromStdString(source.path()));
  EXPECT_NE(
      dialog.findChild<QLabel*>("lblInstructions")->text().indexOf(QString::fromStdString(source.path())),
      -1);
  dialog.importCustomers();
  EXPECT_EQ(m_prompt.last().text, "CUSTOMER.DBF updated");
  engine::Database imported(source.path());
  EXPECT_EQ(imported.open("CUSTOMER")->recordCount(), 2u);
}

// Each window laid out as it opens; a picture of each goes to
// VANTREL_SNAPSHOT_DIR when that is set.
TEST_F(AccountingWindowsTest, EveryWindowFitsTheScreen) {
  documents::ReportRunner runner(documents::ReportFolders{m_dir.path(), vantrel::testing::builtProgram("")},
                                 m_prompt);
  std::vector<std::unique_ptr<QWidget>> windows;
  windows.push_back(std::make_unique<AccountingLinkWindow>(*m_data, runner, false));
  windows.push_back(std::make_unique<AccountingImportDialog>(*m_data, false));
  // Extraction runs before the review window is built, as continueExport does before it opens the
  // review.
  extractInvoices(*m_db, storedAccountSetup(*m_db), {});
  windows.push_back(std::make_unique<ExtractedDataDialog>(*m_data, storedAccountSetup(*m_db)));
  windows.push_back(std::make_unique<CustomerImportDialog>(m_prompt, "/home/billing/qb", "HARBORLINE"));
  const QString snapshots = qEnvironmentVariable("VANTREL_SNAPSHOT_DIR");
  for (auto& w : windows) {
    // The object name labels a failure, so a fault report names the window that broke.
    EXPECT_EQ(ui::layoutFaultsOnScreen(*w), std::vector<std::string>{}) << w->objectName().toStdString();
    if (!snapshots.isEmpty()) ui::renderToPng(*w, snapshots + "/" + w->objectName() + ".png");
  }
}

}  // namespace
}  // namespace vantrel::billing
