// The shipped layouts over the demo company, rendered to PDF the way the
// program and `vantrelctl report` run them, and read back with pdftotext.
#include <gtest/gtest.h>

#include <QString>
#include <regex>

#include "db/folder_setup.h"
#include "documents/report_job.h"
#include "documents/report_output.h"
#include "documents/standard_reports.h"
#include "engine/database.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace vantrel::documents {
namespace {

using testing::ProcessResult;

// The whole suite shares one data folder built once with demo data; each test writes its PDF into
// its own m_out.
class LayoutsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Held by pointer so the folder exists only between SetUpTestSuite and TearDownTestSuite, and
    // is deleted there.
    s_dir = new testing::TempFolder;
    db::createMissingTables(s_dir->file("data"));
    engine::Database database(s_dir->file("data"));
    db::addDemoData(database);
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }

  static std::string data() { return s_dir->file("data"); }
  static ReportFolders folders() { return {data(), testing::builtProgram("")}; }

  // Renders the request to a PDF; returns its text (pages end with \f).
  std::string render(const ReportRequest& request, int* pages) {
    PreparedReport prepared = prepareReport(request, folders());
    ReportJob job(prepared.definition, prepared.options);
    std::string pdf = m_out.file("out.pdf");
    *pages = writePdf(job, QString::fromStdString(pdf), QString::fromStdString(request.windowTitle));
    return pdfText(pdf);
  }

  static std::string pdfText(const std::string& pdf) {
    // -layout keeps text in reading order along each line; a failure is recorded, but whatever
    // text came back is still returned.
    ProcessResult r = testing::runProcess("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
  }
  // Returns -1 when pdfinfo prints no "Pages:" line, which fails any equality check against a real
  // count.
  static int pdfPages(const std::string& pdf) {
    ProcessResult r = testing::runProcess("/usr/bin/pdfinfo", {pdf});
    std::smatch m;
    if (!std::regex_search(r.out, m, std::regex(R"(Pages:\s+(\d+))"))) return -1;
    return std::stoi(m[1]);
  }
  static size_t countOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The next search starts one character after the last match, so overlapping matches are
    // counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Each part is searched for after the end of the one before it; a missing part is reported and
  // the search point stays where it was.
  static void expectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& p : parts) {
      size_t found = text.find(p, at);
      EXPECT_NE(found, std::string::npos) << "'" << p << "' missing or out of order in\n" << text;
      if (found != std::string::npos) at = found + p.size();
    }
  }

  static testing::TempFolder* s_dir;
  testing::TempFolder m_out;
};

testing::TempFolder* LayoutsTest::s_dir = nullptr;

TEST_F(LayoutsTest, RateSheetListsEveryRate) {
  ReportRequest r = rateSheetRequest(folders(), "HARBORLINE AIR FREIGHT INC");
  EXPECT_EQ(r.reportFile, "B_Rates.rpt");
  EXPECT_EQ(r.windowTitle, "Rates - B_Rates.rpt");
  int pages = 0;
  std::string text = render(r, &pages);
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(pdfPages(m_out.file("out.pdf")), 1);
  expectInOrder(text, {"HARBORLINE AIR FREIGHT INC", "Rate Sheet", "LOCAL FLAT", "Flat rate", "45.0000",
                       "$45.00", "Local delivery, flat", "MILES X WEIGHT", "Miles x weight", "0.0040",
                       "WEIGHT LB", "Weight, per lb", "0.8500", "7 rates", "Page 1 of 1"});
}

// The full range C1001 to ZZZ lists 20 customers over two pages; pdftotext ends every page with
// \f, hence two of them.
TEST_F(LayoutsTest, CustomerListingByAccountAndByNameWithinTheRange) {
  int pages = 0;
  std::string all =
      render(customerListingRequest(folders(), "HARBORLINE AIR FREIGHT INC", "C1001", "ZZZ", false), &pages);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(countOf(all, "\f"), 2u);
  expectInOrder(all,
                {"HARBORLINE AIR FREIGHT INC", "Customer Listing", "Sorted by Account Number", "C1001",
                 "ACME PRECISION PARTS INC", "100 MAIN STREET", "shipping@customer1.example", "C1002",
                 "Page 1 of 2", "C1020", "TRI-STATE HOSPITAL SUPPLY", "20 customers listed", "Page 2 of 2"});

  // A company name with both quotes, a range given high-to-low in name
  // order, and an empty upper bound taking the lower one.
  ReportRequest byName = customerListingRequest(
      folders(), "O'NEIL \"AIR\" FREIGHT OF THE GREATER NEW YORK AREA", "C1013", "C1016", true);
  // The selection uses account numbers even when sorting by name.
  EXPECT_EQ(byName.selection, "{Customer.CUST_NUM} in \"C1013\" to \"C1016\"");
  std::string some = render(byName, &pages);
  EXPECT_EQ(pages, 1);
  // The company name is cut to 31 characters, so the title line ends at "GRE" followed by a
  // newline.
  expectInOrder(some, {"O'NEIL \"AIR\" FREIGHT OF THE GRE\n", "Sorted by Customer Name",
                       "MERIDIAN DISPLAY EXHIBITS", "NORTHSTAR SEMICONDUCTOR", "O'BRIEN CATERING SUPPLY",
                       "PACIFIC RIM IMPORTS", "4 customers listed"});
  EXPECT_EQ(some.find("GREA"), std::string::npos);  // cut to 31 characters
  EXPECT_EQ(some.find("LIBERTY"), std::string::npos);

  // An empty upper bound takes the lower one, so only C1015 is listed.
  std::string one = render(customerListingRequest(folders(), "X", "C1015", "", false), &pages);
  EXPECT_NE(one.find("O'BRIEN CATERING SUPPLY"), std::string::npos);
  EXPECT_NE(one.find("1 customers listed"), std::string::npos);
}

// One "agent(s) in" footer per state gives 12 state groups across two pages.
TEST_F(LayoutsTest, AgentListingGroupsAgentsByState) {
  ReportRequest r = agentListingRequest(folders(), "HARBORLINE AIR FREIGHT INC");
  EXPECT_EQ(r.windowTitle, "Agent Listing - B_AGTLST.rpt");
  int pages = 0;
  std::string text = render(r, &pages);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(pdfPages(m_out.file("out.pdf")), 2);
  expectInOrder(text, {"Agent Listing", "State: AZ", "AZ18", "MOUNTAIN HAUL", "1 agent(s) in AZ", "State: CA",
                       "State: NY", "NY10", "SWIFT CARTAGE", "Page 1 of 2", "State: WA", "12 agents listed",
                       "Page 2 of 2"});
  EXPECT_EQ(countOf(text, "agent(s) in"), 12u);
}

// The lower-case "clist" still resolves to B_CLIST.rpt, and the quoted account with trailing
// blanks matches C1003. A --formula naming a formula the layout lacks does not stop the run.
TEST_F(LayoutsTest, VantrelctlWritesTheReportAndReportsBrokenFormulas) {
  std::string pdf = m_out.file("cli.pdf");
  ProcessResult ok = testing::runProcess(
      testing::builtProgram("vantrelctl"),
      {"report", data(), "clist", "--pdf", pdf, "--selection", "{Customer.CUST_NUM} = 'C1003   '",
       "--formula", "TitleRange=\"Just one\"", "--formula", "NoSuchFormula=1", "--title", "One Customer"});
  ASSERT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_EQ(ok.out, "wrote 1 page of B_CLIST.rpt to " + pdf + "\n");
  std::string text = pdfText(pdf);
  expectInOrder(text, {"HARBORLINE AIR FREIGHT INC", "Just one", "C1003", "CASCADE ELECTRONICS CORP",
                       "1 customers listed"});
  EXPECT_EQ(text.find("ACME"), std::string::npos);

  ProcessResult bad =
      testing::runProcess(testing::builtProgram("vantrelctl"),
                          {"report", data(), "CLIST", "--pdf", pdf, "--selection", "{Customer.NAME} ="});
  EXPECT_EQ(bad.exitCode, 2);
  // The broken selection is 17 characters long, so the error at its end is reported as position
  // 18.
  EXPECT_NE(
      bad.err.find("B_CLIST.rpt, selection given by the caller, position 18: unexpected 'end of formula'"),
      std::string::npos)
      << bad.err;

  ProcessResult missing =
      testing::runProcess(testing::builtProgram("vantrelctl"), {"report", data(), "NOPE", "--pdf", pdf});
  EXPECT_EQ(missing.exitCode, 2);
  // The report name is upper-cased and given the B_ prefix before being looked for.
  EXPECT_NE(missing.err.find("the report file B_NOPE.rpt is in neither"), std::string::npos) << missing.err;

  ProcessResult usage = testing::runProcess(testing::builtProgram("vantrelctl"), {"report", data(), "CLIST"});
  // Leaving out --pdf is a usage error with exit code 2.
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_NE(usage.err.find("--pdf OUT is missing"), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace vantrel::documents
