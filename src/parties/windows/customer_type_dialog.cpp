// The customer type question.
#include "parties/windows/customer_type_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantrel::parties {

CustomerTypeDialog::CustomerTypeDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("TAskCustTypeForm");
  setWindowTitle(tr("Please Select Customer Type"));
  setModal(true);
  auto* question = new QLabel(tr("Is this the Pick Up, Delivery Customer, or Other?"), this);
  auto* group = new QGroupBox(this);
  m_pickUp = new QRadioButton(tr("&Pick Up"), group);
  m_delivery = new QRadioButton(tr("&Delivery"), group);
  m_other = new QRadioButton(tr("&Other"), group);
  m_pickUp->setChecked(true);
  auto* roles = new QVBoxLayout(group);
  roles->addWidget(m_pickUp);
  roles->addWidget(m_delivery);
  roles->addWidget(m_other);
  m_special = new QCheckBox(tr("Include Customer Special Instruction"), this);
  m_notes = new QCheckBox(tr("Include Customer Notes"), this);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question);
  layout->addWidget(group);
  layout->addWidget(m_special);
  layout->addWidget(m_notes);
  layout->addWidget(buttons);
}

CustomerTypeAnswer CustomerTypeDialog::answer() const {
  CustomerTypeAnswer a;
  a.role = m_delivery->isChecked() ? CustomerRole::kDelivery
           : m_other->isChecked()  ? CustomerRole::kOther
                                   : CustomerRole::kPickup;
  a.includeSpecialInstructions = m_special->isChecked();
  a.includeNotes = m_notes->isChecked();
  return a;
}

std::optional<CustomerTypeAnswer> askCustomerType(QWidget* parent) {
  CustomerTypeDialog dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.answer();
}

}  // namespace vantrel::parties
