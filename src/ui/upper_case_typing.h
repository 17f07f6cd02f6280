// Keys users type (customer, order and agent numbers, codes) are upper
// case: a box given this turns typed and pasted letters to upper case,
// keeping the cursor where it was.
#pragma once

class QLineEdit;

namespace vantrel::ui {

void typeInUpperCase(QLineEdit& box);

}  // namespace vantrel::ui
