// Data-aware edit boxes: a line edit for any field (upper-case option;
// a character field limits the length to its width), a number box that
// shows money fields as "###,###,##0.00" while not being edited, a date box
// typed as mm/dd/yyyy where F8 puts today's date and an empty date is
// allowed, and a memo for wide text fields. Escape drops a change not yet
// written; a second Escape goes on to the window (a dialog's Cancel).
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <string>

#include "ui/bound_control.h"

namespace vantrel::ui {

class BoundLineEdit : public QLineEdit, public BoundControl {
 public:
  BoundLineEdit(DataSource& source, std::string fieldName, QWidget* parent = nullptr);

  // Typed and pasted letters become upper case (keys typed by users are upper case).
  void setUpperCase(bool upperCase);
  bool isUpperCase() const { return m_upperCase; }

  // As wide as the field's widest value (field_width.h); a layout does not
  // stretch the box beyond that.
  QSize sizeHint() const override;

 protected:
  // For the boxes built on this one: they bind once their own set-up is done.
  enum class Bind { kNow, kByDerived };
  BoundLineEdit(DataSource& source, std::string fieldName, QWidget* parent, Bind bind);

  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showValue() override;
  void writeValue() override;
  void applyReadOnly(bool readOnly) override;
  void showText(const QString& shown);

 private:
  void textEditedByUser(const QString& text);

  bool m_upperCase = false;
};

class BoundNumberEdit : public BoundLineEdit {
 public:
  BoundNumberEdit(DataSource& source, std::string fieldName, QWidget* parent = nullptr);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void showValue() override;
};

class BoundDateEdit : public BoundLineEdit {
 public:
  BoundDateEdit(DataSource& source, std::string fieldName, QWidget* parent = nullptr);

  // What F8 does: today's date into the field, starting an edit when the source allows it.
  void setToday();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class BoundMemo : public QPlainTextEdit, public BoundControl {
 public:
  BoundMemo(DataSource& source, std::string fieldName, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showValue() override;
  void writeValue() override;
  void applyReadOnly(bool readOnly) override;

 private:
  void textChangedByUser();

  QString m_shownText;  // what the memo held before the change being checked
};

}  // namespace vantrel::ui
