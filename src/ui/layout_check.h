// What a user would find wrong with a window's layout, for the window
// tests: a bound control that lies outside what the window shows (a page
// that scrolls may be taller than the window, never wider), one cut off
// by the widget that holds it, and two that overlap. Every page of the
// window's tab widgets is looked at. The window is laid out and shown at
// the size under test by the caller.
#pragma once

#include <QSize>
#include <string>
#include <vector>

class QWidget;

namespace vantrel::ui {

// One line per fault, naming the control by its object name (the bound
// field for the kit's forms); empty when the layout is sound.
std::vector<std::string> layoutFaults(QWidget& window);

// A top-level window or dialog as it opens on a screen of `screen`: at its
// size hint, no larger than the screen, shown; then its layout faults.
std::vector<std::string> layoutFaultsOnScreen(QWidget& window, QSize screen = {1280, 800});

}  // namespace vantrel::ui
