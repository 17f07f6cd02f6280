/*
 * A criteria date box that converts between QDate and engine::Date and puts today's date in on a
 * plain F8.
 */
#include "ui/date_box.h"

#include <QKeyEvent>

namespace vantrel::ui {

DateBox::DateBox(QDate date, QWidget* parent) : QDateEdit(date, parent) {
  setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  setCalendarPopup(true);
}

engine::Date DateBox::engineDate() const {
  const QDate d = date();
  return engine::Date::fromYmd(d.year(), d.month(), d.day());
}

void DateBox::setEngineDate(engine::Date date) {
  // An empty engine date leaves the shown date unchanged.
  if (!date.isEmpty()) setDate(QDate(date.year(), date.month(), date.day()));
}

void DateBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F8 && event->modifiers() == Qt::NoModifier) {
    setDate(QDate::currentDate());
    event->accept();
    return;
  }
  QDateEdit::keyPressEvent(event);
}

}  // namespace vantrel::ui
