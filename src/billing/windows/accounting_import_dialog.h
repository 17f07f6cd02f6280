// "Waybill To Accounting Import": the account setup (QBOOKARD) bound to a
// form, and "Continue", which extracts the invoices, shows them for review
// and, once a file was written, offers to mark the orders of the invoices
// in the file as exported.
#pragma once

#include <QDialog>
#include <memory>

#include "billing/accounting_export.h"

class QCheckBox;
class QStatusBar;

namespace vantrel::db {
class DataModule;
}
namespace vantrel::ui {
class BoundForm;
class DataSource;
}  // namespace vantrel::ui

namespace vantrel::billing {

class ExtractedDataDialog;

class AccountingImportDialog : public QDialog {
  Q_OBJECT

 public:
  // Throws engine::Error when the setup table cannot be opened.
  AccountingImportDialog(db::DataModule& data, bool customerByName, QWidget* parent = nullptr);
  ~AccountingImportDialog() override;

  // "Continue". `review` runs the review window and returns whether it was
  // left with a file written; by default it shows ExtractedDataDialog.
  void continueExport();
  using Review = std::function<bool(ExtractedDataDialog& review)>;
  void setReview(Review review) { m_review = std::move(review); }

  ui::BoundForm* form() const { return m_form; }
  QCheckBox* pickupDateBox() const { return m_pickupDate; }
  QStatusBar* statusBar() const { return m_status; }

  // "Table - QBOOKARD.DBF - Could Not Be Opened.The error was: \r" + error
  static std::string openFailureText(const std::string& error);

 protected:
  bool event(QEvent* event) override;

 private:
  db::DataModule& m_data;
  bool m_customerByName;
  std::unique_ptr<ui::DataSource> m_source;
  ui::BoundForm* m_form;
  QCheckBox* m_pickupDate;
  QStatusBar* m_status;
  Review m_review;
};

}  // namespace vantrel::billing
