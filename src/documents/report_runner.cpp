#include "documents/report_runner.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include "documents/report_preview.h"
#include "ui/prompt.h"

namespace vantrel::documents {

ReportRunner::ReportRunner(ReportFolders folders, ui::Prompt& prompt, QObject* parent)
    : QObject(parent), m_folders(std::move(folders)), m_prompt(prompt) {}

ReportRunner::~ReportRunner() = default;

ReportPreview* ReportRunner::lastPreview() const { return m_preview; }

PreparedReport ReportRunner::prepare(const ReportRequest& request) {
  std::optional<double> margin;
  if (m_state.applyTopMargin && m_topMarginTwips != 0) margin = m_topMarginTwips / 20.0;
  PreparedReport prepared = prepareReport(request, m_folders, margin);
  for (const std::string& notice : prepared.notices) m_prompt.info(notice);
  return prepared;
}

// Runs an output job under the hourglass; the cursor comes back whatever happens.
JobState ReportRunner::waitFor(const std::function<JobState()>& job) {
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
  if (m_state.outputToPrinter) {
    QPrinter printer(QPrinter::HighResolution);
    if (m_state.fixedPrinter) {
      const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
      int index = request.windowTitle == "INVOICE" ? 0 : m_state.rememberedPrinter;
      if (index >= 0 && index < printers.size()) printer.setPrinterName(printers[index].printerName());
    }
    if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty()) {
      outputEnded(QString::fromStdString(request.windowTitle));
      throw ReportError("no printer is set up on this computer");
    }
    return runToPrinter(request, printer);
  }

  auto prepared = std::make_shared<PreparedReport>(prepare(request));
  JobFactory factory = [prepared] {
    return std::make_unique<ReportJob>(prepared->definition, prepared->options);
  };
  QString title = QString::fromStdString(request.windowTitle);
  ReportPreview* preview = nullptr;
  waitFor([&] {
    preview = new ReportPreview(factory, title, request.copies, m_prompt, m_previewOwner);  // makes the first page
    return JobState::kCompleted;
  });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    int width = area.width() - 20, height = area.height() - 140;
    preview->setGeometry(area.x() + (area.width() - width) / 2, area.y() + 70, width, height);
  }
  preview->setZoom(ReportPreview::Zoom::kPageWidth);
  connect(preview, &ReportPreview::closed, this, [this](const QString& t) { outputEnded(t); });
  connect(preview, &ReportPreview::printed, this, [this](const QString& t, JobState) { outputEnded(t); });
  m_preview = preview;
  preview->present();
  return JobState::kCompleted;
}

JobState ReportRunner::runToPrinter(const ReportRequest& request, QPrinter& printer) {
  QString title = QString::fromStdString(request.windowTitle);
  JobState state = JobState::kNotStarted;
  try {
    auto prepared = std::make_shared<PreparedReport>(prepare(request));
    JobFactory factory = [prepared] {
      return std::make_unique<ReportJob>(prepared->definition, prepared->options);
    };
    state = waitFor([&] {
      return printReport(factory, printer, request.copies, title, {},
                         [](int) { QGuiApplication::processEvents(); });
    });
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
    waitFor([&] {
      ReportJob job(prepared.definition, prepared.options);
      written = writePdf(job, path, title);
      return JobState::kCompleted;
    });
    m_prompt.notify(tr("PDF written to %1").arg(path).toStdString());
  } catch (...) {
    outputEnded(title);
    throw;
  }
  if (pages) *pages = written;
  outputEnded(title);
  return JobState::kCompleted;
}

void ReportRunner::outputEnded(const QString& windowTitle) {
  if (windowTitle.left(7) == "INVOICE" && m_invoiceClosed) m_invoiceClosed();
  m_state.outputToPrinter = false;
  m_state.fixedPrinter = false;
  emit outputClosed(windowTitle);
}

}  // namespace vantrel::documents
