/*
 * Builds the ReportRequest of each receivables report: layout file, window title, record
 * selection, sort field and named formula values. Three local helpers compose the date and
 * customer selections and the date-range heading. Each public function fills a fresh request and
 * returns it, so calls do not depend on one another. The cash journal and aging always name the
 * shipped B_ layout, while ledgers and journal entry ask chooseReportFile, which in the tests
 * takes a C_ file when one exists.
 */
#include "billing/receivables_reports.h"

#include "documents/formula.h"
#include "engine/money.h"

namespace vantrel::billing {
namespace {

using documents::formulaDate;
using documents::formulaLiteral;
using documents::QuoteStyle;
using documents::ReportRequest;

// "{T.F} in  Date (y, m, d) to  Date (y, m, d)": the two blanks are kept as
// sites' own layouts and scripts have always seen the text.
std::string dateSelection(std::string_view field, Period period) {
  // For May 2026 on INV_PD_D this gives "{Hawb.INV_PD_D} in  Date (2026, 5, 1) to  Date (2026, 5,
  // 31)", both ends included.
  return std::string(field) + " in  " + formulaDate(period.from) + " to  " + formulaDate(period.to);
}

std::string dateRange(Period period) {
  // The whole heading becomes one quoted literal, e.g. "From 05/01/2026 To 05/31/2026" in double
  // quotes.
  return formulaLiteral("From " + period.from.toMdy() + " To " + period.to.toMdy());
}

std::string customerSelection(std::string_view field, const CustomerRange& customers) {
  // Both bounds go through formulaLiteral, which doubles embedded double quotes: a bound A"1 comes
  // out as "A""1".
  return std::string(field) + " in " + formulaLiteral(customers.from) + " to " + formulaLiteral(customers.to);
}

}  // namespace

ReportRequest cashJournalRequest(std::string_view company, Period period, bool byCustomer) {
  ReportRequest r;
  r.reportFile = "B_CASHJ.rpt";
  r.windowTitle = "Cash Receipt Journal - B_CASHJ.RPT";
  r.selection = dateSelection("{Hawb.INV_PD_D}", period);
  // Sorting by payment reference orders the lines by the INV_PD_REF text, not by date.
  r.sortField = byCustomer ? "{Hawb.CUST_NUM}" : "{Hawb.INV_PD_REF}";
  r.formulaNames = {"TitleCompany", "DateRange"};
  r.formulaValues = {formulaLiteral(company), dateRange(period)};
  return r;
}

ReportRequest agingRequest(std::string_view company, const AgingCriteria& criteria) {
  ReportRequest r;
  r.reportFile = "B_AGING.rpt";
  r.windowTitle = "Aging Report - B_AGING.RPT";
  // The INV_NUMC test keeps only orders that carry an invoice number.
  r.selection = customerSelection("{Customer.CUST_NUM}", criteria.customers) + " and {Hawb.INV_NUMC} <> " +
                formulaLiteral("");
  // Without withNoBalance, the bucket test is put in front so only invoices with something open in
  // any bucket are kept; its parentheses make the "or"s bind before the "and".
  if (!criteria.withNoBalance)
    r.selection =
        "( {@0to30Days} <> 0.00 or {@31to60Days} <> 0.00 or  {@61to90Days} <> 0.00  or  {@Over90Days} <> "
        "0.00 )"
        "  and " +
        r.selection;
  r.formulaNames = {"AsOfDate", "CO_NAME"};
  r.formulaValues = {formulaDate(criteria.asOf), formulaLiteral(company)};
  // showSections and showFlags are read pair by pair: section D, the invoice lines, shows only
  // when detail is set.
  r.showSections = {"D"};
  r.showFlags = {criteria.detail};
  return r;
}

ReportRequest ledgerRequest(const documents::ReportFolders& folders, std::string_view company,
                            LedgerKind kind, Period period, const CustomerRange& customers,
                            std::string_view office) {
  ReportRequest r;
  // Ledgers take the CLEDGE layout and balances CLEDGEI.
  r.reportFile = documents::chooseReportFile(folders, kind == LedgerKind::kLedgers ? "CLEDGE" : "CLEDGEI");
  // The title carries the chosen file name as returned, so its case follows the file, unlike the
  // fixed titles above.
  r.windowTitle = "Customer Ledger Report - " + r.reportFile;
  r.selection =
      dateSelection("{Hawb.INV_DATE}", period) + " and " + customerSelection("{Hawb.CUST_NUM}", customers);
  // An empty office adds no clause, which lets every office's orders through.
  if (!office.empty())
    r.selection += " and ({Hawb.SAT} = " + formulaLiteral(office, QuoteStyle::kSingle) + ")";
  r.formulaNames = {"TitleCompany", "DateRange"};
  r.formulaValues = {formulaLiteral(company), dateRange(period)};
  return r;
}

ReportRequest journalEntryRequest(const documents::ReportFolders& folders, std::string_view company,
                                  Period period, std::optional<double> cashReceived) {
  ReportRequest r;
  r.reportFile = documents::chooseReportFile(folders, "JE");
  r.windowTitle = "JOURNAL ENTRY REPORT - " + r.reportFile;
  // Names and values are matched by position, so both lists must keep the same order and length.
  r.formulaNames = {"lCashRec", "FromDate", "ToDate", "CashReceived", "TitleCompany"};
  // lCashRec tells the layout whether the cash figure is given; without one, CashReceived still
  // gets "0" so the formula has a value; 1234.5 becomes "1234.50".
  r.formulaValues = {cashReceived ? "True" : "False", formulaDate(period.from), formulaDate(period.to),
                     cashReceived ? engine::moneyText(*cashReceived, 2) : "0",
                     formulaLiteral(company, QuoteStyle::kSingle)};
  return r;
}

}  // namespace vantrel::billing
