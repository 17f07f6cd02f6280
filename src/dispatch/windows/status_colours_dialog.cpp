/*
 * Builds a fixed legend dialog with one label per board row state, painted with that state's
 * colour and black text. It ends with a note and an OK button that accepts.
 */
#include "dispatch/windows/status_colours_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel::dispatch {

StatusColoursDialog::StatusColoursDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmDispatchStatInfo");
  setWindowTitle(tr("Dispatch Status Info"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Status Colors:"), this));
  // Past-due and on-time colours come from the constants the board uses. The other three colours
  // are written here and must be kept in step with the board by hand.
  const std::pair<const char*, QColor> swatches[] = {
      {"No Driver Assigned", Qt::white},        {"Past Due", kPastDueColour},
      {"No Delivery Driver / Agent", Qt::gray}, {"Delivery Past Due", QColor(0xFF, 0x00, 0xFF)},
      {"Out for Delivery", kOnTimeColour},
  };
  for (const auto& [text, colour] : swatches) {
    auto* swatch = new QLabel(tr(text), this);
    swatch->setAutoFillBackground(true);
    // Both auto-fill and the style sheet are set. colour.name() supplies the #rrggbb text.
    swatch->setStyleSheet(QString("background-color: %1; color: black; padding: 3px;").arg(colour.name()));
    layout->addWidget(swatch);
  }
  layout->addWidget(new QLabel(tr("Sign Date removes from list"), this));
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(ok);
}

}  // namespace vantrel::dispatch
