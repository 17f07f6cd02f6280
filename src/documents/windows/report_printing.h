// Printing a report through Qt's print support, which brings the widget
// library with it; the headless engine only paints pages and PDF files.
// Thread safety: one thread (QPainter rules).
#pragma once

#include <QString>
#include <functional>

#include "documents/report_output.h"

class QPrinter;

namespace vantrel::documents {

// Prints on `printer` (already chosen and set up by the caller). Copies the
// printer does not make itself are printed by running the job again.
// `cancelled` is asked between pages; `progress` hears each page printed.
JobState printReport(const JobFactory& makeJob, QPrinter& printer, int copies, const QString& title,
                     const std::function<bool()>& cancelled = {},
                     const std::function<void(int page)>& progress = {});

// The runner's output to a printer the caller set up: every page printed
// lets the windows answer. `printer` must outlive the output.
ReportOutput printerOutput(QPrinter& printer);

}  // namespace vantrel::documents
