#include "documents/standard_reports.h"

#include <QString>

#include "engine/database.h"

namespace vantrel::documents {
namespace {

// The first `n` characters of a UTF-8 text.
std::string leftChars(std::string_view text, int n) {
  // Going through QString makes n count UTF-16 units rather than bytes, so a multi-byte UTF-8
  // letter is not cut in half.
  return QString::fromUtf8(text.data(), qsizetype(text.size())).left(n).toStdString();
}

ReportRequest titled(const ReportFolders& folders, std::string_view stem, std::string_view displayName) {
  ReportRequest r;
  r.reportFile = chooseReportFile(folders, stem);
  r.windowTitle = std::string(displayName) + " - " + r.reportFile;
  return r;
}

}  // namespace

std::string companyName(engine::Database& database) {
  auto company = database.open("COMPANY", {false, true});
  company->first();
  // An empty COMPANY table gives "" rather than reading a missing record.
  if (!company->hasRecord() || company->eof()) return "";
  return company->asString("CO_NAME");
}

ReportRequest rateSheetRequest(const ReportFolders& folders, std::string_view company) {
  ReportRequest r = titled(folders, "Rates", "Rates");
  r.formulaNames = {"CO_NAME"};
  r.formulaValues = {formulaLiteral(company)};
  return r;
}

ReportRequest agentListingRequest(const ReportFolders& folders, std::string_view company) {
  ReportRequest r = titled(folders, "AGTLST", "Agent Listing");
  r.formulaNames = {"TitleCompany"};
  r.formulaValues = {formulaLiteral(company)};
  return r;
}

ReportRequest customerListingRequest(const ReportFolders& folders, std::string_view company,
                                     std::string_view from, std::string_view to, bool byName) {
  ReportRequest r = titled(folders, "CLIST", "Customer Listing");
  // An empty `to` makes a range of one account: from "C1" gives "in "C1" to "C1"".
  std::string last = to.empty() ? std::string(from) : std::string(to);
  r.selection = "{Customer.CUST_NUM} in " + formulaLiteral(from) + " to " + formulaLiteral(last);
  r.sortField = byName ? "{Customer.NAME}" : "{Customer.CUST_NUM}";
  r.formulaNames = {"TitleCompany", "TitleRange"};
  // The company name is cut to its first 31 characters before quoting.
  r.formulaValues = {formulaLiteral(leftChars(company, 31)),
                     formulaLiteral(byName ? "Sorted by Customer Name" : "Sorted by Account Number")};
  return r;
}

}  // namespace vantrel::documents
