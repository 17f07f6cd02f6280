/*
 * Draws a logo and the company name on the main window's MDI background, over what QMdiArea
 * paints. Changing the name or scrolling repaints the viewport so the drawing stays in place.
 */
#include "app/cover_mdi_area.h"

#include <QPainter>

namespace vantrel::app {

CoverMdiArea::CoverMdiArea(const QColor& background, const QString& companyName, const QPixmap& logo,
                           QWidget* parent)
    : QMdiArea(parent), m_companyName(companyName), m_logo(logo) {
  setBackground(background);
}

void CoverMdiArea::setCompanyName(const QString& name) {
  m_companyName = name;
  viewport()->update();
}

void CoverMdiArea::paintEvent(QPaintEvent* event) {
  QMdiArea::paintEvent(event);
  QPainter p(viewport());
  const int width = viewport()->width();
  const int height = viewport()->height();
  int logoTop = height / 3;
  // The logo's left edge is centred, then shifted 10 pixels left, with its top at a third of the
  // height. E.g. width 900 and a logo 200 wide give x = 340.
  if (!m_logo.isNull()) p.drawPixmap((width - m_logo.width()) / 2 - 10, logoTop, m_logo);
  if (m_companyName.isEmpty()) return;
  QFont font = p.font();
  font.setPointSize(20);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  int textWidth = p.fontMetrics().horizontalAdvance(m_companyName);
  // The text sits 40 pixels above the logo's top. Its x uses 1.3 times the measured width, which
  // moves it left of true centre: width 900 and text 300 give x = 255.
  p.drawText(static_cast<int>((width - 1.3 * textWidth) / 2), logoTop - 40, m_companyName);
}

void CoverMdiArea::scrollContentsBy(int dx, int dy) {
  QMdiArea::scrollContentsBy(dx, dy);
  viewport()->update();
}

}  // namespace vantrel::app
