#include "ui/snapshot.h"

#include <QLayout>
#include <QPixmap>
#include <QWidget>
#include <stdexcept>

namespace vantrel::ui {

QImage renderWidget(QWidget& widget) {
  // A window never shown has not been laid out yet.
  widget.ensurePolished();
  if (QLayout* layout = widget.layout()) layout->activate();
  return widget.grab().toImage();
}

void renderToPng(QWidget& widget, const QString& path) {
  if (!renderWidget(widget).save(path, "PNG"))
    throw std::runtime_error("Cannot write the picture " + path.toStdString());
}

}  // namespace vantrel::ui
