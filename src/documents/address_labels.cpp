/*
 * Turns the labels window's account range into a report request, choosing the customer or agent
 * label file and passing the range and the active flag as formulas. Both ends are trimmed, and an
 * empty end takes the start. For example, " C1'01 " to "" becomes 'C1''01' for both ends.
 */
#include "documents/address_labels.h"

#include "documents/formula.h"
#include "engine/text.h"

namespace vantrel::documents {

ReportRequest addressLabelsRequest(const ReportFolders& folders, AddressLabelKind kind,
                                   const std::string& from, const std::string& to, bool activeOnly) {
  const bool customers = kind == AddressLabelKind::kCustomers;
  const std::string start = engine::trimmed(from);
  std::string end = engine::trimmed(to);
  if (end.empty()) end = start;
  ReportRequest r;
  r.reportFile = chooseReportFile(folders, customers ? "CLBL" : "ALBL");
  r.windowTitle = std::string(customers ? "Customer Labels - " : "Agent Labels - ") + r.reportFile;
  r.formulaNames = {"StartAcct", "EndAcct", "lActiveOnly"};
  r.formulaValues = {formulaLiteral(start, QuoteStyle::kSingle), formulaLiteral(end, QuoteStyle::kSingle),
                     activeOnly ? "True" : "False"};
  return r;
}

}  // namespace vantrel::documents
