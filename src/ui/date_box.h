// DateBox: a date typed as mm/dd/yyyy in a window's criteria (not bound to
// a field), with a calendar to pick from; F8 puts today's date, as in the
// bound date boxes.
#pragma once

#include <QDateEdit>

#include "engine/date.h"

namespace vantrel::ui {

class DateBox : public QDateEdit {
 public:
  explicit DateBox(QDate date = QDate::currentDate(), QWidget* parent = nullptr);

  engine::Date engineDate() const;
  void setEngineDate(engine::Date date);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vantrel::ui
