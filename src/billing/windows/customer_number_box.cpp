/*
 * A single-line box for customer numbers: at most eight characters, with letters typed in upper
 * case.
 */
#include "billing/windows/customer_number_box.h"

#include "ui/upper_case_typing.h"

namespace vantrel::billing {

CustomerNumberBox::CustomerNumberBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  setMaxLength(8);  // CUST_NUM
  ui::typeInUpperCase(*this);
}

}  // namespace vantrel::billing
