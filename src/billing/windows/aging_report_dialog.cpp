/*
 * Collects an aging date, a customer range, a detail or summary choice and a no-balance flag, and
 * runs the aging report. request() turns the boxes into AgingCriteria and writes the resolved
 * ending customer back into its box. ok() runs that request through the report runner and then
 * accepts.
 */
#include "billing/windows/aging_report_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "billing/receivables_reports.h"
#include "billing/windows/customer_number_box.h"
#include "db/data_module.h"
#include "documents/report_runner.h"
#include "documents/standard_reports.h"
#include "ui/date_box.h"
#include "ui/prompt.h"

namespace vantrel::billing {

AgingReportDialog::AgingReportDialog(db::DataModule& data, documents::ReportRunner& reports, QWidget* parent)
    : QDialog(parent), m_data(data), m_reports(reports) {
  setObjectName("TfrmAgingRptDlg");
  setWindowTitle(tr("Account Receivable Aging Report"));
  setModal(true);
  // The aging date starts at today.
  m_asOf = new ui::DateBox(QDate::currentDate(), this);
  m_asOf->setObjectName("dtpAgingDate");
  m_begin = new CustomerNumberBox(QString(), this);
  m_begin->setObjectName("edtBegCust");
  // The range starts from an empty beginning up to kLastCustomer, so untouched boxes cover every
  // customer.
  m_end = new CustomerNumberBox(QString::fromLatin1(kLastCustomer), this);
  m_end->setObjectName("edtEndCust");
  m_detail = new QRadioButton(tr("Detail"), this);
  m_detail->setObjectName("rbDetail");
  m_summary = new QRadioButton(tr("Summary"), this);
  m_summary->setObjectName("rbSummary");
  // The two radio buttons are moved into the group box by its layout, so they exclude each other
  // there; Detail starts checked.
  m_detail->setChecked(true);
  m_noBalance = new QCheckBox(tr("Customer with No Balance Due"), this);
  m_noBalance->setObjectName("chkNoBalance");

  auto* form = new QFormLayout;
  form->addRow(tr("Aging Date:"), m_asOf);
  form->addRow(tr("Beginning Customer:"), m_begin);
  form->addRow(tr("Ending Customer:"), m_end);
  auto* kind = new QGroupBox(this);
  auto* kindRow = new QHBoxLayout(kind);
  kindRow->addWidget(m_detail);
  kindRow->addWidget(m_summary);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK goes through ok(). Cancel rejects without building any request.
  connect(buttons, &QDialogButtonBox::accepted, this, ui::guarded(data.prompt(), [this] { ok(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(kind);
  layout->addWidget(m_noBalance);
  layout->addWidget(buttons);
}

documents::ReportRequest AgingReportDialog::request() {
  AgingCriteria c;
  c.asOf = m_asOf->engineDate();
  c.customers = customerRange(m_begin->text().toStdString(), m_end->text().toStdString());
  // The box is updated to the ending customer the report actually uses. For example, beginning
  // "ACME" with an empty ending box leaves "ACME" in both.
  m_end->setText(QString::fromStdString(c.customers.to));
  c.detail = m_detail->isChecked();
  c.withNoBalance = m_noBalance->isChecked();
  return agingRequest(documents::companyName(m_data.database()), c);
}

void AgingReportDialog::ok() {
  // The report runs before accept. If run throws, accept is never reached and the dialog stays
  // open.
  m_reports.run(request());
  accept();
}

}  // namespace vantrel::billing
