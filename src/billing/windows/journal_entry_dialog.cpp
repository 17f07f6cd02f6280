/*
 * Builds the modal date-range window for the journal entry report, opening on the previous month.
 * request() reads both boxes each time it is called and, only when the window was built with
 * kIncluded, sums the cash received between those dates at that moment; preview() hands that
 * request to the report runner and leaves the window open for another period.
 */
#include "billing/windows/journal_entry_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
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

JournalEntryDialog::JournalEntryDialog(db::DataModule& data, documents::ReportRunner& reports,
                                       CashReceipts cash, QWidget* parent)
    : QDialog(parent), m_data(data), m_reports(reports), m_cash(cash) {
  setObjectName("TfrmJEntryDlg");
  setWindowTitle(tr("Journal Entry Report"));
  setModal(true);
  // The period is worked out once from today's date; the boxes start at the current date and are
  // then set to its first and last day.
  const Period month = previousMonth(engine::Date::today());
  m_from = new ui::DateBox(QDate::currentDate(), this);
  m_from->setEngineDate(month.from);
  m_from->setObjectName("dtpFrom");
  m_to = new ui::DateBox(QDate::currentDate(), this);
  m_to->setEngineDate(month.to);
  m_to->setObjectName("dtpTo");

  auto* previewButton = new QPushButton(tr("&Preview"), this);
  previewButton->setDefault(true);
  auto* closeButton = new QPushButton(tr("&Close"), this);
  closeButton->setAutoDefault(false);
  // Preview goes through ui::guarded with the data module's prompt, the same way the ledger and
  // invoice grid wire their buttons.
  connect(previewButton, &QPushButton::clicked, this, ui::guarded(data.prompt(), [this] { preview(); }));
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(tr("From Date"), m_from);
  form->addRow(tr("To Date"), m_to);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(previewButton);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

documents::ReportRequest JournalEntryDialog::request() const {
  const Period period{m_from->engineDate(), m_to->engineDate()};
  std::optional<double> cash;
  // With kLeftOut the optional stays empty, so journalEntryRequest gets no cash figure rather than
  // zero.
  if (m_cash == CashReceipts::kIncluded) cash = cashReceived(m_data.database(), period.from, period.to);
  return journalEntryRequest(m_reports.folders(), documents::companyName(m_data.database()), period, cash);
}

// Unlike the ledger window, the journal window stays open after the report runs.
void JournalEntryDialog::preview() { m_reports.run(request()); }

}  // namespace vantrel::billing
