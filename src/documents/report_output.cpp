/*
 * Turns laid-out pages into output. paintPage draws each page item with a QPainter, scaling point
 * coordinates (1/72 inch) by dpi/72. renderPage uses it to paint a white image for previews.
 * writePdf pulls pages from one or more jobs in turn and paints each one on a PDF page sized to
 * that page. Pages come from the jobs only on demand, so the first page is fetched before the PDF
 * painter starts, and its size gives the writer its first paper.
 */
#include "documents/report_output.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace vantrel::documents {

const char* jobStateName(JobState state) {
  switch (state) {
    case JobState::kNotStarted:
      return "not started";
    case JobState::kInProgress:
      return "in progress";
    case JobState::kCompleted:
      return "completed";
    case JobState::kFailed:
      return "failed";
    case JobState::kCancelled:
      return "cancelled";
    case JobState::kHalted:
      return "halted";
  }
  // Reached only for a value outside the listed enumerators, since every one of them returns
  // above.
  return "?";
}

void paintPage(QPainter& painter, const Page& page, double dpi) {
  // Points to device pixels: at 600 dpi k = 600/72 ≈ 8.33, so a 10 pt wide box becomes about 83
  // pixels.
  const double k = dpi / 72.0;
  auto scaled = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
  // Saved and restored around the loop so the pens, brushes, fonts and hints set here do not stay
  // on the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const PageItem& item : page.items) {
    switch (item.kind) {
      case PageItem::Kind::kText:
        painter.setPen(item.color);
        painter.setFont(item.font);
        painter.drawText(scaled(item.rect), item.flags, item.text);
        break;
      case PageItem::Kind::kLine:
        // At least one device pixel wide, so thin rules stay visible: at 96 dpi a 0.5 pt line
        // would be 0.67 px and is drawn as 1.
        painter.setPen(QPen(item.color, std::max(item.penWidth * k, 1.0), Qt::SolidLine, Qt::FlatCap));
        // For a line the rect holds its two ends, top-left to bottom-right, not a box.
        painter.drawLine(QPointF(item.rect.left() * k, item.rect.top() * k),
                         QPointF(item.rect.right() * k, item.rect.bottom() * k));
        break;
      case PageItem::Kind::kRect:
        // A pen width of zero or less draws no outline, only the fill.
        painter.setPen(item.penWidth > 0
                           ? QPen(item.color, item.penWidth * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                           : QPen(Qt::NoPen));
        painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(scaled(item.rect));
        // The brush is cleared after each box so it never carries over to a later item.
        painter.setBrush(Qt::NoBrush);
        break;
      case PageItem::Kind::kImage:
        painter.drawImage(scaled(item.rect), item.image);
        break;
    }
  }
  painter.restore();
}

QImage renderPage(const Page& page, double dpi) {
  // Pixel size from points: a 612 × 792 pt page at 96 dpi gives 816 × 1056 pixels.
  QImage image(int(std::lround(page.width * dpi / 72.0)), int(std::lround(page.height * dpi / 72.0)),
               QImage::Format_RGB32);
  // Dots per metre, so text sized in points gets the matching pixel size on the image: 96 dpi is
  // about 3780.
  int dpm = int(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  // A new QImage holds undefined pixels, so it is filled white before painting.
  image.fill(Qt::white);
  QPainter painter(&image);
  paintPage(painter, page, dpi);
  return image;
}

QPageLayout pageLayoutOf(const Page& page) {
  QPageSize size(QSizeF(page.width, page.height), QPageSize::Point, QString(), QPageSize::ExactMatch);
  return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

int writePdf(ReportJob& job, const QString& path, const QString& title) {
  return writePdf(std::vector<ReportJob*>{&job}, path, title);
}

int writePdf(const std::vector<ReportJob*>& jobs, const QString& path, const QString& title) {
  Page page;
  size_t current = 0;
  // The next page of the jobs in turn; false after the last job's last page.
  auto next = [&] {
    for (; current < jobs.size(); ++current)
      if (jobs[current]->nextPage(page)) return true;
    return false;
  };
  // If no job yields a page, the loop below paints nothing and 0 is returned.
  bool any = next();
  QPdfWriter writer(path);
  writer.setTitle(title);
  writer.setCreator("Vantrel");
  // Pages are painted at this resolution because paintPage receives writer.resolution(), which
  // scales each point by 600/72.
  writer.setResolution(600);
  writer.setPageLayout(pageLayoutOf(page));
  QPainter painter;
  // begin fails when the file cannot be opened for writing.
  if (!painter.begin(&writer)) throw ReportError("the PDF file " + path.toStdString() + " cannot be written");
  int pages = 0;
  while (any) {
    if (pages > 0) {
      // Each later page gets its own layout before newPage, so pages of different sizes keep their
      // own paper.
      writer.setPageLayout(pageLayoutOf(page));
      writer.newPage();
    }
    paintPage(painter, page, writer.resolution());
    ++pages;
    any = next();
  }
  // end() finishes the file, and a failure there is reported like a failed start.
  if (!painter.end()) throw ReportError("the PDF file " + path.toStdString() + " could not be finished");
  return pages;
}

}  // namespace vantrel::documents
