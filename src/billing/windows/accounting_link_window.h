// "Accounting Link" (Utilities menu): the way into the export to the
// accounting package, its preview of the invoices to export and the
// journal entry report without cash receipts.
#pragma once

#include <QWidget>

namespace vantrel::db {
class DataModule;
}
namespace vantrel::documents {
class ReportRunner;
}

namespace vantrel::billing {

class AccountingLinkWindow : public QWidget {
  Q_OBJECT

 public:
  // customerByName: option 31, customers go to the package by name.
  AccountingLinkWindow(db::DataModule& data, documents::ReportRunner& reports, bool customerByName,
                       QWidget* parent = nullptr);

  // "&Export": the settings and export dialog.
  void exportInvoices();
  // "&Preview"
  void preview();
  // "&Journal Entry"
  void journalEntry();

 private:
  db::DataModule& m_data;
  documents::ReportRunner& m_reports;
  bool m_customerByName;
};

}  // namespace vantrel::billing
