/*
 * Restores and keeps the places of MDI child windows and of the main window in the user settings.
 * placeWindow reads a child's stored rectangle, or its natural size when none is stored, and fits
 * it into the area's viewport. It then attaches a PlaceKeeper that writes the rectangle back as
 * the child moves, resizes or closes.
 */
#include "ui/window_places.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <algorithm>

#include "ui/user_settings.h"

namespace vantrel::ui {
namespace {

// Places are kept per user and per window key; an empty user with key K gives "Windows/-/K".
QString childKey(const QString& key, const QString& user) {
  // An empty user (no login screen) is one user of its own.
  return QStringLiteral("Windows/%1/%2").arg(user.isEmpty() ? QStringLiteral("-") : user, key);
}

// Writes the child's place whenever the user moves or sizes it, and when it closes.
class PlaceKeeper : public QObject {
 public:
  PlaceKeeper(QMdiSubWindow& window, QString settingsKey)
      : QObject(&window), m_window(window), m_key(std::move(settingsKey)) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &m_window) {
      switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Close:
          remember();
          break;
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void remember() {
    // A minimised or maximised child keeps the place it returns to.
    if (!m_window.isVisible() || m_window.isMinimized() || m_window.isMaximized()) return;
    userSettings().setValue(m_key, m_window.geometry());
  }

  QMdiSubWindow& m_window;
  QString m_key;
};

}  // namespace

// Shrinks wanted to fit the area, then slides it inside. For a 1000x700 area, a 400x300 rectangle
// at x 900 moves to x 600. Bounding the size first keeps each clamp's upper limit at or above
// zero.
QRect fitInside(const QRect& wanted, const QSize& area) {
  if (area.isEmpty()) return wanted;
  QRect place(wanted.topLeft(), wanted.size().boundedTo(area));
  place.moveLeft(std::clamp(place.left(), 0, area.width() - place.width()));
  place.moveTop(std::clamp(place.top(), 0, area.height() - place.height()));
  return place;
}

void placeWindow(QMdiSubWindow& window, const QString& key, const QString& user) {
  const QString settingsKey = childKey(key, user);
  QRect wanted = userSettings().value(settingsKey).toRect();
  // With nothing stored, the child takes its size hint, but at least its minimum size hint.
  if (!wanted.isValid()) {
    window.adjustSize();
    wanted = QRect(window.pos(), window.sizeHint().expandedTo(window.minimumSizeHint()));
  }
  QMdiArea* area = window.mdiArea();
  window.setGeometry(fitInside(wanted, area ? area->viewport()->size() : QSize()));
  new PlaceKeeper(window, settingsKey);
}

bool restoreMainWindow(QWidget& window) {
  const QByteArray geometry = userSettings().value("MainWindow/geometry").toByteArray();
  // Returns false when nothing is stored or Qt cannot restore what is stored.
  return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

void saveMainWindow(const QWidget& window) {
  userSettings().setValue("MainWindow/geometry", window.saveGeometry());
}

}  // namespace vantrel::ui
