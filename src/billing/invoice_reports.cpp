/*
 * Builds the report requests for the invoice layouts. Each request names the layout file chosen
 * from a stem and sets its title and copies. It then selects either one order or a work table as
 * the data. Formulas go into two parallel vectors, names and values, with the company block always
 * appended after the layout's own formulas.
 */
#include "billing/invoice_reports.h"

#include "documents/formula.h"
#include "engine/database.h"

namespace vantrel::billing {
namespace {

using documents::formulaLiteral;
using documents::QuoteStyle;
using documents::ReportRequest;

// Appends the five company fields in a fixed order. It adds one name and one value each time, so
// both vectors keep the same length and pairing.
void addCompany(ReportRequest& r, const CompanyBlock& c) {
  for (auto [name, value] :
       {std::pair{"CO_NAME", &c.name}, std::pair{"CO_STREET", &c.street}, std::pair{"CO_CITY", &c.city},
        std::pair{"CO_STATE", &c.state}, std::pair{"CO_PHONE", &c.phone}}) {
    r.formulaNames.push_back(name);
    r.formulaValues.push_back(formulaLiteral(*value));
  }
}

ReportRequest workTableRequest(const documents::ReportFolders& folders, const CompanyBlock& company,
                               const WorkTableRun& run, const char* stem) {
  ReportRequest r;
  r.reportFile = documents::chooseReportFile(folders, stem);
  r.windowTitle = std::string(run.reprint ? "REPRINT INVOICE - " : "PRINT INVOICE - ") + r.reportFile;
  r.reportTitle = run.title;
  r.copies = run.copies;
  r.tableNames = {run.workTable};
  // These assignments replace both vectors, so they must come before addCompany appends to them.
  r.formulaNames = {"LookupText"};
  r.formulaValues = {formulaLiteral(run.optionsText, QuoteStyle::kSingle)};
  addCompany(r, company);
  return r;
}

}  // namespace

CompanyBlock readCompanyBlock(engine::Database& database) {
  CompanyBlock c;
  auto company = database.open("COMPANY", {false, true});
  company->first();
  // An empty COMPANY table yields a block with every field empty.
  if (!company->hasRecord()) return c;
  c.name = company->asString("CO_NAME");
  c.street = company->asString("CO_STREET");
  c.city = company->asString("CO_CITY");
  c.state = company->asString("CO_STATE");
  c.phone = company->asString("CO_PHONE");
  return c;
}

// Terms win over the text lines. Otherwise each line is quoted and followed by " + Chr(13) + ",
// and a closing "" ends the expression, so no lines give just "".
std::string singleInvoiceLookupText(const std::string& terms, const std::vector<std::string>& lines) {
  if (!terms.empty()) return formulaLiteral("Terms: " + terms);
  std::string text;
  for (const std::string& line : lines) text += formulaLiteral(line) + " + Chr(13) + ";
  return text + "\"\"";
}

ReportRequest singleInvoiceRequest(const documents::ReportFolders& folders, const CompanyBlock& company,
                                   const SingleInvoiceRun& run) {
  ReportRequest r;
  r.reportFile = documents::chooseReportFile(folders, "INV");
  // Printing shows plain "INVOICE", while a preview also shows the layout file's name.
  r.windowTitle = run.toPrinter ? "INVOICE" : "INVOICE - " + r.reportFile;
  r.copies = run.copies;
  // Limits the report to the one order, compared with ORDER_NUM as stored.
  r.selection = "{Hawb.ORDER_NUM} = " + formulaLiteral(run.orderKey);
  r.formulaNames = {"SvcReqText", "LookupText"};
  r.formulaValues = {formulaLiteral(run.texts.serviceText, QuoteStyle::kSingle),
                     singleInvoiceLookupText(run.texts.terms, run.texts.lines)};
  addCompany(r, company);
  return r;
}

ReportRequest multiInvoiceRequest(const documents::ReportFolders& folders, const CompanyBlock& company,
                                  const WorkTableRun& run) {
  return workTableRequest(folders, company, run, run.byDivision ? "INVD" : "INV3");
}

ReportRequest batchInvoiceRequest(const documents::ReportFolders& folders, const CompanyBlock& company,
                                  const WorkTableRun& run) {
  return workTableRequest(folders, company, run, "INV2");
}

}  // namespace vantrel::billing
