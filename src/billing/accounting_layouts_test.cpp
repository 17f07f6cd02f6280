// The accounting link's preview rendered to PDF from its request over the
// shared fixture and read back with pdftotext: the orders the export would
// send, in its order, with the difference it would book to line 8.
#include <gtest/gtest.h>

#include <sstream>

#include "billing/accounting_reports.h"
#include "documents/report_runner.h"
#include "testing/accounting_fixture.h"
#include "testing/data_folder_test.h"
#include "testing/pdf_text.h"

namespace vantrel::billing {
namespace {

class AccountingLayoutsTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    testing::writeAccountingFixture(*m_db);
  }

  std::string render(const documents::ReportRequest& request) {
    documents::ReportRunner runner(documents::ReportFolders{m_dir.path(), vantrel::testing::builtProgram("")},
                                   m_prompt);
    const std::string pdf = m_dir.file("out.pdf");
    EXPECT_EQ(runner.runToPdf(request, QString::fromStdString(pdf)), documents::JobState::kCompleted);
    return vantrel::testing::pdfText(pdf);
  }

  static std::vector<std::string> lineStarting(const std::string& text, const std::string& first) {
    return vantrel::testing::wordsOfLineStarting(text, first);
  }
};

TEST_F(AccountingLayoutsTest, PreviewListsTheOrdersTheExportWouldSend) {
  const documents::ReportRequest request = invoicePreviewRequest(
      documents::ReportFolders{m_dir.path(), vantrel::testing::builtProgram("")}, "O'BRIEN \"AIR\" CARGO");
  EXPECT_EQ(request.windowTitle, "Invoices - B_INVPRE.rpt");
  const std::string page = render(request);
  EXPECT_NE(page.find("O'BRIEN \"AIR\" CARGO"), std::string::npos) << page;

  using Words = std::vector<std::string>;
  EXPECT_EQ(lineStarting(page, "5001"),
            (Words{"5001", "03/02/2026", "1001", "ACME", "Acme", "\"Rocket\",", "Inc", "100.00", "10.00",
                   "0.00", "0.00", "0.00", "0.00", "110.00"}));
  EXPECT_EQ(lineStarting(page, "5002"),
            (Words{"5002", "03/03/2026", "1003", "BETA", "Beta", "Freight", "200.00", "0.00", "0.00", "5.00",
                   "0.00", "7.50", "212.55", "0.05"}));
  // Not invoiced (1004) and already exported (4999) are not listed.
  EXPECT_TRUE(lineStarting(page, "4999").empty()) << page;
  EXPECT_EQ(page.find("1004"), std::string::npos) << page;
  const Words total = lineStarting(page, "Total");
  ASSERT_FALSE(total.empty()) << page;
  EXPECT_EQ(total[1], "(3");
  EXPECT_EQ(total.back(), "0.05");
  EXPECT_NE(page.find("$372.55"), std::string::npos) << page;
}

}  // namespace
}  // namespace vantrel::billing
