// "Customer Listing": the customer list report over a range of customer
// numbers, sorted by account number or by name, previewed through the
// report runner (a site's C_CLIST over the shipped B_CLIST).
#pragma once

#include <QDialog>

#include "documents/report_request.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::documents {
class ReportRunner;
}

namespace vantrel::parties {

class CustomerListingDialog : public QDialog {
  Q_OBJECT

 public:
  CustomerListingDialog(db::DataModule& data, documents::ReportRunner& reports, QWidget* parent = nullptr);

  // The runner's request for what the dialog shows now.
  documents::ReportRequest request() const;
  // "&Preview".
  void preview();

  QLineEdit* fromBox() const { return m_from; }
  QLineEdit* toBox() const { return m_to; }
  QRadioButton* byAccountButton() const { return m_byAccount; }
  QRadioButton* byNameButton() const { return m_byName; }
  QLabel* rangeLabel() const { return m_rangeLabel; }

 private:
  db::DataModule& m_data;
  documents::ReportRunner& m_reports;
  QLineEdit* m_from;
  QLineEdit* m_to;
  QRadioButton* m_byAccount;
  QRadioButton* m_byName;
  QLabel* m_rangeLabel;
};

// The main window's opener: runs the dialog modally.
void openCustomerListing(db::DataModule& data, documents::ReportRunner& reports, QWidget* parent);

}  // namespace vantrel::parties
