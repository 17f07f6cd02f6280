// The customer listing dialog run through the report runner to a real PDF,
// read back with pdftotext.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <filesystem>

#include "documents/report_runner.h"
#include "parties/parties_fixture.h"
#include "parties/windows/customer_listing_dialog.h"
#include "testing/child_process.h"
#include "ui/layout_check.h"
#include "ui/snapshot.h"

namespace vantrel::parties {
namespace {

class CustomerListingTest : public PartiesTest {
 protected:
  void SetUp() override {
    PartiesTest::SetUp();
    setCompany({{"CO_NAME", "O'NEIL \"AIR\" FREIGHT"}});
    addRow("CUSTOMER", {{"CUST_NUM", "A'1"}, {"NAME", "ZULU TOOLS"}});
    addRow("CUSTOMER", {{"CUST_NUM", "B2"}, {"NAME", "YANKEE PAPER"}});
    addRow("CUSTOMER", {{"CUST_NUM", "C3"}, {"NAME", "XRAY LABS"}});
    addRow("CUSTOMER", {{"CUST_NUM", "D4"}, {"NAME", "WHISKEY BARRELS"}});
    m_runner = std::make_unique<documents::ReportRunner>(
        documents::ReportFolders{m_dir.path(), vantrel::testing::builtProgram("")}, m_prompt);
  }

  // The dialog's request rendered to PDF; the PDF's text.
  std::string render(const CustomerListingDialog& dialog) {
    const std::string pdf = m_dir.file("listing.pdf");
    int pages = 0;
    EXPECT_EQ(m_runner->runToPdf(dialog.request(), QString::fromStdString(pdf), &pages),
              documents::JobState::kCompleted);
    EXPECT_EQ(pages, 1);
    vantrel::testing::ProcessResult r =
        vantrel::testing::runProcess("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }

  static void expectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& p : parts) {
      const size_t found = text.find(p, at);
      ASSERT_NE(found, std::string::npos) << "'" << p << "' missing or out of order in\n" << text;
      at = found + p.size();
    }
  }

  std::unique_ptr<documents::ReportRunner> m_runner;
};

TEST_F(CustomerListingTest, RangeSortAndTitlesReachTheReport) {
  CustomerListingDialog dialog(*m_data, *m_runner);
  EXPECT_EQ(dialog.toBox()->text(), "ZZZ");
  EXPECT_EQ(dialog.rangeLabel()->text(), "Acount No.");
  dialog.fromBox()->setText("A'1");
  dialog.toBox()->setText("C3");
  const documents::ReportRequest byAccount = dialog.request();
  EXPECT_EQ(byAccount.windowTitle, "Customer Listing - B_CLIST.rpt");
  EXPECT_EQ(byAccount.selection, "{Customer.CUST_NUM} in \"A'1\" to \"C3\"");
  std::string text = render(dialog);
  expectInOrder(text, {"O'NEIL \"AIR\" FREIGHT", "Sorted by Account Number", "A'1", "ZULU TOOLS", "B2",
                       "YANKEE PAPER", "C3", "XRAY LABS", "3 customers listed"});
  EXPECT_EQ(text.find("WHISKEY"), std::string::npos);

  dialog.byNameButton()->click();
  EXPECT_EQ(dialog.rangeLabel()->text(), "Customer Name");
  EXPECT_EQ(dialog.request().sortField, "{Customer.NAME}");
  expectInOrder(render(dialog), {"Sorted by Customer Name", "XRAY LABS", "YANKEE PAPER", "ZULU TOOLS"});

  // An empty ending takes the starting number.
  dialog.toBox()->clear();
  text = render(dialog);
  EXPECT_NE(text.find("ZULU TOOLS"), std::string::npos);
  EXPECT_NE(text.find("1 customers listed"), std::string::npos);

  const QString png = QString::fromStdString(m_dir.file("TfrmCustListRptDlg.png"));
  ui::renderToPng(dialog, png);
  EXPECT_EQ(QImage(png).size(), dialog.size());
  EXPECT_EQ(ui::layoutFaultsOnScreen(dialog), std::vector<std::string>{});
}

TEST_F(CustomerListingTest, ASitesOwnLayoutReplacesTheShippedOne) {
  std::filesystem::copy_file(vantrel::testing::builtProgram("B_CLIST.rpt"), m_dir.file("C_CLIST.rpt"));
  CustomerListingDialog dialog(*m_data, *m_runner);
  EXPECT_EQ(dialog.request().reportFile, "C_CLIST.rpt");
  EXPECT_EQ(dialog.request().windowTitle, "Customer Listing - C_CLIST.rpt");
}

}  // namespace
}  // namespace vantrel::parties
