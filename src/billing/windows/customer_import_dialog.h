// "Import QuickBooks Customers": adds the customers of the accounting
// package's address export to a CUSTOMER table in a folder the user
// chooses, from which the user copies it into the data folder. The admin
// tool opens it; it needs no data module.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vantrel::ui {
class Prompt;
}

namespace vantrel::billing {

class CustomerImportDialog : public QDialog {
  Q_OBJECT

 public:
  // `company`: the name of the company whose data is open.
  CustomerImportDialog(ui::Prompt& prompt, const QString& folder, const QString& company,
                       QWidget* parent = nullptr);

  QString folder() const;
  void setFolder(const QString& folder);
  // OK: imports, says so and closes; on a failure the dialog stays open.
  void importCustomers();

 private:
  void showInstructions();

  ui::Prompt& m_prompt;
  QLineEdit* m_folder;
  QLabel* m_instructions;
};

}  // namespace vantrel::billing
