// ReportRunner: the one way the program runs a report. It holds the runner
// state of the whole run (output to printer, fixed printer, remembered
// printer, apply top margin, first print), prepares the job from the
// request, sends it to a preview window or a printer (through the viewer
// the desktop supplies) or to a PDF file, keeps the hourglass up while a
// job runs, and raises the closing events when a preview closes or
// printing ends. Errors (a missing or malformed report, a table that
// cannot be read) are thrown as ReportError / engine::Error for the
// calling window to show.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "documents/report_output.h"
#include "documents/report_request.h"

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::documents {

class ReportViewer;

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

  // The desktop's preview window and printers; run() needs it.
  void setViewer(ReportViewer* viewer) { m_viewer = viewer; }

  // Runs a report to the preview window, or to the printer while output to
  // printer is on. Returns the job's final state.
  JobState run(const ReportRequest& request);
  // Output to a PDF file; returns the job's state, the pages written in *pages.
  JobState runToPdf(const ReportRequest& request, const QString& path, int* pages = nullptr);
  // Output to a device the caller set up (a printer; also used by run()).
  JobState runTo(const ReportRequest& request, const ReportOutput& output);

  // The single-invoice window registers its "Update Files" question here
  // while it waits for its invoice to be printed or previewed.
  void setInvoiceClosedHandler(std::function<void()> handler) { m_invoiceClosed = std::move(handler); }

 signals:
  // After the closing events ran for a preview that closed or a print that ended.
  void outputClosed(const QString& windowTitle);

 private:
  PreparedReport prepare(const ReportRequest& request);
  void outputEnded(const QString& windowTitle);
  ReportViewer& viewer() const;

  ReportFolders m_folders;
  ui::Prompt& m_prompt;
  RunnerState m_state;
  int m_topMarginTwips = 0;
  std::function<void()> m_invoiceClosed;
  ReportViewer* m_viewer = nullptr;
};

// Runs `job` under the hourglass; the cursor comes back whatever happens.
JobState underWaitCursor(const std::function<JobState()>& job);

}  // namespace vantrel::documents
