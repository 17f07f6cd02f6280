// The preview window of a report: pages drawn at page width (or the whole
// page, or a zoom the user chose with Ctrl+wheel or Ctrl+plus/minus), page
// navigation, print setup, print, export to PDF and cancel. Pages are
// made as the user reaches them, so the first one shows before the report
// has read its last row; printing and export run the report again from
// the start, so nothing but the pages seen is kept.
#pragma once

#include <QPointer>
#include <QPrinter>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "documents/report_output.h"

class QLabel;
class QScrollArea;
class QComboBox;
class QStatusBar;

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::documents {

class ReportPreview : public QWidget {
  Q_OBJECT

 public:
  enum class Zoom { kPageWidth, kWholePage, kActualSize, kPercent };

  // makeJob builds a fresh job of the report; the first one is made at once.
  // Failures and confirmations go through `prompt`. A parent keeps the
  // window above it (it is still a window of its own).
  ReportPreview(JobFactory makeJob, const QString& title, int copies, ui::Prompt& prompt,
                QWidget* parent = nullptr);
  ~ReportPreview() override;

  int currentPage() const { return m_current + 1; }
  // Pages made so far; whether the last one is among them.
  int pagesKnown() const { return int(m_pages.size()); }
  bool allPagesKnown() const { return m_job == nullptr; }
  void showPage(int number);  // 1-based; beyond the end shows the last page
  void firstPage() { showPage(1); }
  void previousPage() { showPage(currentPage() - 1); }
  void nextPage() { showPage(currentPage() + 1); }
  void lastPage();
  void setZoom(Zoom zoom);
  Zoom zoom() const { return m_zoom; }
  // The scale the page is drawn at, 100 = actual size; zooming in and out
  // steps through the usual percentages from it.
  int zoomPercent() const;
  void setZoomPercent(int percent);
  void zoomIn();
  void zoomOut();
  // Shows the window in front, taking clicks at once. Over a modal dialog
  // (the one that asked for the report) it is modal too, until that
  // dialog goes; then it is an ordinary window again.
  void present();
  const Page& page(int number);  // 1-based, made on demand
  QString pageLabel() const;

  // Writes the whole report to a PDF file and says where; returns the page count.
  int exportPdf(const QString& path);
  // Prints on the printer chosen in print setup (the system default at first).
  JobState print();
  QPrinter& printer() { return m_printer; }

 signals:
  // The window closed (cancel, close box): the runner's closing event.
  void closed(const QString& title);
  // Printing from the window ended.
  void printed(const QString& title, vantrel::documents::JobState state);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> guarded(std::function<void()> slot);
  bool makePagesUpTo(int count);
  void refresh();
  double dotsPerInch() const;
  void showZoomChoice();
  void becomeModeless();
  void tell(const QString& text);
  void printSetup();
  void printWithDialog();
  void exportWithDialog();

  JobFactory m_makeJob;
  std::unique_ptr<ReportJob> m_job;  // null once every page is made
  std::vector<Page> m_pages;
  int m_current = 0;
  int m_copies = 1;
  Zoom m_zoom = Zoom::kPageWidth;
  double m_percent = 100;  // the scale of Zoom::kPercent
  ui::Prompt& m_prompt;
  QPointer<QWidget> m_overModal;
  QPrinter m_printer;
  QLabel* m_image = nullptr;
  QScrollArea* m_scroll = nullptr;
  QLabel* m_pageLabel = nullptr;
  QComboBox* m_zoomBox = nullptr;
  QStatusBar* m_status = nullptr;
};

}  // namespace vantrel::documents
