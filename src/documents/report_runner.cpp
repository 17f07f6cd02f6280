/*
 * Sends a prepared report to the preview window, a printer or a PDF file, first showing its
 * notices through the prompt. Every path ends in outputEnded, which fires the invoice callback,
 * resets the one-shot printer flags and emits outputClosed. For a preview, this happens only when
 * the viewer calls back.
 */
#include "documents/report_runner.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include "documents/report_viewer.h"
#include "ui/prompt.h"

namespace vantrel::documents {

ReportRunner::ReportRunner(ReportFolders folders, ui::Prompt& prompt, QObject* parent)
    : QObject(parent), m_folders(std::move(folders)), m_prompt(prompt) {}

ReportRunner::~ReportRunner() = default;

ReportViewer& ReportRunner::viewer() const {
  if (!m_viewer) throw ReportError("reports are previewed and printed only in the desktop program");
  return *m_viewer;
}

PreparedReport ReportRunner::prepare(const ReportRequest& request) {
  std::optional<double> margin;
  // 20 twips make a point, so 72 twips give a 3.6-point margin; 0 keeps the layout's margin.
  if (m_state.applyTopMargin && m_topMarginTwips != 0) margin = m_topMarginTwips / 20.0;
  PreparedReport prepared = prepareReport(request, m_folders, margin);
  for (const std::string& notice : prepared.notices) m_prompt.info(notice);
  return prepared;
}

JobState underWaitCursor(const std::function<JobState()>& job) {
  // The cursor is restored on both the normal and the throwing path, keeping overrides balanced.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    JobState state = job();
    QGuiApplication::restoreOverrideCursor();
    return state;
  } catch (...) {
    QGuiApplication::restoreOverrideCursor();
    throw;
  }
}

JobState ReportRunner::run(const ReportRequest& request) {
  ReportViewer& shown = viewer();
  const QString title = QString::fromStdString(request.windowTitle);
  if (m_state.outputToPrinter) {
    int printer = -1;  // the default printer
    // With a fixed printer, a title of exactly "INVOICE" goes to printer 0 and any other to the
    // remembered printer.
    if (m_state.fixedPrinter) printer = request.windowTitle == "INVOICE" ? 0 : m_state.rememberedPrinter;
    ReportOutput output = shown.printer(printer);
    if (!output) {
      // outputEnded still runs, so the flags are reset and listeners hear the output closed.
      outputEnded(title);
      throw ReportError("no printer is set up on this computer");
    }
    return runTo(request, output);
  }

  // Shared, so each factory call builds a fresh ReportJob from one prepared report.
  auto prepared = std::make_shared<PreparedReport>(prepare(request));
  JobFactory factory = [prepared] {
    return std::make_unique<ReportJob>(prepared->definition, prepared->options);
  };
  // A preview may outlive the runner at the end of the program.
  shown.preview(factory, title, request.copies, [runner = QPointer<ReportRunner>(this), title] {
    if (runner) runner->outputEnded(title);
  });
  // Returns once the preview opens; the output ends when the preview calls back.
  return JobState::kCompleted;
}

JobState ReportRunner::runTo(const ReportRequest& request, const ReportOutput& output) {
  QString title = QString::fromStdString(request.windowTitle);
  JobState state = JobState::kNotStarted;
  try {
    auto prepared = std::make_shared<PreparedReport>(prepare(request));
    JobFactory factory = [prepared] {
      return std::make_unique<ReportJob>(prepared->definition, prepared->options);
    };
    state = underWaitCursor([&] { return output(factory, title, request.copies); });
  } catch (...) {
    outputEnded(title);
    throw;
  }
  outputEnded(title);
  return state;
}

JobState ReportRunner::runToPdf(const ReportRequest& request, const QString& path, int* pages) {
  QString title = QString::fromStdString(request.windowTitle);
  int written = 0;
  try {
    PreparedReport prepared = prepare(request);
    underWaitCursor([&] {
      ReportJob job(prepared.definition, prepared.options);
      written = writePdf(job, path, title);
      return JobState::kCompleted;
    });
    m_prompt.notify(tr("PDF written to %1").arg(path).toStdString());
  } catch (...) {
    outputEnded(title);
    throw;
  }
  // The page count is set only after a successful write.
  if (pages) *pages = written;
  outputEnded(title);
  return JobState::kCompleted;
}

void ReportRunner::outputEnded(const QString& windowTitle) {
  if (windowTitle.left(7) == "INVOICE" && m_invoiceClosed) m_invoiceClosed();
  // Clearing both flags makes a printer choice last for one output only.
  m_state.outputToPrinter = false;
  m_state.fixedPrinter = false;
  emit outputClosed(windowTitle);
}

}  // namespace vantrel::documents
