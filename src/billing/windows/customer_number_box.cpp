#include "billing/windows/customer_number_box.h"

namespace vantrel::billing {

CustomerNumberBox::CustomerNumberBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  setMaxLength(8);  // CUST_NUM
  connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
    const int at = cursorPosition();
    setText(typed.toUpper());
    setCursorPosition(at);
  });
}

}  // namespace vantrel::billing
