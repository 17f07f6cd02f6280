// ReportRunner: the one way the program runs a report. It holds the runner
// state of the whole run (output to printer, fixed printer, remembered
// printer, apply top margin, first print), prepares the job from the
// request, sends it to a preview window, a printer or a PDF file, waits
// for the job while keeping the window responsive, and raises the closing
// events when a preview closes or printing ends. Errors (a missing or
// malformed report, a table that cannot be read) are thrown as
// ReportError / engine::Error for the calling window to show.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "documents/report_output.h"
#include "documents/report_request.h"

class QPrinter;
class QWidget;

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::documents {

class ReportPreview;

struct RunnerState {
  bool outputToPrinter = false;  // the next run prints instead of previewing
  bool fixedPrinter = false;     // the next run prints on the remembered printer
  int rememberedPrinter = -1;    // index into the system's printers
  bool applyTopMargin = false;   // the next run takes the company's waybill top margin
  bool firstPrint = true;        // until the first house waybill print has shown the printer setup
};

class ReportRunner : public QObject {
  Q_OBJECT

 public:
  ReportRunner(ReportFolders folders, ui::Prompt& prompt, QObject* parent = nullptr);
  ~ReportRunner() override;

  RunnerState& state() { return m_state; }
  const ReportFolders& folders() const { return m_folders; }
  // COMPANY.WBPAGELN, read at start-up and whenever the company setup is saved.
  void setWaybillLines(double wbPageLn) { m_topMarginTwips = topMarginTwips(wbPageLn); }
  int topMarginTwipsValue() const { return m_topMarginTwips; }

  // Runs a report to the preview window, or to the printer while output to
  // printer is on. Returns the job's final state.
  JobState run(const ReportRequest& request);
  // Output to a PDF file; returns the job's state, the pages written in *pages.
  JobState runToPdf(const ReportRequest& request, const QString& path, int* pages = nullptr);
  // Output to a printer the caller set up (also used by run()).
  JobState runToPrinter(const ReportRequest& request, QPrinter& printer);

  // The single-invoice window registers its "Update Files" question here
  // while it waits for its invoice to be printed or previewed.
  void setInvoiceClosedHandler(std::function<void()> handler) { m_invoiceClosed = std::move(handler); }
  // The preview window of the last run, while it is open.
  ReportPreview* lastPreview() const;
  // The window previews belong to (the main window), so that a window
  // manager keeps them in front of it; they are windows of their own.
  void setPreviewOwner(QWidget* owner) { m_previewOwner = owner; }

 signals:
  // After the closing events ran for a preview that closed or a print that ended.
  void outputClosed(const QString& windowTitle);

 private:
  PreparedReport prepare(const ReportRequest& request);
  void outputEnded(const QString& windowTitle);
  JobState waitFor(const std::function<JobState()>& job);

  ReportFolders m_folders;
  ui::Prompt& m_prompt;
  RunnerState m_state;
  int m_topMarginTwips = 0;
  std::function<void()> m_invoiceClosed;
  QPointer<ReportPreview> m_preview;
  QPointer<QWidget> m_previewOwner;
};

}  // namespace vantrel::documents
