// Where windows open. A child of the main window's MDI area opens where
// this user last left it; one never placed opens at the size its content
// asks for. Either way it is kept inside the area, so no window opens with
// its right-hand side or its buttons beyond the main window. The main
// window itself opens at the geometry it had when the program last ended
// on this desktop (the user is not known yet when it opens). Places are
// kept in the desktop user's settings (QSettings, organisation "Vantrel").
#pragma once

#include <QRect>
#include <QString>

class QMdiSubWindow;
class QWidget;

namespace vantrel::ui {

// Sizes and moves a child just added to an MDI area, and remembers its
// place under `key` for `user` whenever it is moved, resized or closed.
void placeWindow(QMdiSubWindow& window, const QString& key, const QString& user);

// The place for a window that asks for `wanted` (its remembered geometry,
// or its size hint where the area put it) inside an area of `area`: no
// larger than the area, moved in where it sticks out.
QRect fitInside(const QRect& wanted, const QSize& area);

// The main window: false when no geometry was remembered.
bool restoreMainWindow(QWidget& window);
void saveMainWindow(const QWidget& window);

}  // namespace vantrel::ui
