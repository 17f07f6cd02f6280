// "Journal Entry Report": the journal entries of the invoices of a period.
// From the Accounting menu it includes the cash received in the period;
// the accounting link's window opens it without.
#pragma once

#include <QDialog>

#include "documents/report_request.h"

namespace vantrel::db {
class DataModule;
}
namespace vantrel::documents {
class ReportRunner;
}
namespace vantrel::ui {
class DateBox;
}

namespace vantrel::billing {

class JournalEntryDialog : public QDialog {
  Q_OBJECT

 public:
  enum class CashReceipts { kIncluded, kLeftOut };

  JournalEntryDialog(db::DataModule& data, documents::ReportRunner& reports, CashReceipts cash,
                     QWidget* parent = nullptr);

  // The request for what the boxes hold, with the cash received summed now.
  documents::ReportRequest request() const;
  // "&Preview".
  void preview();

  ui::DateBox* fromBox() const { return m_from; }
  ui::DateBox* toBox() const { return m_to; }

 private:
  db::DataModule& m_data;
  documents::ReportRunner& m_reports;
  CashReceipts m_cash;
  ui::DateBox* m_from;
  ui::DateBox* m_to;
};

}  // namespace vantrel::billing
