/*
 * A preview window that makes the pages of a report job lazily. Pages are pulled from m_job only
 * as far as navigation needs and are kept in m_pages. The job is dropped once it runs out. The
 * current page is rendered to an image at a resolution chosen by the zoom mode and shown in a
 * scroll area. Printing and PDF export hand the job factory to printReport, or a newly made job to
 * writePdf, instead of using the cached pages. Slots are wrapped by guarded, so an exception from
 * making a page becomes a warning box.
 */
#include "documents/report_preview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace vantrel::documents {

ReportPreview::ReportPreview(JobFactory makeJob, const QString& title, int copies, QWidget* parent)
    : QWidget(parent, Qt::Window), m_makeJob(std::move(makeJob)), m_copies(std::max(1, copies)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  // This first job only feeds the preview's pages.
  m_job = m_makeJob();
  m_printer.setCopyCount(m_copies);

  // A tool bar folds what does not fit into its extension menu, so the
  // window keeps the size it is given even on a small screen.
  auto* bar = new QToolBar(this);
  // Every tool bar action runs through guarded.
  auto action = [&](const QString& text, const QString& tip, auto slot) {
    QAction* a = bar->addAction(text, this, guarded(slot));
    a->setToolTip(tip);
    return a;
  };
  action(tr("|<"), tr("First page"), [this] { firstPage(); });
  action(tr("<"), tr("Previous page (Page Up)"), [this] { previousPage(); });
  m_pageLabel = new QLabel(this);
  m_pageLabel->setMinimumWidth(100);
  m_pageLabel->setAlignment(Qt::AlignCenter);
  bar->addWidget(m_pageLabel);
  action(tr(">"), tr("Next page (Page Down)"), [this] { nextPage(); });
  action(tr(">|"), tr("Last page"), [this] { lastPage(); });
  bar->addSeparator();
  m_zoomBox = new QComboBox(this);
  m_zoomBox->addItems({tr("Page Width"), tr("Whole Page"), tr("100%")});
  connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
          [this](int i) { guarded([this, i] { setZoom(Zoom(i)); })(); });
  bar->addWidget(m_zoomBox);
  bar->addSeparator();
  action(tr("Print Set&up..."), tr("Choose the printer and copies"), [this] { printSetup(); });
  action(tr("&Print..."), tr("Print the report"), [this] { printWithDialog(); });
  action(tr("&Export PDF..."), tr("Save the report as a PDF file"), [this] { exportWithDialog(); });
  action(tr("&Cancel"), tr("Close the preview"), [this] { close(); });

  m_scroll = new QScrollArea(this);
  m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  m_scroll->setBackgroundRole(QPalette::Dark);
  m_image = new QLabel;
  m_image->setAlignment(Qt::AlignCenter);
  m_scroll->setWidget(m_image);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(m_scroll, 1);

  new QShortcut(QKeySequence(Qt::Key_PageDown), this, guarded([this] { nextPage(); }));
  new QShortcut(QKeySequence(Qt::Key_PageUp), this, guarded([this] { previousPage(); }));
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), this, guarded([this] { firstPage(); }));
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_End), this, guarded([this] { lastPage(); }));
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });

  // showPage returns early when the report has no pages, so the refresh after it still sets the
  // page label.
  showPage(1);
  refresh();
}

ReportPreview::~ReportPreview() = default;

// Qt does not catch exceptions from slots: a page that cannot be made (a
// table gone or locked away while the window is open) is shown and the
// window stays usable.
std::function<void()> ReportPreview::guarded(std::function<void()> slot) {
  return [this, slot = std::move(slot)] {
    try {
      slot();
    } catch (const std::exception& e) {
      QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
    }
  };
}

bool ReportPreview::makePagesUpTo(int count) {
  // Stops once enough pages exist or the job is used up.
  while (int(m_pages.size()) < count && m_job) {
    Page page;
    if (!m_job->nextPage(page)) {
      // With the job released, later calls make no more pages.
      m_job.reset();
      break;
    }
    m_pages.push_back(std::move(page));
  }
  // True only if the requested page exists.
  return int(m_pages.size()) >= count;
}

const Page& ReportPreview::page(int number) {
  makePagesUpTo(number);
  return m_pages.at(size_t(std::clamp(number, 1, int(m_pages.size())) - 1));
}

void ReportPreview::showPage(int number) {
  // Asks for one page ahead, so the label can tell whether this is the last page.
  makePagesUpTo(number + 1);  // one ahead tells whether this is the last page
  if (m_pages.empty()) return;
  m_current = std::clamp(number, 1, int(m_pages.size())) - 1;
  refresh();
}

void ReportPreview::lastPage() {
  // Runs the job to its end, so the last page is known.
  makePagesUpTo(INT32_MAX);
  showPage(int(m_pages.size()));
}

void ReportPreview::setZoom(Zoom zoom) {
  m_zoom = zoom;
  // Keeps the box in step when the zoom is set other than from the box itself.
  if (m_zoomBox->currentIndex() != int(zoom)) m_zoomBox->setCurrentIndex(int(zoom));
  refresh();
}

QString ReportPreview::pageLabel() const {
  // The "+" shows that more pages may follow, as in "Page 2 of 3+".
  return tr("Page %1 of %2%3").arg(currentPage()).arg(m_pages.size()).arg(allPagesKnown() ? "" : "+");
}

void ReportPreview::refresh() {
  m_pageLabel->setText(pageLabel());
  if (m_pages.empty()) return;
  const Page& p = m_pages[size_t(m_current)];
  QSize view = m_scroll->viewport()->size();
  double dpi = 96.0;
  // Fits the page width less 24 px: a viewport 840 px wide and a 612 pt (8.5 in) page give (840 −
  // 24)/8.5 = 96 dpi. The result is never below 24 dpi.
  if (m_zoom == Zoom::kPageWidth) dpi = std::max(24.0, (view.width() - 24) / (p.width / 72.0));
  if (m_zoom == Zoom::kWholePage)
    dpi = std::max(
        24.0, std::min((view.width() - 24) / (p.width / 72.0), (view.height() - 24) / (p.height / 72.0)));
  // Rendered in device pixels and marked with the pixel ratio, so it is sharp on high-density
  // screens. The label is then sized in logical pixels.
  QImage image = renderPage(p, dpi * devicePixelRatioF());
  image.setDevicePixelRatio(devicePixelRatioF());
  m_image->setPixmap(QPixmap::fromImage(image));
  m_image->resize(image.size() / devicePixelRatioF());
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Actual size does not depend on the viewport, so resizing does not redraw it.
  if (m_zoom != Zoom::kActualSize) refresh();
}

int ReportPreview::exportPdf(const QString& path) {
  auto job = m_makeJob();
  // A new job, so the preview's cached pages and its partly used job stay as they are.
  return writePdf(*job, path, windowTitle());
}

JobState ReportPreview::print() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The progress callback keeps the application processing events while pages go to the printer.
  JobState state = printReport(m_makeJob, m_printer, m_printer.copyCount(), windowTitle(), {},
                               [](int) { QApplication::processEvents(); });
  QApplication::restoreOverrideCursor();
  emit printed(windowTitle(), state);
  return state;
}

void ReportPreview::printSetup() {
  QPrintDialog dialog(&m_printer, this);
  dialog.setWindowTitle(tr("Print Setup"));
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  // The dialog's result is not checked: its settings are written into m_printer either way.
  dialog.exec();  // the chosen printer and copies stay for Print
}

void ReportPreview::printWithDialog() {
  QPrintDialog dialog(&m_printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  JobState state = print();
  if (state == JobState::kFailed)
    QMessageBox::warning(this, windowTitle(),
                         tr("The report could not be printed on %1.").arg(m_printer.printerName()));
}

void ReportPreview::exportWithDialog() {
  QString path = QFileDialog::getSaveFileName(
      this, tr("Export PDF"), windowTitle().section(" - ", 0, 0) + ".pdf", tr("PDF files (*.pdf)"));
  if (path.isEmpty()) return;
  try {
    exportPdf(path);
  } catch (const std::exception& e) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(e.what()));
  }
}

void ReportPreview::closeEvent(QCloseEvent* event) {
  // Announced before the window closes and is deleted.
  emit closed(windowTitle());
  event->accept();
}

}  // namespace vantrel::documents
