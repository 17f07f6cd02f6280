// The desktop's viewer of reports: the preview window, placed across the
// screen at page width, and the system's printers through Qt's print
// support. The report runner hands its prepared jobs here.
#pragma once

#include <QPointer>
#include <QWidget>

#include "documents/report_viewer.h"

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::documents {

class ReportPreview;

class DesktopReportViewer : public ReportViewer {
 public:
  // Previews show failures and confirmations through `prompt`.
  explicit DesktopReportViewer(ui::Prompt& prompt);
  ~DesktopReportViewer() override;

  void preview(const JobFactory& makeJob, const QString& title, int copies,
               std::function<void()> closed) override;
  ReportOutput printer(int printer) override;

  // The preview window of the last run, while it is open.
  ReportPreview* lastPreview() const;
  // The window previews belong to (the main window), so that a window
  // manager keeps them in front of it; they are windows of their own.
  void setPreviewOwner(QWidget* owner) { m_previewOwner = owner; }

 private:
  ui::Prompt& m_prompt;
  QPointer<ReportPreview> m_preview;
  QPointer<QWidget> m_previewOwner;
};

}  // namespace vantrel::documents
