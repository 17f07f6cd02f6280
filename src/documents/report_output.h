// Putting pages on a device: painting one page with QPainter at any
// resolution (preview images, PDF files, printers) and writing a whole
// report to a PDF file page by page. Printers are the desktop's
// (documents/windows/report_printing.h).
// Thread safety: one thread (QPainter rules).
#pragma once

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "documents/report_job.h"

class QPainter;

namespace vantrel::documents {

// States of an output job, as the runner reports them.
enum class JobState { kNotStarted, kInProgress, kCompleted, kFailed, kCancelled, kHalted };
const char* jobStateName(JobState state);

// Paints a page on a device of `dpi` pixels per inch whose origin is the
// paper's top-left corner; fonts follow the device's logical resolution.
void paintPage(QPainter& painter, const Page& page, double dpi);
// The page as a white image at `dpi`.
QImage renderPage(const Page& page, double dpi);

// The paper of a page, without margins: the items carry their own.
QPageLayout pageLayoutOf(const Page& page);

// Makes a fresh job of the same report (for each copy that the printer
// cannot make itself).
using JobFactory = std::function<std::unique_ptr<ReportJob>()>;

// A device a prepared report goes to (a printer of the desktop): it runs
// jobs from `makeJob` for `copies` copies under `title` and says how it went.
using ReportOutput = std::function<JobState(const JobFactory& makeJob, const QString& title, int copies)>;

// Writes every page to `path`; returns the number of pages. Throws
// ReportError when the file cannot be written.
int writePdf(ReportJob& job, const QString& path, const QString& title);
// The pages of several jobs, one after the other, in one PDF file.
int writePdf(const std::vector<ReportJob*>& jobs, const QString& path, const QString& title);

}  // namespace vantrel::documents
