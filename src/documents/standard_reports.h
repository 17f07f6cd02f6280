// The requests of the reports that the main window and the setup and
// customer windows run: the rate sheet (Setup, Rates page, Print), the
// customer listing dialog and Reports > Agent Listing. Each picks the
// site's C_ file over the shipped B_ file and fills the title formulas.
// Thread safety: plain functions.
#pragma once

#include <string>
#include <string_view>

#include "documents/report_request.h"

namespace vantrel::engine {
class Database;
}

namespace vantrel::documents {

// COMPANY.CO_NAME of the data folder's single company record ("" when none).
std::string companyName(engine::Database& database);

// Rates: "Rates - " + file, formula CO_NAME = the company name in double quotes.
ReportRequest rateSheetRequest(const ReportFolders& folders, std::string_view companyName);

// Agent Listing: "Agent Listing - " + file, formula TitleCompany.
ReportRequest agentListingRequest(const ReportFolders& folders, std::string_view companyName);

// Customer Listing: customers `from` to `to` (an empty `to` takes `from`),
// ordered by account number or by name.
ReportRequest customerListingRequest(const ReportFolders& folders, std::string_view companyName,
                                     std::string_view from, std::string_view to, bool byName);

}  // namespace vantrel::documents
