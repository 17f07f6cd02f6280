/*
 * A modal dialog with a BoundForm over the source's current record above OK and Cancel. Both
 * buttons go through the overridden accept and reject, so the source posts or cancels before the
 * dialog closes.
 */
#include "ui/record_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/bound_control.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::ui {

RecordDialog::RecordDialog(DataSource& source, const std::vector<FormField>& fields, const QString& title,
                           QWidget* parent)
    : QDialog(parent), m_source(source) {
  setWindowTitle(title);
  m_form = new BoundForm(source, fields, this);
  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(m_buttons, &QDialogButtonBox::accepted, this, &RecordDialog::accept);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &RecordDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_form);
  layout->addWidget(m_buttons);
  // Tab from the last control moves to the buttons. With no controls, there is nothing to link.
  if (!m_form->controls().empty()) QWidget::setTabOrder(m_form->controls().back()->widget(), m_buttons);
}

void RecordDialog::accept() {
  // The dialog closes only when runGuarded reports that the post went through. Otherwise it stays
  // open with the user's input.
  if (runGuarded(m_source.prompt(), [this] { m_source.post(); })) QDialog::accept();
}

void RecordDialog::reject() {
  runGuarded(m_source.prompt(), [this] { m_source.cancel(); });
  QDialog::reject();
}

}  // namespace vantrel::ui
