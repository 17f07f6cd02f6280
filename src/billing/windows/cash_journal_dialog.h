// "View Cash Receipt Journal": the payments of a period, sorted by customer
// or by payment reference, previewed through the report runner.
#pragma once

#include <QDialog>

#include "documents/report_request.h"

class QCheckBox;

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

class CashJournalDialog : public QDialog {
  Q_OBJECT

 public:
  CashJournalDialog(db::DataModule& data, documents::ReportRunner& reports, QWidget* parent = nullptr);

  documents::ReportRequest request() const;
  // OK: runs the journal and closes.
  void ok();

  ui::DateBox* startBox() const { return m_start; }
  ui::DateBox* endBox() const { return m_end; }
  QCheckBox* byCustomerBox() const { return m_byCustomer; }

 private:
  db::DataModule& m_data;
  documents::ReportRunner& m_reports;
  ui::DateBox* m_start;
  ui::DateBox* m_end;
  QCheckBox* m_byCustomer;
};

}  // namespace vantrel::billing
