// The MDI client area of the main window: the background colour (black,
// green for an archive copy), the logo picture centred a little left of the
// middle at a third of the height, and the company name above it.
#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace vantrel::app {

class CoverMdiArea : public QMdiArea {
  Q_OBJECT

 public:
  CoverMdiArea(const QColor& background, const QString& companyName, const QPixmap& logo,
               QWidget* parent = nullptr);

  // The name painted above the logo (Setup may have changed it).
  void setCompanyName(const QString& name);
  const QString& companyName() const { return m_companyName; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QString m_companyName;
  QPixmap m_logo;
};

}  // namespace vantrel::app
