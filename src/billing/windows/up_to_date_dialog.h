// "Up To Date Dialog": which orders a multi or batch run picks: those up
// to a day, of one customer or "ALL", flagged "X" at once or not, sorted by
// division where the company works with divisions.
#pragma once

#include <QDialog>

#include "billing/invoice_candidates.h"

class QCheckBox;
class QLineEdit;

namespace vantrel::ui {
class DateBox;
}

namespace vantrel::billing {

struct InvoiceContext;

class UpToDateDialog : public QDialog {
  Q_OBJECT

 public:
  UpToDateDialog(InvoiceContext& context, bool divisions, QWidget* parent = nullptr);

  InvoiceCriteria criteria() const;

  ui::DateBox* upToBox() const { return m_upTo; }
  QLineEdit* customerBox() const { return m_customer; }
  QCheckBox* addXBox() const { return m_addX; }
  QCheckBox* byDivisionBox() const { return m_byDivision; }

 private:
  InvoiceContext& m_ctx;
  ui::DateBox* m_upTo;
  QLineEdit* m_customer;
  QCheckBox* m_addX;
  QCheckBox* m_byDivision;
};

}  // namespace vantrel::billing
