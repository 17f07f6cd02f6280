/*
 * Builds the export settings dialog: a form bound to the first QBOOKARD record, a pickup-date box,
 * and Continue and Close buttons. The setup cursor is leased, prepared, then handed to a
 * DataSource that the form edits. Continue saves pending edits and reads the setup. It then
 * extracts the invoices while progress shows in the dialog's own status bar, and runs the review
 * through the replaceable m_review callback. If a file was written and the user agrees, it marks
 * the orders of the written invoices as exported. event() sends every control's status tip to that
 * same status bar.
 */
#include "billing/windows/accounting_import_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "billing/windows/extracted_data_dialog.h"
#include "db/data_module.h"
#include "ui/bound_control.h"
#include "ui/bound_form.h"
#include "ui/cursor_lease.h"
#include "ui/data_source.h"
#include "ui/prompt.h"

namespace vantrel::billing {
namespace {

// Income account 1 is the bare INC_ACT field; the loop appends the line number for the rest,
// giving INC_ACT2 through INC_ACT8. The C.O.D. fee account is INC_ACT10.
std::vector<ui::FormField> fields() {
  // Each entry pairs the code stored in ACCTG_TYPE with the text the combo shows. The tests check
  // only the first nine characters of that text, for example "PEACHTREE".
  const ui::LookupList packages({{"QBOOKS", "QBOOKS           = Quickbooks 2003 and above"},
                                 {"PEACHTREE", "PEACHTREE      = Peach Tree 2003 "},
                                 {"MYOB", "MYOB                 = MYOB Premier Accounting"}});
  std::vector<ui::FormField> list = {{"AR_ACT", "A.R. Account #"}};
  list.push_back({"INC_ACT", "Income Account 1"});
  for (int line = 2; line <= 8; ++line)
    list.push_back({"INC_ACT" + std::to_string(line), "Income Account " + QString::number(line)});
  list.push_back({"INC_ACT10", "C.O.D. Fee Account "});
  list.push_back({"TERMS", "Terms (Net 15, Net 30, etc) "});
  list.push_back({"TXT_FILE", "Import File"});
  list.push_back({"ACCTG_TYPE", "Accounting Package", ui::FieldKind::kLookup, packages});
  return list;
}

// What the status bar says when the mouse is over the control of a field.
QString hint(const std::string& field) {
  if (field == "AR_ACT") return "The receivables account every invoice is booked to";
  if (field == "INC_ACT")
    return "The freight account; income lines without an account of their own use it too";
  if (field == "INC_ACT10") return "The account of C.O.D. fees";
  if (field == "TERMS") return "Due in 30 days unless the terms read NET and a number of days";
  if (field == "TXT_FILE") return "Path and name of the file the accounting package imports";
  if (field == "ACCTG_TYPE") return "The package the file is written for";
  // Any field not named above lands here, which covers INC_ACT2 through INC_ACT8.
  return "An income account; left empty, the freight account is used";
}

}  // namespace

std::string AccountingImportDialog::openFailureText(const std::string& error) {
  return "Table - QBOOKARD.DBF - Could Not Be Opened.The error was: \r" + error;
}

AccountingImportDialog::AccountingImportDialog(db::DataModule& data, bool customerByName, QWidget* parent)
    : QDialog(parent), m_data(data), m_customerByName(customerByName) {
  setObjectName("TfrmWB2AcctImport");
  setWindowTitle(tr("Waybill To Accounting Import"));
  setModal(true);
  // The lease is opened before any control exists, so a failure to open the table throws out of
  // the constructor and no dialog is left half built.
  ui::CursorLease setup(data, "tblQBookARD");
  // The record is prepared on the leased cursor before the lease moves into the DataSource, so the
  // form first shows the prepared values.
  prepareAccountSetup(setup.cursor());
  // After this move, `setup` must not be used; the cursor is reached only through m_source.
  m_source = std::make_unique<ui::DataSource>(std::move(setup), data.prompt());
  m_form = new ui::BoundForm(*m_source, fields(), this);
  for (ui::BoundControl* control : m_form->controls())
    m_form->widget(control->fieldName())->setStatusTip(hint(control->fieldName()));
  m_pickupDate = new QCheckBox(tr("Use Pickup Date as The Invoice Date"), this);
  m_pickupDate->setObjectName("cbxPickupDate");
  m_pickupDate->setStatusTip(tr("The invoice date sent is the order's pickup date"));

  auto* proceed = new QPushButton(tr("Continue"), this);
  proceed->setObjectName("btnContinue");
  proceed->setStatusTip(tr("Extract the invoices not yet exported and review them"));
  auto* close = new QPushButton(tr("&Close"), this);
  close->setObjectName("btnClose");
  // Neither button takes the default role when it gets focus, so Enter in an edit box presses
  // neither of them.
  for (QPushButton* button : {proceed, close}) button->setAutoDefault(false);
  connect(proceed, &QPushButton::clicked, this, ui::guarded(data.prompt(), [this] { continueExport(); }));
  connect(close, &QPushButton::clicked, this, ui::guarded(data.prompt(), [this] {
            // Close saves the form before rejecting, so edits made in the settings persist even
            // when nothing is exported.
            m_source->post();
            reject();
          }));
  m_status = new QStatusBar(this);
  m_status->setSizeGripEnabled(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(proceed);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Verify The Following Accounting G.L. Accounts."), this));
  layout->addWidget(new QLabel(tr("Accounting Package must be set to use G.L. Account Numbers."), this));
  layout->addWidget(m_form);
  layout->addWidget(m_pickupDate);
  layout->addLayout(buttons);
  layout->addWidget(m_status);

  // The default review runs the window modally and counts an accepted close as success. setReview
  // replaces this, as the tests do.
  m_review = [](ExtractedDataDialog& review) { return review.exec() == QDialog::Accepted; };
}

// The form is bound to m_source. Members are destroyed before QDialog deletes its children, so
// without this delete the form would outlive the DataSource it edits.
AccountingImportDialog::~AccountingImportDialog() { delete m_form; }

bool AccountingImportDialog::event(QEvent* event) {
  // The hint of the control under the mouse goes to this window's status bar.
  if (event->type() == QEvent::StatusTip) {
    // Status tip events from child controls propagate up to this dialog. Returning true stops them
    // here after they are shown.
    m_status->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QDialog::event(event);
}

void AccountingImportDialog::continueExport() {
  ui::Prompt& prompt = m_data.prompt();
  // Posting first makes any value still being typed in the form part of the setup read below.
  m_source->post();
  const AccountSetup setup = readAccountSetup(m_source->cursor());
  ExtractionOptions options;
  options.pickupDateAsInvoiceDate = m_pickupDate->isChecked();
  options.customerByName = m_customerByName;
  const Extraction extraction =
      extractInvoices(m_data.database(), setup, options, [this](const std::string& text) {
        m_status->showMessage(QString::fromStdString(text));
        // The extraction runs without returning to the event loop; the repaint makes each progress
        // text visible at once.
        m_status->repaint();
      });
  // A problem aborts before the review opens, and the dialog stays open for the user to correct
  // the settings.
  if (!extraction.problem.empty()) {
    prompt.warning(extraction.problem);
    return;
  }
  // Balance fixes are only reported, and the export goes on; one such warning reads "off by $
  // 0.05" in the tests.
  for (const std::string& fix : extraction.balanceFixes) prompt.warning(fix);

  std::vector<std::string> written;
  {
    ExtractedDataDialog review(m_data, setup, this);
    // Leaving the review without a file returns with the dialog still open and nothing marked.
    if (!m_review(review)) return;
    written = review.writtenInvoices();
  }
  if (prompt.confirm("Mark Invoices as Exported?", {ui::Button::kYes, ui::Button::kNo}, ui::Button::kYes) ==
      ui::Button::kYes) {
    m_status->showMessage(tr("Updating Waybill Table..."));
    // Only the orders behind invoices actually written are marked. An invoice removed in the
    // review therefore stays unexported.
    const MarkResult result = markExported(
        m_data.database(), ordersOfInvoices(extraction.orders, written), true,
        [this](const std::string& text) { m_status->showMessage(QString::fromStdString(text)); });
    // Each order that could not be locked gets its own warning; the others stay marked.
    for (const std::string& order : result.locked) prompt.warning(cannotLockText(order));
  }
  // The dialog is accepted once a file was written, whether or not the user chose to mark.
  accept();
}

}  // namespace vantrel::billing
