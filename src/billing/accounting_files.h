// The import files of the accounting packages, built from the extracted
// invoices in QBOOKAR (customer order; invoices of amount 0 left out): the
// QuickBooks IIF file, the Peachtree CSV file and the MYOB tab-separated
// file. Dates are mm/dd/yyyy and amounts carry a point and two decimals,
// whatever the desktop's locale; lines end in CR LF. A file is written
// under a temporary name and renamed into place only once it is whole.
// Headless; one thread.
#pragma once

#include <string>
#include <vector>

#include "billing/accounting_export.h"
#include "engine/database.h"
#include "engine/file_system.h"

namespace vantrel::billing {

struct AccountingFile {
  std::string text;
  std::vector<std::string> invoices;  // INV_NUM of the invoices in the file
  std::string problem;                // set when no file may be written: an invoice that does not balance
};

// The file for `package` from the records of QBOOKAR. An invoice whose
// income lines do not add up to its amount (edited so in the review grid)
// would not load, so it is a problem rather than a line of the file.
AccountingFile accountingFile(engine::Database& database, AccountingPackage package,
                              const AccountSetup& setup);

// Writes `text` to `path` whole or not at all: into a temporary file beside
// it, renamed over `path` once written and synced. Throws engine::Error
// when the file cannot be written; then `path` is as it was.
void writeWholeFile(engine::FileSystem& fs, const std::string& path, const std::string& text);

}  // namespace vantrel::billing
