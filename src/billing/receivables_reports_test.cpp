// The receivables report requests as the runner receives them: titles,
// files (a site's C_ file where one may replace the shipped layout),
// selections with their exact blanks, sort fields, formulas and sections.
#include "billing/receivables_reports.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_folder.h"

namespace vantrel::billing {
namespace {

using engine::Date;

// May 2026, first through last day, used by every test here.
const Period kMay{Date::fromYmd(2026, 5, 1), Date::fromYmd(2026, 5, 31)};

class ReceivablesReportsTest : public ::testing::Test {
 protected:
  // Data folder first, program folder second.
  documents::ReportFolders folders() const { return {m_data.path(), m_program.path()}; }
  void addFile(const testing::TempFolder& folder, const char* name) {
    // A one-line body is enough for the file to exist in the folder.
    std::ofstream(folder.file(name)) << "#\n";
  }

  testing::TempFolder m_data;
  testing::TempFolder m_program;
};

TEST_F(ReceivablesReportsTest, CashJournal) {
  addFile(m_program, "B_CASHJ.rpt");
  // The journal always runs the shipped layout.
  addFile(m_data, "C_CASHJ.rpt");
  // An apostrophe passes through a double-quoted literal unchanged while each double quote is
  // doubled.
  documents::ReportRequest r = cashJournalRequest("O'NEIL \"AIR\"", kMay, true);
  EXPECT_EQ(r.reportFile, "B_CASHJ.rpt");
  EXPECT_EQ(r.windowTitle, "Cash Receipt Journal - B_CASHJ.RPT");
  // Two blanks follow "in" and "to", as the selection helper writes them.
  EXPECT_EQ(r.selection, "{Hawb.INV_PD_D} in  Date (2026, 5, 1) to  Date (2026, 5, 31)");
  EXPECT_EQ(r.sortField, "{Hawb.CUST_NUM}");
  EXPECT_EQ(r.formulaNames, (std::vector<std::string>{"TitleCompany", "DateRange"}));
  EXPECT_EQ(r.formulaValues,
            (std::vector<std::string>{"\"O'NEIL \"\"AIR\"\"\"", "\"From 05/01/2026 To 05/31/2026\""}));
  // Without byCustomer the journal sorts by payment reference.
  EXPECT_EQ(cashJournalRequest("X", kMay, false).sortField, "{Hawb.INV_PD_REF}");
}

TEST_F(ReceivablesReportsTest, Aging) {
  // An empty upper bound takes the lower one, so both bounds are A"1, each with its quote doubled.
  AgingCriteria c{Date::fromYmd(2026, 12, 9), customerRange("A\"1", ""), true, false};
  documents::ReportRequest r = agingRequest("HARBORLINE", c);
  EXPECT_EQ(r.reportFile, "B_AGING.rpt");
  EXPECT_EQ(r.windowTitle, "Aging Report - B_AGING.RPT");
  EXPECT_EQ(
      r.selection,
      "( {@0to30Days} <> 0.00 or {@31to60Days} <> 0.00 or  {@61to90Days} <> 0.00  or  {@Over90Days} <> 0.00 )"
      "  and {Customer.CUST_NUM} in \"A\"\"1\" to \"A\"\"1\" and {Hawb.INV_NUMC} <> \"\"");
  EXPECT_EQ(r.formulaNames, (std::vector<std::string>{"AsOfDate", "CO_NAME"}));
  EXPECT_EQ(r.formulaValues, (std::vector<std::string>{"Date (2026, 12, 9)", "\"HARBORLINE\""}));
  EXPECT_EQ(r.showSections, std::vector<std::string>{"D"});
  EXPECT_EQ(r.showFlags, std::vector<bool>{true});

  // withNoBalance drops the open-bucket prefix; detail off clears the flag of section D.
  c = {Date::fromYmd(2026, 12, 9), customerRange("", "ZZZ"), false, true};
  r = agingRequest("HARBORLINE", c);
  // An empty lower bound stays as the empty literal "".
  EXPECT_EQ(r.selection, "{Customer.CUST_NUM} in \"\" to \"ZZZ\" and {Hawb.INV_NUMC} <> \"\"");
  EXPECT_EQ(r.showFlags, std::vector<bool>{false});
}

TEST_F(ReceivablesReportsTest, LedgersAndBalances) {
  addFile(m_program, "B_CLEDGE.rpt");
  addFile(m_program, "B_CLEDGEI.rpt");
  const CustomerRange customers = customerRange("C100", "ZZZ");
  documents::ReportRequest r =
      ledgerRequest(folders(), "HARBORLINE", LedgerKind::kLedgers, kMay, customers, "");
  EXPECT_EQ(r.reportFile, "B_CLEDGE.rpt");
  // The title keeps the file name's own case, unlike the cash journal's fixed upper-case title.
  EXPECT_EQ(r.windowTitle, "Customer Ledger Report - B_CLEDGE.rpt");
  EXPECT_EQ(r.selection,
            "{Hawb.INV_DATE} in  Date (2026, 5, 1) to  Date (2026, 5, 31) and {Hawb.CUST_NUM} in \"C100\" to "
            "\"ZZZ\"");
  EXPECT_EQ(r.formulaValues,
            (std::vector<std::string>{"\"HARBORLINE\"", "\"From 05/01/2026 To 05/31/2026\""}));
  EXPECT_TRUE(r.sortField.empty());

  // Balances take CLEDGEI; office O'H is single-quoted with its apostrophe doubled.
  r = ledgerRequest(folders(), "HARBORLINE", LedgerKind::kBalances, kMay, customers, "O'H");
  EXPECT_EQ(r.windowTitle, "Customer Ledger Report - B_CLEDGEI.rpt");
  EXPECT_EQ(r.selection,
            "{Hawb.INV_DATE} in  Date (2026, 5, 1) to  Date (2026, 5, 31) and {Hawb.CUST_NUM} in \"C100\" to "
            "\"ZZZ\""
            " and ({Hawb.SAT} = 'O''H')");

  // A site's C_CLEDGEI in the data folder replaces the balances layout only; the ledgers keep
  // B_CLEDGE.
  addFile(m_data, "C_CLEDGEI.rpt");
  EXPECT_EQ(ledgerRequest(folders(), "H", LedgerKind::kBalances, kMay, customers, "").windowTitle,
            "Customer Ledger Report - C_CLEDGEI.rpt");
  EXPECT_EQ(ledgerRequest(folders(), "H", LedgerKind::kLedgers, kMay, customers, "").reportFile,
            "B_CLEDGE.rpt");
}

TEST_F(ReceivablesReportsTest, JournalEntry) {
  addFile(m_program, "B_JE.rpt");
  // 1234.5 is sent as 1234.50; the company name is single-quoted, so O'NEIL becomes 'O''NEIL'.
  documents::ReportRequest r = journalEntryRequest(folders(), "O'NEIL", kMay, 1234.5);
  EXPECT_EQ(r.reportFile, "B_JE.rpt");
  EXPECT_EQ(r.windowTitle, "JOURNAL ENTRY REPORT - B_JE.rpt");
  // The journal entry gets no selection; its period goes in through FromDate and ToDate.
  EXPECT_TRUE(r.selection.empty());
  EXPECT_EQ(r.formulaNames,
            (std::vector<std::string>{"lCashRec", "FromDate", "ToDate", "CashReceived", "TitleCompany"}));
  EXPECT_EQ(r.formulaValues, (std::vector<std::string>{"True", "Date (2026, 5, 1)", "Date (2026, 5, 31)",
                                                       "1234.50", "'O''NEIL'"}));

  // A C_JE in the program folder is picked as well.
  addFile(m_program, "C_JE.rpt");
  r = journalEntryRequest(folders(), "O'NEIL", kMay, std::nullopt);
  EXPECT_EQ(r.windowTitle, "JOURNAL ENTRY REPORT - C_JE.rpt");
  // Without a cash figure, lCashRec is False and CashReceived is "0".
  EXPECT_EQ(r.formulaValues[0], "False");
  EXPECT_EQ(r.formulaValues[3], "0");
}

}  // namespace
}  // namespace vantrel::billing
