// "Please Select Customer Type": asked after a customer was chosen for a
// new order. The answer says whether the customer is the pickup, the
// delivery or another party of the order, and whether its special
// instructions and notes go along; copyCustomerIntoOrder acts on it.
#pragma once

#include <QDialog>
#include <optional>

#include "parties/customer_into_order.h"

class QCheckBox;
class QRadioButton;

namespace vantrel::parties {

class CustomerTypeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CustomerTypeDialog(QWidget* parent = nullptr);

  // What the buttons and boxes say now.
  CustomerTypeAnswer answer() const;

  QRadioButton* pickUpButton() const { return m_pickUp; }
  QRadioButton* deliveryButton() const { return m_delivery; }
  QRadioButton* otherButton() const { return m_other; }
  QCheckBox* specialInstructionsBox() const { return m_special; }
  QCheckBox* notesBox() const { return m_notes; }

 private:
  QRadioButton* m_pickUp;
  QRadioButton* m_delivery;
  QRadioButton* m_other;
  QCheckBox* m_special;
  QCheckBox* m_notes;
};

// Runs the question modally; nullopt when it was cancelled.
std::optional<CustomerTypeAnswer> askCustomerType(QWidget* parent);

}  // namespace vantrel::parties
