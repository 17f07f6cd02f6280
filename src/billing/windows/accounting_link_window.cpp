/*
 * Holds a small launcher with four buttons. Export opens the modal settings-and-export dialog.
 * Preview runs the invoice preview report for the company stored in the database. Journal Entry
 * opens the journal dialog with cash receipts left out, and Close shuts the sub-window holding
 * this widget, or the widget itself when it has no parent. The three report actions run through
 * ui::guarded with the data module's prompt.
 */
#include "billing/windows/accounting_link_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/accounting_reports.h"
#include "billing/windows/accounting_import_dialog.h"
#include "billing/windows/journal_entry_dialog.h"
#include "db/data_module.h"
#include "documents/report_runner.h"
#include "documents/standard_reports.h"
#include "engine/error.h"
#include "ui/prompt.h"

namespace vantrel::billing {

AccountingLinkWindow::AccountingLinkWindow(db::DataModule& data, documents::ReportRunner& reports,
                                           bool customerByName, QWidget* parent)
    : QWidget(parent), m_data(data), m_reports(reports), m_customerByName(customerByName) {
  setObjectName("TfrmAcctLink");
  setWindowTitle(tr("Accounting Link"));
  ui::Prompt& prompt = data.prompt();
  auto* exportButton = new QPushButton(tr("&Export"), this);
  exportButton->setObjectName("btnExport");
  auto* previewButton = new QPushButton(tr("&Preview"), this);
  previewButton->setObjectName("btnPreview");
  auto* journalButton = new QPushButton(tr("&Journal Entry"), this);
  journalButton->setObjectName("btnJournal");
  auto* closeButton = new QPushButton(tr("&Close"), this);
  closeButton->setObjectName("btnClose");
  connect(exportButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { exportInvoices(); }));
  connect(previewButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { preview(); }));
  connect(journalButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { journalEntry(); }));
  // In the main window this widget sits in a sub-window, which closes with it.
  connect(closeButton, &QPushButton::clicked, this,
          [this] { (parentWidget() ? parentWidget() : this)->close(); });

  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {exportButton, previewButton, journalButton, closeButton})
    buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("This Uitlity will prepare a file to be exported "), this));
  layout->addWidget(new QLabel(tr("to your Accounting Package"), this));
  layout->addLayout(buttons);
}

// The dialog's constructor throws engine::Error when the setup table cannot be opened. That case
// is shown as a warning, and no dialog opens. Other exception types leave this method.
void AccountingLinkWindow::exportInvoices() {
  std::unique_ptr<AccountingImportDialog> dialog;
  try {
    dialog = std::make_unique<AccountingImportDialog>(m_data, m_customerByName, this);
  } catch (const engine::Error& e) {
    m_data.prompt().warning(AccountingImportDialog::openFailureText(e.what()));
    return;
  }
  // The dialog runs modally and is deleted when the unique_ptr goes out of scope on return.
  dialog->exec();
}

void AccountingLinkWindow::preview() {
  // The company name is read from the database on each press, so the preview shows the name stored
  // at that moment.
  m_reports.run(invoicePreviewRequest(m_reports.folders(), documents::companyName(m_data.database())));
}

void AccountingLinkWindow::journalEntry() {
  // A temporary, modal dialog that is destroyed as soon as exec returns.
  JournalEntryDialog(m_data, m_reports, JournalEntryDialog::CashReceipts::kLeftOut, this).exec();
}

}  // namespace vantrel::billing
