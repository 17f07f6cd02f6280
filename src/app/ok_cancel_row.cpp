/*
 * Builds a right-aligned OK/Cancel row, appends it to the window's vertical layout and returns the
 * OK button; OK runs its action through ui::guarded with the prompt, while Cancel runs its
 * callback directly.
 */
#include "app/ok_cancel_row.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel::app {

QPushButton* addOkCancelRow(QWidget& window, QVBoxLayout& layout, const QString& okText, ui::Prompt& prompt,
                            std::function<void()> ok, std::function<void()> cancel) {
  auto* row = new QHBoxLayout;
  auto* okButton = new QPushButton(okText, &window);
  okButton->setObjectName("OKBtn");
  okButton->setDefault(true);
  auto* cancelButton = new QPushButton(QObject::tr("Cancel"), &window);
  cancelButton->setObjectName("CancelBtn");
  // The stretch before the buttons pushes both to the right edge of the row.
  row->addStretch();
  row->addWidget(okButton);
  row->addWidget(cancelButton);
  layout.addLayout(row);
  // Both connections use the window as their context, so they end when the window is destroyed.
  QObject::connect(okButton, &QPushButton::clicked, &window, ui::guarded(prompt, std::move(ok)));
  QObject::connect(cancelButton, &QPushButton::clicked, &window, std::move(cancel));
  return okButton;
}

}  // namespace vantrel::app
