/*
 * Implements the edit boxes on BoundControl. Each box catches key presses so that a key which
 * would change the text asks startChange first and is swallowed when refused. With a change
 * pending, Escape is taken to drop it through refresh. Changes that arrive without a key, through
 * textEdited or textChanged, start the edit at that point and are marked pending. Leaving the box
 * commits, unless the focus only went to a popup. The number and date boxes reuse the line edit
 * and bind after their own set-up, and the memo converts line breaks between the shown and stored
 * forms and refuses text that would outgrow the field.
 */
#include "ui/bound_edits.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>

#include "engine/date.h"
#include "ui/field_text.h"
#include "ui/field_width.h"
#include "ui/prompt.h"

namespace vantrel::ui {

namespace {

class UpperCaseValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Rewrites the input rather than rejecting it, so typed and pasted letters alike end up upper
  // case.
  State validate(QString& input, int&) const override {
    input = input.toUpper();
    return Acceptable;
  }
};

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Memo lines are stored with CR LF, the way the tables have always held them.
QString toStored(const QString& text) {
  QString stored = text;
  return stored.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString fromStored(const QString& text) {
  QString shown = text;
  return shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace

// --- BoundLineEdit ---

BoundLineEdit::BoundLineEdit(DataSource& source, std::string fieldName, QWidget* parent)
    : BoundLineEdit(source, std::move(fieldName), parent, Bind::kNow) {}

// bind() shows the value through the virtual showValue, and during a base constructor that call
// reaches only the base version; so derived boxes pass kByDerived and bind themselves.
BoundLineEdit::BoundLineEdit(DataSource& source, std::string fieldName, QWidget* parent, Bind bind)
    : QLineEdit(parent), BoundControl(this, source, std::move(fieldName)) {
  // Only character fields cap the length; numbers and dates are left to the field's own checks
  // when written.
  if (field().type == engine::FieldType::kCharacter) setMaxLength(field().width);
  // Maximum lets the box shrink but never grow past sizeHint.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { textEditedByUser(text); });
  if (bind == Bind::kNow) this->bind();
}

void BoundLineEdit::setUpperCase(bool upperCase) {
  m_upperCase = upperCase;
  setValidator(upperCase ? new UpperCaseValidator(this) : nullptr);
}

QSize BoundLineEdit::sizeHint() const {
  // Fields other than character fields are measured as digits.
  const bool digits = field().type != engine::FieldType::kCharacter;
  return {lineEditWidthFor(*this, fieldDisplayChars(field()), digits), QLineEdit::sizeHint().height()};
}

void BoundLineEdit::keyPressEvent(QKeyEvent* event) {
  // Without a pending change, Escape falls through to QLineEdit so the window can handle it.
  if (event->key() == Qt::Key_Escape && hasPendingChange()) {
    refresh();
    event->accept();
    return;
  }
  // A refused changing key is accepted here, so it never reaches QLineEdit and the text stays.
  if (isChangingKey(event) && !startChange()) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void BoundLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A popup such as the context menu takes the focus without the user leaving the box.
  if (event->reason() == Qt::PopupFocusReason) return;
  if (hasPendingChange()) {
    commit();
  } else {
    refresh();  // a number box goes back to its display format
  }
}

void BoundLineEdit::textEditedByUser(const QString& text) {
  if (isShowing() || !source()) return;
  // Starting the edit changes the cursor state, which shows the field's value again over the
  // user's text; the text is kept and put back.
  if (!source()->isEditing()) {
    // Changed without a key press seen here (context-menu paste, drop).
    QString typed = text;
    if (!startChange()) {
      refresh();
      return;
    }
    setText(typed);
  }
  markPending();
}

void BoundLineEdit::showText(const QString& shown) {
  // Setting the same text again would drop the selection the user's key is about to replace.
  if (shown != text()) setText(shown);
}

void BoundLineEdit::showValue() { showText(fromUtf8(ui::displayText(field(), value(), false))); }

void BoundLineEdit::writeValue() { storeTypedText(text().toStdString()); }

void BoundLineEdit::applyReadOnly(bool readOnly) { QLineEdit::setReadOnly(readOnly); }

// --- BoundNumberEdit ---

BoundNumberEdit::BoundNumberEdit(DataSource& source, std::string fieldName, QWidget* parent)
    : BoundLineEdit(source, std::move(fieldName), parent, Bind::kByDerived) {
  setAlignment(Qt::AlignRight);
  bind();
}

void BoundNumberEdit::focusInEvent(QFocusEvent* event) {
  if (!hasPendingChange()) refresh();  // plain digits to type over
  BoundLineEdit::focusInEvent(event);
}

void BoundNumberEdit::showValue() {
  // The money form is dropped only while the box is focused and changeable, so a locked box keeps
  // it even with the focus.
  bool money = source() && source()->isMoney(fieldName()) && !(hasFocus() && canChange());
  showText(fromUtf8(ui::displayText(field(), value(), money)));
}

// --- BoundDateEdit ---

BoundDateEdit::BoundDateEdit(DataSource& source, std::string fieldName, QWidget* parent)
    : BoundLineEdit(source, std::move(fieldName), parent, Bind::kByDerived) {
  // Ten characters fit mm/dd/yyyy exactly.
  setMaxLength(10);
  setPlaceholderText(QStringLiteral("mm/dd/yyyy"));
  bind();
}

void BoundDateEdit::setToday() {
  if (!startChange()) return;
  // An error from setDate is reported through the source's prompt instead of escaping the key
  // handler.
  runGuarded(source()->prompt(), [this] {
    boundCursor().setDate(fieldName(), engine::Date::today());
    refresh();
  });
}

void BoundDateEdit::keyPressEvent(QKeyEvent* event) {
  // Only a bare F8 counts; with any modifier the key goes on to the line edit.
  if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::NoModifier) {
    setToday();
    event->accept();
    return;
  }
  BoundLineEdit::keyPressEvent(event);
}

// --- BoundMemo ---

BoundMemo::BoundMemo(DataSource& source, std::string fieldName, QWidget* parent)
    : QPlainTextEdit(parent), BoundControl(this, source, std::move(fieldName)) {
  // Tab moves the focus on instead of inserting a tab character.
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { textChangedByUser(); });
  bind();
}

void BoundMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && hasPendingChange()) {
    refresh();
    event->accept();
    return;
  }
  bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Return and Enter change a memo's text too, so they also ask for the edit first.
  if ((newLine || isChangingKey(event)) && !startChange()) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void BoundMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // Unlike the line edit, the memo commits on every leaving that is not to a popup, with no
  // refresh branch.
  if (event->reason() != Qt::PopupFocusReason) commit();
}

void BoundMemo::textChangedByUser() {
  if (isShowing() || !source()) return;
  QString text = toPlainText();
  // With a width of 40, 39 characters including one line break store as 40 and are kept, while one
  // more character makes 41 and is undone.
  if (toStored(text).size() > field().width) {
    // Too long for the field: the change is refused rather than cut when stored.
    int position = textCursor().position() - (text.size() - m_shownText.size());
    // Blocking signals keeps the restore from re-entering this handler.
    const QSignalBlocker blocker(this);
    setPlainText(m_shownText);
    QTextCursor caret = textCursor();
    caret.setPosition(std::clamp(position, 0, static_cast<int>(m_shownText.size())));
    setTextCursor(caret);
    QApplication::beep();
    return;
  }
  if (!source()->isEditing()) {
    if (!startChange()) {
      refresh();
      return;
    }
    // Putting back the text that starting the edit replaced must not run this handler again.
    const QSignalBlocker blocker(this);
    setPlainText(text);
  }
  // The accepted text becomes what the next over-long change falls back to.
  m_shownText = text;
  markPending();
}

void BoundMemo::showValue() {
  // Keeps the fallback text in step with the value on screen, since a refusal restores it.
  m_shownText = fromStored(fromUtf8(ui::displayText(field(), value(), false)));
  if (m_shownText != toPlainText()) setPlainText(m_shownText);
}

void BoundMemo::writeValue() { boundCursor().setString(fieldName(), toStored(toPlainText()).toStdString()); }

void BoundMemo::applyReadOnly(bool readOnly) { QPlainTextEdit::setReadOnly(readOnly); }

}  // namespace vantrel::ui
