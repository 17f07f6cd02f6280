// "Account Receivable Aging Report": the open invoices of a customer range
// aged as of a date, in detail or as one total per customer.
#pragma once

#include <QDialog>

#include "documents/report_request.h"

class QCheckBox;
class QRadioButton;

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

class CustomerNumberBox;

class AgingReportDialog : public QDialog {
  Q_OBJECT

 public:
  AgingReportDialog(db::DataModule& data, documents::ReportRunner& reports, QWidget* parent = nullptr);

  // The request for what the boxes hold; an empty ending customer takes the
  // beginning one, in the box too.
  documents::ReportRequest request();
  // OK: runs the report and closes.
  void ok();

  ui::DateBox* agingDateBox() const { return m_asOf; }
  CustomerNumberBox* beginBox() const { return m_begin; }
  CustomerNumberBox* endBox() const { return m_end; }
  QRadioButton* detailButton() const { return m_detail; }
  QRadioButton* summaryButton() const { return m_summary; }
  QCheckBox* noBalanceBox() const { return m_noBalance; }

 private:
  db::DataModule& m_data;
  documents::ReportRunner& m_reports;
  ui::DateBox* m_asOf;
  CustomerNumberBox* m_begin;
  CustomerNumberBox* m_end;
  QRadioButton* m_detail;
  QRadioButton* m_summary;
  QCheckBox* m_noBalance;
};

}  // namespace vantrel::billing
