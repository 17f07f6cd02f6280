// Pictures of windows for review: renders a widget (a whole window, a
// dialog, an MDI child) as it would appear on screen into a PNG file. Works
// on the offscreen platform (QT_QPA_PLATFORM=offscreen), so windows can be
// looked at from a build without a display.
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace vantrel::ui {

// The widget at its current size, laid out first when it was never shown.
QImage renderWidget(QWidget& widget);
// Writes renderWidget() as PNG; throws std::runtime_error naming the file
// when it cannot be written.
void renderToPng(QWidget& widget, const QString& path);

}  // namespace vantrel::ui
