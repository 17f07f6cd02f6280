/*
 * Sends a report's pages to a QPrinter through one painter, setting each page's layout before that
 * page starts. When the printer cannot make copies itself, it makes them by running the job again.
 * printerOutput wraps printReport as a runner output bound to one printer by reference.
 */
#include "documents/windows/report_printing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

namespace vantrel::documents {

JobState printReport(const JobFactory& makeJob, QPrinter& printer, int copies, const QString& title,
                     const std::function<bool()>& cancelled, const std::function<void(int)>& progress) {
  copies = std::max(1, copies);
  printer.setDocName(title);
  printer.setFullPage(true);
  printer.setCopyCount(copies);
  // For example, 2 copies on a printer that cannot copy take two passes of a fresh job each, 6
  // pages for a three-page report.
  int passes = printer.supportsMultipleCopies() ? 1 : copies;
  std::unique_ptr<ReportJob> job = makeJob();
  Page page;
  // An empty report completes without opening the printer.
  if (!job->nextPage(page)) return JobState::kCompleted;
  // Set before begin, so the document starts with the first page's size.
  printer.setPageLayout(pageLayoutOf(page));
  QPainter painter;
  if (!painter.begin(&printer)) return JobState::kFailed;
  int printed = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0) {
      job = makeJob();
      if (!job->nextPage(page)) break;
    }
    bool more = true;
    while (more) {
      // printed counts pages across all passes, so only the very first page skips newPage.
      // progress also hears a running total.
      if (printed > 0) {
        printer.setPageLayout(pageLayoutOf(page));
        if (!printer.newPage()) {
          painter.end();
          return JobState::kFailed;
        }
      }
      paintPage(painter, page, printer.resolution());
      ++printed;
      if (progress) progress(printed);
      // Asked after each page. On cancel the printer's job is aborted rather than finished.
      if (cancelled && cancelled()) {
        printer.abort();
        painter.end();
        return JobState::kCancelled;
      }
      more = job->nextPage(page);
    }
  }
  if (!painter.end()) return JobState::kFailed;
  // A successful end still counts as failed if the printer reports an error.
  return printer.printerState() == QPrinter::Error ? JobState::kFailed : JobState::kCompleted;
}

ReportOutput printerOutput(QPrinter& printer) {
  return [&printer](const JobFactory& makeJob, const QString& title, int copies) {
    return printReport(makeJob, printer, copies, title, {}, [](int) { QGuiApplication::processEvents(); });
  };
}

}  // namespace vantrel::documents
