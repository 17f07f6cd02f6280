/*
 * Builds the label dialog for customers or agents: two account boxes that upper-case as the user
 * types, an active-only check box, and OK and Cancel. OK passes the three values to
 * addressLabelsRequest and runs the result through the shared runner. It shows any thrown error
 * through the prompt and closes the window whether or not the run succeeded.
 */
#include "documents/windows/address_labels_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/report_runner.h"
#include "ui/prompt.h"

namespace vantrel::documents {

AddressLabelsWindow::AddressLabelsWindow(AddressLabelKind kind, ReportRunner& runner, ui::Prompt& prompt,
                                         QWidget* parent)
    : QWidget(parent), m_kind(kind), m_runner(runner), m_prompt(prompt) {
  const bool customers = kind == AddressLabelKind::kCustomers;
  setWindowTitle(customers ? "Customer Labels" : "Agent Label Dialog");
  // The window deletes itself when closed, so nothing in ok() may touch members after its final
  // close().
  setAttribute(Qt::WA_DeleteOnClose);
  m_from = new QLineEdit;
  m_from->setObjectName("StartAcct");
  // "ZZZ" is the default end of the account range.
  m_to = new QLineEdit("ZZZ");
  m_to->setObjectName("EndAcct");
  for (QLineEdit* box : {m_from, m_to}) {
    box->setMaxLength(8);
    // textEdited fires only on user edits, not on setText, so upper-casing here does not call
    // itself again.
    connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
      // setText moves the cursor to the end, so the position is saved first and put back after.
      const int at = box->cursorPosition();
      box->setText(text.toUpper());
      box->setCursorPosition(at);
    });
  }
  m_activeOnly = new QCheckBox("Active Customer Only");
  m_activeOnly->setObjectName("ckbxActiveOnly");

  auto* okButton = new QPushButton("OK");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &AddressLabelsWindow::ok);
  auto* cancel = new QPushButton("Cancel");
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Labels print on sheets of 20 labels, 1 by 4 inches."));
  auto* form = new QFormLayout;
  form->addRow("From Account", m_from);
  form->addRow("To Account", m_to);
  form->addRow("", m_activeOnly);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
}

void AddressLabelsWindow::ok() {
  try {
    m_runner.run(addressLabelsRequest(m_runner.folders(), m_kind, m_from->text().toStdString(),
                                      m_to->text().toStdString(), m_activeOnly->isChecked()));
  } catch (const std::exception& e) {  // a layout or table that cannot be read
    // The error carries the dialog's own title, which differs between the customer and agent
    // kinds.
    m_prompt.error(e.what(), windowTitle().toStdString());
  }
  close();
}

}  // namespace vantrel::documents
