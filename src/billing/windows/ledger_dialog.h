// "Customer Ledger Report Criteria Selection": one window for the customer
// ledgers (Reports menu) and the customer balances (Accounting menu): the
// invoices dated in a period for a range of customers; users of the
// read-only and satellite levels see only their own office's orders.
#pragma once

#include <QDialog>

#include "billing/receivables_reports.h"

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

class LedgerDialog : public QDialog {
  Q_OBJECT

 public:
  LedgerDialog(db::DataModule& data, documents::ReportRunner& reports, LedgerKind kind,
               QWidget* parent = nullptr);

  // The request for what the boxes hold; an empty ending customer takes the
  // starting one, in the box too.
  documents::ReportRequest request();
  // "&Preview": runs the report and closes.
  void preview();

  ui::DateBox* startBox() const { return m_start; }
  ui::DateBox* endBox() const { return m_end; }
  CustomerNumberBox* beginCustomerBox() const { return m_begin; }
  CustomerNumberBox* endCustomerBox() const { return m_endCustomer; }

 private:
  db::DataModule& m_data;
  documents::ReportRunner& m_reports;
  LedgerKind m_kind;
  ui::DateBox* m_start;
  ui::DateBox* m_end;
  CustomerNumberBox* m_begin;
  CustomerNumberBox* m_endCustomer;
};

}  // namespace vantrel::billing
