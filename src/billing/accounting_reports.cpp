/*
 * Builds the preview's report request: the INVPRE file chooseReportFile picks from the folders, a
 * title naming that file, and the company quoted by formulaLiteral as TitleCompany.
 */
#include "billing/accounting_reports.h"

#include "documents/formula.h"

namespace vantrel::billing {

documents::ReportRequest invoicePreviewRequest(const documents::ReportFolders& folders,
                                               std::string_view company) {
  documents::ReportRequest r;
  r.reportFile = documents::chooseReportFile(folders, "INVPRE");
  r.windowTitle = "Invoices - " + r.reportFile;
  r.formulaNames = {"TitleCompany"};
  r.formulaValues = {documents::formulaLiteral(company)};
  return r;
}

}  // namespace vantrel::billing
