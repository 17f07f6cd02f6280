/*
 * A single dialog confirms invoice details in several modes. kMultiReprint shows a reprint panel
 * choosing one invoice number or a date range. Every other mode shows a number box, a date box
 * (only for new invoices), and a title combo (except in kBatchNew). Each button ends through
 * finish(), which validates the relevant number first. After exec, callers read typedNumber,
 * invoiceDate, title or reprintChoice; widgets a mode never creates stay null, and these getters
 * fall back on their own defaults.
 */
#include "billing/windows/confirm_invoice_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "billing/invoice_rules.h"
#include "ui/date_box.h"
#include "ui/prompt.h"

namespace vantrel::billing {

ConfirmInvoiceDialog::ConfirmInvoiceDialog(Mode mode, ui::Prompt& prompt, int64_t nextNumber, bool showNumber,
                                           QWidget* parent)
    : QDialog(parent), m_mode(mode), m_prompt(prompt), m_offered(nextNumber) {
  setObjectName("TfrmMultInv2");
  setWindowTitle(mode == Mode::kBatchReprint ? tr("Confirm Reprint Invoice Information")
                                             : tr("Confirm Invoice Information"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const bool reprint = mode == Mode::kMultiReprint || mode == Mode::kBatchReprint;

  if (mode != Mode::kMultiReprint) {
    auto* heading = new QLabel(tr("Is your Invoice in the printer?"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    // Reprints start at "0", while new invoices start at the offered next number.
    m_number = new QLineEdit(reprint ? QStringLiteral("0") : QString::number(nextNumber), this);
    m_number->setObjectName("edtInvNum");
    m_number->setMaxLength(10);
    // When hidden, the box still exists. numberValid and typedNumber treat a hidden box as absent,
    // so it is neither checked nor reported.
    if (showNumber || reprint)
      form->addRow(reprint ? tr("Invoice # To Reprint") : tr("Next Invoice #"), m_number);
    else
      m_number->hide();
    // Without this box, invoiceDate() returns today.
    if (!reprint) {
      m_date = new ui::DateBox(QDate::currentDate(), this);
      m_date->setObjectName("edtInvDate");
      form->addRow(tr("Invoice Date To Use"), m_date);
    }
    // Without the combo (batch new invoices), title() returns the first entry of kInvoiceTitles.
    if (mode != Mode::kBatchNew) {
      m_title = new QComboBox(this);
      m_title->setObjectName("cbxInvoiceTitle");
      for (const char* t : kInvoiceTitles) m_title->addItem(QString::fromLatin1(t));
      form->addRow(tr("Title on Invoice"), m_title);
    }
    layout->addLayout(form);
  } else {
    const QDate today = QDate::currentDate();
    m_bySingle = new QRadioButton(tr("Single Invoice"), this);
    m_byDate = new QRadioButton(tr("Date Range"), this);
    m_single = new QLineEdit(QStringLiteral("0"), this);
    m_single->setObjectName("edtSingle");
    m_single->setMaxLength(10);
    // The range defaults to the whole current month; in February 2026 that is the 1st through the
    // 28th.
    m_from = new ui::DateBox(QDate(today.year(), today.month(), 1), this);
    m_to = new ui::DateBox(QDate(today.year(), today.month(), today.daysInMonth()), this);
    // Only m_bySingle's toggle is connected. Because the two radio buttons share a parent and
    // exclude each other, any change toggles m_bySingle too. The explicit call sets the boxes even
    // if no signal fires.
    auto enable = [this] {
      m_single->setEnabled(m_bySingle->isChecked());
      m_from->setEnabled(m_byDate->isChecked());
      m_to->setEnabled(m_byDate->isChecked());
    };
    connect(m_bySingle, &QRadioButton::toggled, this, enable);
    m_bySingle->setChecked(true);
    enable();
    auto* panel = new QGroupBox(tr("Reprint"), this);
    auto* grid = new QFormLayout(panel);
    grid->addRow(m_bySingle);
    grid->addRow(tr("Invoice # To Reprint"), m_single);
    grid->addRow(m_byDate);
    grid->addRow(tr("From"), m_from);
    grid->addRow(tr("To"), m_to);
    layout->addWidget(panel);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // The result code passed to finish becomes the dialog's result: kPrint, kPreview or kNext. Only
  // the first button is the default.
  auto addButton = [&](const QString& text, int result, bool isDefault) {
    auto* b = new QPushButton(text, this);
    b->setDefault(isDefault);
    b->setAutoDefault(isDefault);
    connect(b, &QPushButton::clicked, this, [this, result] { finish(result); });
    buttons->addWidget(b);
  };
  if (mode == Mode::kBatchReprint) {
    addButton(tr("&Print"), kPrint, true);
    addButton(tr("Pre&view"), kPreview, false);
  } else {
    addButton(tr("&Next >>"), kNext, true);
  }
  auto* cancel = new QPushButton(tr("&Cancel"), this);
  // Cancel rejects directly, without validating any number.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
}

// A missing or hidden box always passes. On a parse error, the message is shown and the text is
// focused and selected, so the user can retype it at once.
bool ConfirmInvoiceDialog::numberValid(QLineEdit* box) {
  if (!box || box->isHidden()) return true;
  try {
    parseInvoiceNumber(box->text().toStdString());
    return true;
  } catch (const InvoiceNumberError& e) {
    m_prompt.error(e.what());
    box->setFocus();
    box->selectAll();
    return false;
  }
}

void ConfirmInvoiceDialog::finish(int result) {
  // In multi-reprint, choosing the date range skips the number check; otherwise the single number
  // must parse.
  if (m_mode == Mode::kMultiReprint ? !(m_byDate->isChecked() || numberValid(m_single))
                                    : !numberValid(m_number))
    return;
  done(result);
}

// Reports a number only when it differs from the one offered. For example, with 1200 offered,
// typing 1200 gives nullopt and typing 1250 gives 1250. An unparsable or hidden box also gives
// nullopt.
std::optional<int64_t> ConfirmInvoiceDialog::typedNumber() const {
  if (!m_number || m_number->isHidden()) return std::nullopt;
  try {
    const int64_t typed = parseInvoiceNumber(m_number->text().toStdString());
    if (typed == m_offered) return std::nullopt;
    return typed;
  } catch (const InvoiceNumberError&) {
    return std::nullopt;
  }
}

engine::Date ConfirmInvoiceDialog::invoiceDate() const {
  return m_date ? m_date->engineDate() : engine::Date::today();
}

std::string ConfirmInvoiceDialog::title() const {
  return m_title ? m_title->currentText().toStdString() : std::string(kInvoiceTitles[0]);
}

// In multi-reprint every field is filled whichever way is chosen, and byDate tells the caller
// which to use. Other modes fill only the number, taken even from a hidden box.
ReprintChoice ConfirmInvoiceDialog::reprintChoice() const {
  ReprintChoice c;
  if (m_mode == Mode::kMultiReprint) {
    c.byDate = m_byDate->isChecked();
    c.number = m_single->text().trimmed().toStdString();
    c.from = m_from->engineDate();
    c.to = m_to->engineDate();
  } else if (m_number) {
    c.number = m_number->text().trimmed().toStdString();
  }
  return c;
}

}  // namespace vantrel::billing
