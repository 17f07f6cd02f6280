/*
 * Builds the desktop's report outputs: a preview window for each run, sized to the primary screen
 * and opened at page width, and a printer output tied to one of the system's printers. The viewer
 * keeps only a guarding pointer to the latest preview. That window deletes itself on close, so
 * lastPreview() returns null once it is gone.
 */
#include "documents/windows/desktop_report_viewer.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <memory>

#include "documents/report_runner.h"
#include "documents/windows/report_preview.h"
#include "documents/windows/report_printing.h"

namespace vantrel::documents {

DesktopReportViewer::DesktopReportViewer(ui::Prompt& prompt) : m_prompt(prompt) {}

DesktopReportViewer::~DesktopReportViewer() = default;

ReportPreview* DesktopReportViewer::lastPreview() const { return m_preview; }

void DesktopReportViewer::preview(const JobFactory& makeJob, const QString& title, int copies,
                                  std::function<void()> closed) {
  ReportPreview* preview = nullptr;
  underWaitCursor([&] {
    // Built under the wait cursor because the window's constructor already makes the report's
    // first two pages.
    preview = new ReportPreview(makeJob, title, copies, m_prompt, m_previewOwner);  // makes the first page
    return JobState::kCompleted;
  });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    // On a 1920x1080 screen the window is 1900x940 at (10, 70). That leaves 10 pixels free on each
    // side and 70 above and below.
    int width = area.width() - 20, height = area.height() - 140;
    preview->setGeometry(area.x() + (area.width() - width) / 2, area.y() + 70, width, height);
  }
  preview->setZoom(ReportPreview::Zoom::kPageWidth);
  // Both closing the window and printing from it run the caller's callback. The window is the
  // connections' context, so they go when it does.
  QObject::connect(preview, &ReportPreview::closed, preview, [closed](const QString&) { closed(); });
  QObject::connect(preview, &ReportPreview::printed, preview,
                   [closed](const QString&, JobState) { closed(); });
  m_preview = preview;
  preview->present();
}

ReportOutput DesktopReportViewer::printer(int printer) {
  // Shared with the returned output, because printerOutput keeps only a reference to the printer.
  auto chosen = std::make_shared<QPrinter>(QPrinter::HighResolution);
  if (printer >= 0) {
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printer < printers.size()) chosen->setPrinterName(printers[printer].printerName());
  }
  // A negative or out-of-range index keeps the printer's default. If that default has neither a
  // name nor an output file, an empty output is returned.
  if (chosen->printerName().isEmpty() && chosen->outputFileName().isEmpty()) return {};
  return [chosen](const JobFactory& makeJob, const QString& title, int copies) {
    return printerOutput(*chosen)(makeJob, title, copies);
  };
}

}  // namespace vantrel::documents
