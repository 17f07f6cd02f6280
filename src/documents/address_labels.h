// The customer and agent address labels: sheets of 20 labels of 1 by 4
// inches, for a range of accounts, run through C_CLBL.rpt / B_CLBL.rpt and
// C_ALBL.rpt / B_ALBL.rpt. The report applies the range and the active
// filter it is given as formulas.
// Thread safety: plain functions over their arguments.
#pragma once

#include <string>

#include "documents/report_request.h"

namespace vantrel::documents {

enum class AddressLabelKind { kCustomers, kAgents };

// Window title "Customer Labels - FILE" or "Agent Labels - FILE", one copy,
// no selection; StartAcct and EndAcct in single quotes (an empty "To
// Account" takes the "From Account"), lActiveOnly True or False.
ReportRequest addressLabelsRequest(const ReportFolders& folders, AddressLabelKind kind,
                                   const std::string& from, const std::string& to, bool activeOnly);

}  // namespace vantrel::documents
