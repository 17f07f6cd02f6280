// The request of the accounting link's preview: the invoiced orders the
// next export will send. Thread safety: plain function.
#pragma once

#include <string_view>

#include "documents/report_request.h"

namespace vantrel::billing {

// "Invoices - B_INVPRE.rpt" (or the site's C_INVPRE.rpt), with the company
// name as TitleCompany.
documents::ReportRequest invoicePreviewRequest(const documents::ReportFolders& folders,
                                               std::string_view company);

}  // namespace vantrel::billing
