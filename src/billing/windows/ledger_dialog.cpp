/*
 * Builds the criteria window shared by the customer ledger and the customer balances, told apart
 * only by the LedgerKind it is given. The dates open on the current month and the customer range
 * on an empty start and kLastCustomer as end. request() normalises the range through
 * customerRange, writes the end it settled on back into the box, and adds the office limit
 * ledgerOffice gives for the user; preview() runs that request and then closes the window.
 */
#include "billing/windows/ledger_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/windows/customer_number_box.h"
#include "db/data_module.h"
#include "documents/report_runner.h"
#include "documents/standard_reports.h"
#include "ui/date_box.h"
#include "ui/prompt.h"

namespace vantrel::billing {
namespace {

// A titled group with "Starting" and "Ending" rows.
QGroupBox* rangeGroup(const QString& title, QWidget* from, QWidget* to, QWidget* parent) {
  // Labels sit in column 0 and the two given widgets in column 1; adding them to the group's
  // layout makes the group their parent.
  auto* group = new QGroupBox(title, parent);
  auto* grid = new QGridLayout(group);
  grid->addWidget(new QLabel(QObject::tr("Starting"), group), 0, 0);
  grid->addWidget(from, 0, 1);
  grid->addWidget(new QLabel(QObject::tr("Ending"), group), 1, 0);
  grid->addWidget(to, 1, 1);
  return group;
}

}  // namespace

LedgerDialog::LedgerDialog(db::DataModule& data, documents::ReportRunner& reports, LedgerKind kind,
                           QWidget* parent)
    : QDialog(parent), m_data(data), m_reports(reports), m_kind(kind) {
  setObjectName("TfrmLedgerDlg");
  setWindowTitle(tr("Customer Ledger Report Criteria Selection"));
  setModal(true);
  // The current month here, where the journal window uses the previous one.
  const Period month = currentMonth(engine::Date::today());
  m_start = new ui::DateBox(QDate::currentDate(), this);
  m_start->setEngineDate(month.from);
  m_start->setObjectName("dtpStart");
  m_end = new ui::DateBox(QDate::currentDate(), this);
  m_end->setEngineDate(month.to);
  m_end->setObjectName("dtpEnd");
  // An empty start and kLastCustomer as end are the range the window opens with.
  m_begin = new CustomerNumberBox(QString(), this);
  m_begin->setObjectName("EdtBegCust");
  m_endCustomer = new CustomerNumberBox(QString::fromLatin1(kLastCustomer), this);
  m_endCustomer->setObjectName("EdtEndCust");

  auto* previewButton = new QPushButton(tr("&Preview"), this);
  previewButton->setDefault(true);
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  cancelButton->setAutoDefault(false);
  connect(previewButton, &QPushButton::clicked, this, ui::guarded(data.prompt(), [this] { preview(); }));
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* ranges = new QHBoxLayout;
  ranges->addWidget(rangeGroup(tr("OrderDate"), m_start, m_end, this));
  ranges->addWidget(rangeGroup(tr("Customer"), m_begin, m_endCustomer, this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(previewButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ranges);
  layout->addLayout(buttons);
}

documents::ReportRequest LedgerDialog::request() {
  const CustomerRange customers =
      customerRange(m_begin->text().toStdString(), m_endCustomer->text().toStdString());
  // The box shows the end actually used: a start of "B" with a blank end runs the report for "B"
  // alone and leaves "B" in the ending box.
  m_endCustomer->setText(QString::fromStdString(customers.to));
  // ledgerOffice(m_data.user()) supplies the office limit for the read-only and satellite levels
  // the header describes.
  return ledgerRequest(m_reports.folders(), documents::companyName(m_data.database()), m_kind,
                       {m_start->engineDate(), m_end->engineDate()}, customers, ledgerOffice(m_data.user()));
}

void LedgerDialog::preview() {
  m_reports.run(request());
  // If the run throws, accept is never reached and the window stays open with the criteria as
  // typed.
  accept();
}

}  // namespace vantrel::billing
