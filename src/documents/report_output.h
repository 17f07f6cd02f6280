// Putting pages on a device: painting one page with QPainter at any
// resolution (preview images, PDF files, printers), writing a whole report
// to a PDF file page by page, and printing it through Qt's print support.
// Thread safety: one thread (QPainter rules).
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "documents/report_job.h"

class QPainter;
class QPrinter;

namespace vantrel::documents {

// States of an output job, as the runner reports them.
enum class JobState { kNotStarted, kInProgress, kCompleted, kFailed, kCancelled, kHalted };
const char* jobStateName(JobState state);

// Paints a page on a device of `dpi` pixels per inch whose origin is the
// paper's top-left corner; fonts follow the device's logical resolution.
void paintPage(QPainter& painter, const Page& page, double dpi);
// The page as a white image at `dpi`.
QImage renderPage(const Page& page, double dpi);

// Makes a fresh job of the same report (for each copy that the printer
// cannot make itself).
using JobFactory = std::function<std::unique_ptr<ReportJob>()>;

// Writes every page to `path`; returns the number of pages. Throws
// ReportError when the file cannot be written.
int writePdf(ReportJob& job, const QString& path, const QString& title);

// Prints on `printer` (already chosen and set up by the caller). Copies the
// printer does not make itself are printed by running the job again.
// `cancelled` is asked between pages; `progress` hears each page printed.
JobState printReport(const JobFactory& makeJob, QPrinter& printer, int copies, const QString& title,
                     const std::function<bool()>& cancelled = {},
                     const std::function<void(int page)>& progress = {});

}  // namespace vantrel::documents
