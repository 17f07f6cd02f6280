/*
 * Asks for a period and whether to sort by customer, defaulting to the current month. request()
 * builds the cash journal request with the company name read from the database. ok() runs it
 * through the report runner and then accepts.
 */
#include "billing/windows/cash_journal_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/receivables_reports.h"
#include "billing/windows/customer_number_box.h"
#include "db/data_module.h"
#include "documents/report_runner.h"
#include "documents/standard_reports.h"
#include "ui/date_box.h"
#include "ui/prompt.h"

namespace vantrel::billing {

CashJournalDialog::CashJournalDialog(db::DataModule& data, documents::ReportRunner& reports, QWidget* parent)
    : QDialog(parent), m_data(data), m_reports(reports) {
  setObjectName("TfrmCashJrnlDlg");
  setWindowTitle(tr("View Cash Receipt Journal"));
  setModal(true);
  // The month is computed once from today's date. The date boxes are built on today and then moved
  // to the month's bounds.
  const Period month = currentMonth(engine::Date::today());
  m_start = new ui::DateBox(QDate::currentDate(), this);
  m_start->setEngineDate(month.from);
  m_start->setObjectName("dtpStart");
  m_end = new ui::DateBox(QDate::currentDate(), this);
  m_end->setEngineDate(month.to);
  m_end->setObjectName("dtpEnd");
  m_byCustomer = new QCheckBox(tr("Sort By Customer"), this);
  m_byCustomer->setObjectName("chkSortByCustomer");
  // Sorting by customer is the starting choice.
  m_byCustomer->setChecked(true);

  auto* form = new QFormLayout;
  form->addRow(tr("Starting Date:"), m_start);
  form->addRow(tr("Ending Date:"), m_end);
  // An empty label puts the check box in the field column, lined up under the dates.
  form->addRow(QString(), m_byCustomer);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, ui::guarded(data.prompt(), [this] { ok(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

documents::ReportRequest CashJournalDialog::request() const {
  // The start and end dates go in unchecked; an end before the start is passed through as typed.
  return cashJournalRequest(documents::companyName(m_data.database()),
                            {m_start->engineDate(), m_end->engineDate()}, m_byCustomer->isChecked());
}

void CashJournalDialog::ok() {
  // As in the aging dialog, a throw from run skips accept and keeps the dialog open.
  m_reports.run(request());
  accept();
}

}  // namespace vantrel::billing
