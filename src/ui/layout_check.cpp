/*
 * Walks a window's widget tree and reports, as text lines, bound controls that fall outside the
 * reachable area, are clipped by an enclosing widget, or overlap another control on the same page.
 * checkShownControls makes one pass over whatever is shown right now. layoutFaults runs that pass
 * for the current state and once more for each hidden tab page of every visible tab widget, then
 * sorts the lines and removes duplicates. layoutFaultsOnScreen sizes and shows the window before
 * checking.
 */
#include "ui/layout_check.h"

#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <map>

#include "ui/bound_control.h"

namespace vantrel::ui {
namespace {

std::string nameOf(const QWidget& w) {
  if (!w.objectName().isEmpty()) return w.objectName().toStdString();
  // Falls back to the class name when the widget has no object name.
  return w.metaObject()->className();
}

// Writes x,y WxH, e.g. "350,10 100x20", the form the fault lines carry.
std::string rectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The page a control is shown on: the widget of the nearest scroll area
// around it, or the window.
QWidget* pageOf(QWidget& control, QWidget& window) {
  for (QWidget* w = control.parentWidget(); w && w != &window; w = w->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) return scroll->widget();
  }
  return &window;
}

// What of `page` the user can reach: all of the window; on a scrolling page
// its whole height but only the width the scroll area shows.
QRect reachable(QWidget& page, QWidget& window) {
  if (&page == &window) return window.rect();
  QWidget* viewport = page.parentWidget();
  // The scroll area's widget sits inside its viewport, so the viewport's width limits what shows
  // sideways, while the page's full height counts. Example: in a 300x200 scroll area, a 260x900
  // page keeps a box at 10,800 within reach, but on a 900-wide page a box at 700,10 lies past the
  // viewport.
  return QRect(0, 0, viewport ? viewport->width() : page.width(), page.height());
}

void checkShownControls(QWidget& window, std::vector<std::string>& faults) {
  std::map<QWidget*, std::vector<std::pair<QWidget*, QRect>>> byPage;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    // Only controls deriving from BoundControl and visible within the window count. Controls on
    // hidden tab pages are skipped, because their page is hidden.
    if (!dynamic_cast<BoundControl*>(w) || !w->isVisibleTo(&window)) continue;
    QWidget* page = pageOf(*w, window);
    // The position is mapped into page coordinates, so the reach test and the overlap test share
    // one frame per page.
    const QRect onPage(w->mapTo(page, QPoint(0, 0)), w->size());
    if (!reachable(*page, window).contains(onPage))
      faults.push_back(nameOf(*w) + " lies outside the window at " + rectText(onPage));
    // Up to the page: a control the page itself cuts lies outside, said above.
    for (QWidget* c = w; c->parentWidget() && c->parentWidget() != page; c = c->parentWidget()) {
      // Each step compares a widget's geometry with its parent's rect. The loop stops at the first
      // clipping ancestor, so one control gives at most one cut-off line.
      if (!c->parentWidget()->rect().contains(c->geometry())) {
        faults.push_back(nameOf(*w) + " is cut off by " + nameOf(*c->parentWidget()) + " at " +
                         rectText(c->geometry()));
        break;
      }
    }
    // Controls are grouped by page, so controls on different scroll pages, which share no
    // coordinate frame, are never compared.
    byPage[page].emplace_back(w, onPage);
  }
  for (const auto& [page, controls] : byPage) {
    for (size_t i = 0; i < controls.size(); ++i) {
      for (size_t j = i + 1; j < controls.size(); ++j) {
        // Only pairs with i < j are tested, so each overlap is reported once, named in the order
        // findChildren returned the two controls.
        if (controls[i].second.intersects(controls[j].second))
          faults.push_back(nameOf(*controls[i].first) + " overlaps " + nameOf(*controls[j].first));
      }
    }
  }
}

}  // namespace

std::vector<std::string> layoutFaults(QWidget& window) {
  std::vector<std::string> faults;
  checkShownControls(window, faults);
  for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
    if (!tabs->isVisibleTo(&window)) continue;
    const int shown = tabs->currentIndex();
    for (int i = 0; i < tabs->count(); ++i) {
      // Each hidden page is made current and events are processed, so its layout settles and its
      // controls become visible to the pass.
      if (i == shown || !tabs->isTabVisible(i)) continue;
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      checkShownControls(window, faults);
    }
    // Restores the tab that was shown before, leaving the window as the caller had it.
    tabs->setCurrentIndex(shown);
    QApplication::processEvents();
  }
  // Every pass rechecks pages that did not change, so repeats are dropped here. The result is in
  // sorted order, not the order the faults were found.
  std::sort(faults.begin(), faults.end());
  faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
  return faults;
}

std::vector<std::string> layoutFaultsOnScreen(QWidget& window, QSize screen) {
  // Uses the size hint capped by the screen, but never below the minimum size hint, which wins
  // even when it exceeds the screen.
  window.resize(window.sizeHint().boundedTo(screen).expandedTo(window.minimumSizeHint()));
  window.show();
  QApplication::processEvents();
  return layoutFaults(window);
}

}  // namespace vantrel::ui
