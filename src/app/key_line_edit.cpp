/*
 * Builds the key boxes, whose validator upper-cases every edit before Qt checks it, and the wait
 * cursor that holds Qt's override cursor from construction until destruction.
 */
#include "app/key_line_edit.h"

#include <QApplication>
#include <QValidator>

namespace vantrel::app {
namespace {

class UpperCase : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites the text in place and accepts anything, so the length cap comes only from
  // setMaxLength.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

}  // namespace

QLineEdit* newKeyLineEdit(const char* objectName, int maxLength, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(objectName);
  edit->setMaxLength(maxLength);
  edit->setValidator(new UpperCase(edit));
  return edit;
}

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

}  // namespace vantrel::app
