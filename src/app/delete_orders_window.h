// Delete Orders: every order older than a date goes, with its details, on
// a connection of its own to the data folder. Opened by the admin tool.
#pragma once

#include <QDialog>
#include <QString>

#include "ui/prompt.h"

class QDateEdit;

namespace vantrel::app {

class DeleteOrdersWindow : public QDialog {
  Q_OBJECT

 public:
  // Works on `dataFolder`, the folder the caller shows.
  DeleteOrdersWindow(QString dataFolder, ui::Prompt& prompt, QWidget* parent = nullptr);
  void setDate(const QDate& date);
  // What OK does; returns whether the orders were deleted.
  bool run();

 private:
  QString m_folder;
  ui::Prompt& m_prompt;
  QDateEdit* m_date;
};

}  // namespace vantrel::app
