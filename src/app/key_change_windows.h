// The modal key utilities: Change Customer # and Change Agent # (one
// window driven by the rewrite table of each, db/key_renumbering.h) and
// Change / Delete Part # (db/part_renumbering.h).
#pragma once

#include <QDialog>

#include "app/app_context.h"
#include "db/key_renumbering.h"
#include "db/part_renumbering.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vantrel::app {

class KeyChangeWindow : public QDialog {
  Q_OBJECT

 public:
  KeyChangeWindow(AppContext& context, const db::KeyRenumbering& what, QWidget* parent = nullptr);
  // What OK does. After the question, whatever the answer, the status bar
  // shows "old ---> new" and the new box empties.
  db::RenumberOutcome change();
  QString status() const;

 private:
  void fillKeys();

  AppContext& m_ctx;
  const db::KeyRenumbering& m_what;
  QComboBox* m_old;
  QLineEdit* m_new;
  QLabel* m_status;
};

class PartNumberWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PartNumberWindow(AppContext& context, QWidget* parent = nullptr);
  // What Continue does; after a change or deletion both boxes empty.
  db::PartOutcome change();
  // Chooses the part of this number and customer in the drop-down; false when it is not there.
  bool choosePart(const QString& partNumber, const QString& customer);

 private:
  void fillParts();

  AppContext& m_ctx;
  QComboBox* m_old;
  QLineEdit* m_new;
};

}  // namespace vantrel::app
