// What a caller hands the report runner, and turning it into a job: which
// file runs (a site's C_ file over the shipped B_ file), the title, table
// overrides, sort, selection, named formula values, shown and hidden
// sections and page breaks, applied to the layout in that order.
// Thread safety: plain functions over their arguments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/report_definition.h"
#include "documents/report_job.h"

namespace vantrel::documents {

// The runner's arguments, in the order callers give them.
struct ReportRequest {
  std::string windowTitle;  // preview window title; "INVOICE..." also steers the closing events
  std::string reportTitle;  // replaces the layout's title when not empty
  int copies = 1;
  std::vector<bool> newPageFlags;  // for each section named alongside: page break after it or not
  std::vector<std::string> newPageSections;
  std::vector<bool> showFlags;  // for each section named alongside: shown or hidden
  std::vector<std::string> showSections;
  std::vector<std::string> formulaValues;  // formula-language text, e.g. "\"ACME\"" or "Date (2026, 1, 31)"
  std::vector<std::string> formulaNames;   // a name the layout lacks is skipped
  std::vector<std::string> tableNames;     // by position; empty keeps the layout's table
  std::string sortField;                   // replaces every sort of the layout when not empty
  int sortIndex = -1;                      // only -1 is honoured
  std::string selection;                   // replaces the layout's selection when not empty
  std::string tablePath;                   // folder of every table when not empty
  std::string reportFile;                  // "B_CLIST.rpt"
};

// The folders reports are looked up in: a site's files in the data folder
// come first, then the files shipped with the program
// (db::shippedReportsFolder()).
struct ReportFolders {
  std::string data;
  std::string program;  // where the shipped layouts are
};

enum class ReportFamily { kStandard, kWarehouse };  // B_/C_ or WB_/WC_

// "C_<stem>.rpt" when the data or program folder holds it, else
// "B_<stem>.rpt" (warehouse: WC_ and WB_). File names are matched without
// regard to case; the name comes back as found on disk.
std::string chooseReportFile(const ReportFolders& folders, std::string_view stem,
                             ReportFamily family = ReportFamily::kStandard);
// Full path of a report file name, or nullopt when neither folder has it.
std::optional<std::string> findReportFile(const ReportFolders& folders, std::string_view fileName);

struct PreparedReport {
  ReportDefinition definition;
  RunOptions options;
  std::vector<std::string> notices;  // messages the runner shows before running ("SortIndex Disabled")
};

// Loads the layout and applies the request. topMargin (points) replaces
// the layout's top margin when given. Throws ReportError for a missing or
// malformed file.
PreparedReport prepareReport(const ReportRequest& request, const ReportFolders& folders,
                             std::optional<double> topMargin = std::nullopt);

// The waybill top margin of the company settings: WBPAGELN x 10, rounded,
// in twips (72 = half an inch); 0 leaves each report's own margin.
int topMarginTwips(double wbPageLn);

}  // namespace vantrel::documents
