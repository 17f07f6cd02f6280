/*
 * Upper-cases each user edit. setText does not emit textEdited, so this never loops.
 */
#include "ui/upper_case_typing.h"

#include <QLineEdit>

namespace vantrel::ui {

void typeInUpperCase(QLineEdit& box) {
  QObject::connect(&box, &QLineEdit::textEdited, &box, [&box](const QString& text) {
    const int at = box.cursorPosition();
    box.setText(text.toUpper());
    box.setCursorPosition(at);
  });
}

}  // namespace vantrel::ui
