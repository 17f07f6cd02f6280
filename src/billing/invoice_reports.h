// The runs of the invoice layouts: the single invoice (INV), multi-HAWB
// invoices (INV3, or INVD sorted by division) and batch invoices (INV2),
// new or reprinted. Each picks the site's C_ file over the shipped B_ file
// and passes the company block and the invoice texts as formulas.
// Thread safety: plain functions.
#pragma once

#include <string>
#include <vector>

#include "billing/invoice_texts.h"
#include "documents/report_request.h"

namespace vantrel::engine {
class Database;
}

namespace vantrel::billing {

// COMPANY's name and address as invoices print them.
struct CompanyBlock {
  std::string name, street, city, state, phone;
};
CompanyBlock readCompanyBlock(engine::Database& database);

// The single invoice's LookupText: "Terms: " and the customer's terms when
// it has any, else one line per invoice text, joined by Chr(13).
std::string singleInvoiceLookupText(const std::string& customerTerms,
                                    const std::vector<std::string>& textLines);

struct SingleInvoiceRun {
  std::string orderKey;  // ORDER_NUM as stored (10 characters)
  SingleInvoiceTexts texts;
  int copies = 1;
  bool toPrinter = false;
};
documents::ReportRequest singleInvoiceRequest(const documents::ReportFolders& folders,
                                              const CompanyBlock& company, const SingleInvoiceRun& run);

struct WorkTableRun {
  std::string workTable;    // the work table's file, in place of the layout's first table
  std::string optionsText;  // the "Invoice Options" text
  int copies = 1;
  bool reprint = false;
  bool byDivision = false;        // multi only: INVD instead of INV3
  std::string title = "INVOICE";  // batch reprints choose it
};
documents::ReportRequest multiInvoiceRequest(const documents::ReportFolders& folders,
                                             const CompanyBlock& company, const WorkTableRun& run);
documents::ReportRequest batchInvoiceRequest(const documents::ReportFolders& folders,
                                             const CompanyBlock& company, const WorkTableRun& run);

}  // namespace vantrel::billing
