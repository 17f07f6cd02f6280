/*
 * Shows a report page by page in its own window, pulling pages from a job only as far as the user
 * goes. The current page is drawn at a scale worked out from the zoom mode and the view's size.
 * Navigation, the zoom box and the shortcuts all end in showPage or setZoom, and both call refresh
 * to redraw the page and its label. Slots that can make pages go through guarded, so a failing job
 * becomes a warning. Printing and PDF export ask makeJob for a fresh job and run the whole report
 * again, and the window deletes itself after emitting closed.
 */
#include "documents/windows/report_preview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <array>

#include "documents/windows/report_printing.h"
#include "ui/prompt.h"

namespace vantrel::documents {
namespace {

// The screen resolution taken as 100 %. The fit modes and zoomPercent convert to and from it.
constexpr double kScreenDpi = 96.0;  // 100 %
// Ascending steps for zoomIn and zoomOut. The first and last are also the limits setZoomPercent
// clamps to.
constexpr std::array<int, 15> kZoomSteps = {25,  33,  50,  67,  75,  90,  100, 110,
                                            125, 150, 175, 200, 250, 300, 400};

}  // namespace

ReportPreview::ReportPreview(JobFactory makeJob, const QString& title, int copies, ui::Prompt& prompt,
                             QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_makeJob(std::move(makeJob)),
      m_copies(std::max(1, copies)),
      m_prompt(prompt) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  m_job = m_makeJob();
  // A copy count below 1 was raised to 1 above, and the printer starts with that count so the
  // print dialog shows it.
  m_printer.setCopyCount(m_copies);

  // A tool bar folds what does not fit into its extension menu, so the
  // window keeps the size it is given even on a small screen.
  auto* bar = new QToolBar(this);
  // Every tool bar action runs its slot through guarded, so a page that cannot be made turns into
  // a warning.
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
  m_zoomBox->setToolTip(tr("Ctrl+wheel or Ctrl+plus and Ctrl+minus zoom in and out"));
  // Items 0 to 2 match kPageWidth, kWholePage and kActualSize, the last shown as "100%". A fourth
  // item exists only under kPercent, shows the chosen scale and does nothing when picked.
  connect(m_zoomBox, &QComboBox::activated, this, [this](int i) {
    if (i < int(Zoom::kPercent)) guarded([this, i] { setZoom(Zoom(i)); })();
  });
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
  // The page follows the room the view has, known only once it is laid out.
  m_scroll->viewport()->installEventFilter(this);
  m_status = new QStatusBar(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(m_scroll, 1);
  layout->addWidget(m_status);

  new QShortcut(QKeySequence(Qt::Key_PageDown), this, guarded([this] { nextPage(); }));
  new QShortcut(QKeySequence(Qt::Key_PageUp), this, guarded([this] { previousPage(); }));
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), this, guarded([this] { firstPage(); }));
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_End), this, guarded([this] { lastPage(); }));
  // Closing needs no guard; the page and zoom keys use one because they may make pages or redraw.
  new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { close(); });
  // Ctrl+= zooms in as well, so plus works without Shift.
  for (QKeyCombination in : {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal})
    new QShortcut(QKeySequence(in), this, guarded([this] { zoomIn(); }));
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this, guarded([this] { zoomOut(); }));

  // showPage makes pages 1 and 2, so the label reads "Page 1 of 2+" until the end is reached.
  // refresh runs again so the label is set even when the report has no page and showPage returned
  // early.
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
      m_prompt.warning(e.what(), windowTitle().toStdString());
    }
  };
}

// Pulls pages until count exist or the job runs dry. Dropping the job at its end makes
// allPagesKnown true and stops later calls from asking it again. Returns false when fewer than
// count pages exist.
bool ReportPreview::makePagesUpTo(int count) {
  while (int(m_pages.size()) < count && m_job) {
    Page page;
    if (!m_job->nextPage(page)) {
      m_job.reset();
      break;
    }
    m_pages.push_back(std::move(page));
  }
  return int(m_pages.size()) >= count;
}

const Page& ReportPreview::page(int number) {
  makePagesUpTo(number);
  // A number past the end gives the last page made, and 0 or less gives the first.
  return m_pages.at(size_t(std::clamp(number, 1, int(m_pages.size())) - 1));
}

void ReportPreview::showPage(int number) {
  makePagesUpTo(number + 1);  // one ahead tells whether this is the last page
  if (m_pages.empty()) return;
  // On a three-page report, showPage(5) shows page 3 and showPage(0) shows page 1.
  m_current = std::clamp(number, 1, int(m_pages.size())) - 1;
  refresh();
}

void ReportPreview::lastPage() {
  // Drains the job, so the label loses its "+" and every page is kept in memory.
  makePagesUpTo(INT32_MAX);
  showPage(int(m_pages.size()));
}

void ReportPreview::setZoom(Zoom zoom) {
  m_zoom = zoom;
  showZoomChoice();
  refresh();
}

void ReportPreview::setZoomPercent(int percent) {
  // Clamped to 25..400 %, the ends of kZoomSteps.
  m_percent = std::clamp(percent, kZoomSteps.front(), kZoomSteps.back());
  setZoom(Zoom::kPercent);
}

// Derived from the drawing scale, so it gives a percentage under the fit modes too: 144 dpi reads
// as 150.
int ReportPreview::zoomPercent() const { return int(std::lround(dotsPerInch() / kScreenDpi * 100)); }

void ReportPreview::zoomIn() {
  const int now = zoomPercent();
  // Takes the first step above the current scale: 100 goes to 110, and 150 at page width goes to
  // 175. At 400 it stays at 400.
  auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [now](int step) { return step > now; });
  setZoomPercent(next == kZoomSteps.end() ? kZoomSteps.back() : *next);
}

void ReportPreview::zoomOut() {
  const int now = zoomPercent();
  // Takes the last step below the current scale: 100 goes to 90. At 25 it stays at 25.
  auto next = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [now](int step) { return step < now; });
  setZoomPercent(next == kZoomSteps.rend() ? kZoomSteps.front() : *next);
}

// The box names the fixed zooms; a chosen scale shows as its percentage.
void ReportPreview::showZoomChoice() {
  const int fixed = int(Zoom::kPercent);
  if (m_zoom == Zoom::kPercent) {
    const QString text = tr("%1%").arg(int(m_percent));
    // Adds the fourth item on first use, then only rewrites its text, e.g. "175%".
    if (m_zoomBox->count() == fixed) m_zoomBox->addItem(text);
    m_zoomBox->setItemText(fixed, text);
  } else if (m_zoomBox->count() > fixed) {
    // Leaving kPercent drops the fourth item, so the box lists only the fixed zooms.
    m_zoomBox->removeItem(fixed);
  }
  // The zoom's enum value is used as the box index, which is why the three fixed items are in enum
  // order.
  m_zoomBox->setCurrentIndex(int(m_zoom));
}

void ReportPreview::present() {
  // Only a modal widget other than this window counts. Over it the preview turns application
  // modal, so it takes input while that dialog runs its own loop.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
    m_overModal = modal;
    setWindowModality(Qt::ApplicationModal);
    // Watching the dialog lets eventFilter see it hidden; its destruction is caught separately in
    // case it goes without a hide.
    modal->installEventFilter(this);
    connect(modal, &QObject::destroyed, this, [this] { becomeModeless(); });
  }
  show();
  raise();
  activateWindow();
}

// A window's modality takes effect when it is shown: hidden and shown again.
void ReportPreview::becomeModeless() {
  // Already modeless, so the window is not hidden and shown again.
  if (windowModality() == Qt::NonModal) return;
  if (m_overModal) m_overModal->removeEventFilter(this);
  m_overModal = nullptr;
  const bool shown = isVisible();
  if (shown) hide();
  setWindowModality(Qt::NonModal);
  if (shown) show();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_scroll->viewport()) {
    // Only the fit modes depend on the viewport's size, so only they redraw on resize. Fixed
    // scales keep their image and scroll instead.
    if (event->type() == QEvent::Resize && m_zoom != Zoom::kPercent && m_zoom != Zoom::kActualSize) refresh();
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      if (wheel->modifiers() & Qt::ControlModifier) {
        const int delta = wheel->angleDelta().y();
        guarded([this, delta] { delta > 0 ? zoomIn() : zoomOut(); })();
        // Consumed so Ctrl+wheel zooms without scrolling. A wheel without Ctrl falls through and
        // scrolls the view.
        return true;
      }
    }
  } else if (watched == m_overModal && event->type() == QEvent::Hide) {
    // Queued: the dialog is still leaving its own event loop.
    QMetaObject::invokeMethod(
        this, [this] { becomeModeless(); }, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

QString ReportPreview::pageLabel() const {
  // The "+" marks that more pages may follow, as in "Page 1 of 2+" before the end is known.
  return tr("Page %1 of %2%3").arg(currentPage()).arg(m_pages.size()).arg(allPagesKnown() ? "" : "+");
}

void ReportPreview::refresh() {
  m_pageLabel->setText(pageLabel());
  if (m_pages.empty()) return;
  const double dpi = dotsPerInch();
  // Rendered at physical pixels and tagged with the device pixel ratio. On a 2x screen a 144 dpi
  // page is drawn at 288 dpi yet shown at its logical size.
  QImage image = renderPage(m_pages[size_t(m_current)], dpi * devicePixelRatioF());
  image.setDevicePixelRatio(devicePixelRatioF());
  m_image->setPixmap(QPixmap::fromImage(image));
  // The label's logical size sets how far the scroll area scrolls.
  m_image->resize(image.size() / devicePixelRatioF());
}

double ReportPreview::dotsPerInch() const {
  if (m_pages.empty()) return kScreenDpi;
  const Page& p = m_pages[size_t(m_current)];
  const QSize view = m_scroll->viewport()->size();
  // The page width is taken in 72nds of an inch, and 24 pixels of the view are kept free. A
  // 300-wide page in a 624-pixel view gives 600 / (300 / 72) = 144 dpi.
  const double pageWidth = (view.width() - 24) / (p.width / 72.0);
  switch (m_zoom) {
    case Zoom::kPageWidth:
      // Never below 24 dpi, so a very small view still draws the page.
      return std::max(24.0, pageWidth);
    case Zoom::kWholePage:
      // Takes the smaller of the width fit and the height fit, so the whole page stays in view.
      return std::max(24.0, std::min(pageWidth, (view.height() - 24) / (p.height / 72.0)));
    case Zoom::kActualSize:
      return kScreenDpi;
    case Zoom::kPercent:
      return kScreenDpi * m_percent / 100.0;
  }
  return kScreenDpi;
}

void ReportPreview::tell(const QString& text) {
  m_status->showMessage(text);
  // Shown both in the window's status bar and through the prompt.
  m_prompt.notify(text.toStdString());
}

int ReportPreview::exportPdf(const QString& path) {
  // A fresh job, so the PDF holds every page, whatever the window has made so far.
  auto job = m_makeJob();
  const int pages = writePdf(*job, path, windowTitle());
  const QString where = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  tell(pages == 1 ? tr("PDF written to %1 (1 page)").arg(where)
                  : tr("PDF written to %1 (%2 pages)").arg(where).arg(pages));
  return pages;
}

JobState ReportPreview::print() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  JobState state = printReport(m_makeJob, m_printer, m_printer.copyCount(), windowTitle(), {},
                               [](int) { QApplication::processEvents(); });
  QApplication::restoreOverrideCursor();
  if (state == JobState::kCompleted) tell(tr("Sent to the printer %1").arg(m_printer.printerName()));
  // Emitted for every outcome, failures and cancels included. The desktop viewer maps it to the
  // runner's closed callback.
  emit printed(windowTitle(), state);
  return state;
}

void ReportPreview::printSetup() {
  QPrintDialog dialog(&m_printer, this);
  dialog.setWindowTitle(tr("Print Setup"));
  // The file option is hidden here; PDF files come from Export PDF.
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.exec();  // the chosen printer and copies stay for Print
}

void ReportPreview::printWithDialog() {
  QPrintDialog dialog(&m_printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  JobState state = print();
  // Only a failure warns. A completed print was already announced by print(), and a cancelled one
  // says nothing.
  if (state == JobState::kFailed)
    m_prompt.warning(tr("The report could not be printed on %1.").arg(m_printer.printerName()).toStdString(),
                     windowTitle().toStdString());
}

void ReportPreview::exportWithDialog() {
  QString path = QFileDialog::getSaveFileName(
      this, tr("Export PDF"), windowTitle().section(" - ", 0, 0) + ".pdf", tr("PDF files (*.pdf)"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  guarded([this, path] { exportPdf(path); })();
}

void ReportPreview::closeEvent(QCloseEvent* event) {
  // Emitted before the close is accepted. With WA_DeleteOnClose the window is then deleted, which
  // empties the QPointers watching it.
  emit closed(windowTitle());
  event->accept();
}

}  // namespace vantrel::documents
