// "Dispatch Status Info": what the board's row colours mean.
#pragma once

#include <QColor>
#include <QDialog>

namespace vantrel::dispatch {

// The board's row colours.
inline const QColor kOnTimeColour{0x00, 0xFF, 0x00};   // lime
inline const QColor kPastDueColour{0xFF, 0x00, 0x00};  // red

class StatusColoursDialog : public QDialog {
  Q_OBJECT

 public:
  explicit StatusColoursDialog(QWidget* parent = nullptr);
};

}  // namespace vantrel::dispatch
