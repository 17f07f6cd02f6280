/*
 * Turns a caller's report request into a loaded layout plus run options. Report files are looked
 * up in the data folder first, then the program folder, with names matched without regard to case.
 * prepareReport loads the found file and overlays the caller's title, table overrides, sort,
 * selection, formula values, section visibility and page breaks.
 */
#include "documents/report_request.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/text.h"

namespace vantrel::documents {
namespace {

using engine::sameName;

// Tries the exact name first, then scans for a regular file matching by sameName, taking the first
// in directory order. Errors go to ec, so an unreadable folder finds nothing.
std::optional<std::string> findIn(const std::string& folder, std::string_view fileName) {
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  std::filesystem::path exact = std::filesystem::path(folder) / std::string(fileName);
  if (std::filesystem::is_regular_file(exact, ec)) return exact.string();
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && sameName(entry.path().filename().string(), fileName))
      return entry.path().string();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> findReportFile(const ReportFolders& folders, std::string_view fileName) {
  // An absolute name is checked as given and never joined to either folder.
  if (std::filesystem::path(std::string(fileName)).is_absolute()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::string(fileName), ec)) return std::string(fileName);
    return std::nullopt;
  }
  if (auto p = findIn(folders.data, fileName)) return p;
  return findIn(folders.program, fileName);
}

// For stem "CLIST" this tries "C_CLIST.rpt", then "B_CLIST.rpt". When neither exists, the B_ name
// is still returned, so prepareReport throws for it later.
std::string chooseReportFile(const ReportFolders& folders, std::string_view stem, ReportFamily family) {
  std::string custom = (family == ReportFamily::kStandard ? "C_" : "WC_") + std::string(stem) + ".rpt";
  std::string standard = (family == ReportFamily::kStandard ? "B_" : "WB_") + std::string(stem) + ".rpt";
  if (auto found = findReportFile(folders, custom)) return std::filesystem::path(*found).filename().string();
  if (auto found = findReportFile(folders, standard))
    return std::filesystem::path(*found).filename().string();
  return standard;
}

PreparedReport prepareReport(const ReportRequest& request, const ReportFolders& folders,
                             std::optional<double> topMargin) {
  auto path = findReportFile(folders, request.reportFile);
  if (!path)
    throw ReportError("the report file " + request.reportFile + " is in neither " + folders.data + " nor " +
                      folders.program);
  PreparedReport out;
  ReportDefinition& def = out.definition;
  def = loadReportDefinition(*path);
  if (!request.reportTitle.empty()) def.title = request.reportTitle;

  out.options.dataFolder = folders.data;
  out.options.tablePath = request.tablePath;
  out.options.tableFiles = request.tableNames;
  out.options.topMargin = topMargin;

  // A non-negative sortIndex only produces a notice and is not otherwise applied.
  if (request.sortIndex >= 0) out.notices.push_back("SortIndex Disabled");
  if (!request.sortField.empty()) {
    SortSpec sort;
    sort.expression = request.sortField;
    sort.spot.origin = "sort field given by the caller";
    def.sorts = {sort};
  }
  if (!request.selection.empty()) {
    def.selection = request.selection;
    def.selectionSpot = SourceSpot();
    def.selectionSpot.origin = "selection given by the caller";
  }
  // Names and values pair by position, only up to the shorter list.
  for (size_t i = 0; i < request.formulaNames.size() && i < request.formulaValues.size(); ++i) {
    const std::string& name = request.formulaNames[i];
    if (name.empty()) continue;
    NamedFormula* f = def.formula(name);
    if (!f) continue;  // a formula the layout does not have is skipped
    f->text = request.formulaValues[i];
    f->spot = SourceSpot();
    f->spot.origin = "formula " + f->name + " given by the caller";
  }
  // Every section with the name changes, and its suppress formula is cleared so only the caller's
  // flag decides.
  for (size_t i = 0; i < request.showSections.size() && i < request.showFlags.size(); ++i) {
    for (Section* s : def.sectionsNamed(request.showSections[i])) {
      s->suppressed = !request.showFlags[i];
      s->suppressFormula.clear();
    }
  }
  for (size_t i = 0; i < request.newPageSections.size() && i < request.newPageFlags.size(); ++i)
    for (Section* s : def.sectionsNamed(request.newPageSections[i]))
      s->newPageAfter = request.newPageFlags[i];
  return out;
}

// 7.2 gives lround(72.0) = 72; halves round away from zero, so 7.25 gives 73.
int topMarginTwips(double wbPageLn) { return int(std::lround(wbPageLn * 10.0)); }

}  // namespace vantrel::documents
