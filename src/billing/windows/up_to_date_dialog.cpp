/*
 * A modal dialog that gathers the invoice-run criteria: an up-to date defaulting to today, a
 * customer number defaulting to kAllCustomers, an add-X flag and a sort-by-division flag. The
 * customer field takes at most 8 characters, typed in upper case. The "..." button runs the
 * customer search and writes the trimmed key of the chosen customer into the field. criteria()
 * reads the widgets back into an InvoiceCriteria after the dialog closes. It normalizes a blank
 * customer and ignores the division flag when that box is hidden.
 */
#include "billing/windows/up_to_date_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/windows/invoice_context.h"
#include "db/data_module.h"
#include "engine/text.h"
#include "parties/windows/customer_search_window.h"
#include "ui/date_box.h"
#include "ui/prompt.h"
#include "ui/upper_case_typing.h"

namespace vantrel::billing {

UpToDateDialog::UpToDateDialog(InvoiceContext& context, bool divisions, QWidget* parent)
    : QDialog(parent), m_ctx(context) {
  setObjectName("TdlgUpToDate");
  setWindowTitle(tr("Up To Date Dialog"));
  setModal(true);
  m_upTo = new ui::DateBox(QDate::currentDate(), this);
  m_upTo->setObjectName("UpToDate");
  m_customer = new QLineEdit(QString::fromLatin1(kAllCustomers), this);
  m_customer->setObjectName("edtCustNum");
  m_customer->setMaxLength(8);
  ui::typeInUpperCase(*m_customer);
  auto* find = new QPushButton(tr("..."), this);
  find->setObjectName("btnCustSearch");
  find->setToolTip(tr("Find the customer"));
  find->setAutoDefault(false);
  // Sized to the text width of "..." plus 24 pixels, so the button stays narrow beside the
  // customer field.
  find->setMaximumWidth(find->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
  connect(find, &QPushButton::clicked, this, ui::guarded(context.data.prompt(), [this] {
            const auto found = parties::runCustomerSearch(m_ctx.data, m_ctx.customerSearch, false, this);
            // A cancelled search leaves whatever customer is already typed.
            if (found.result != parties::SearchResult::kCancel)
              m_customer->setText(QString::fromStdString(engine::trimmed(found.key)));
          }));
  m_addX = new QCheckBox(tr("Auto Add X's ?"), this);
  m_addX->setObjectName("cbxAddX");
  m_addX->setChecked(true);
  m_byDivision = new QCheckBox(tr("Sort By Division"), this);
  m_byDivision->setObjectName("ckbxSortbyDiv");
  // Without divisions the box is hidden, and criteria() then never sorts by division.
  m_byDivision->setVisible(divisions);

  auto* go = new QPushButton(tr("Continue"), this);
  go->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setAutoDefault(false);
  connect(go, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* customerRow = new QHBoxLayout;
  customerRow->addWidget(m_customer);
  customerRow->addWidget(find);
  auto* form = new QFormLayout;
  form->addRow(tr("Select Waybills Up To"), m_upTo);
  form->addRow(tr("Customer #"), customerRow);
  form->addRow(QString(), m_addX);
  form->addRow(QString(), m_byDivision);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(go);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

InvoiceCriteria UpToDateDialog::criteria() const {
  InvoiceCriteria c;
  c.upTo = m_upTo->engineDate();
  c.customer = m_customer->text().trimmed().toStdString();
  // A blank or spaces-only entry falls back to all customers, matching the field's starting text.
  if (c.customer.empty()) c.customer = kAllCustomers;
  c.addX = m_addX->isChecked();
  // isHidden is used rather than isVisible because isVisible stays false until the dialog is
  // shown, which would drop a checked box. isHidden reflects only the explicit setVisible above.
  c.byDivision = !m_byDivision->isHidden() && m_byDivision->isChecked();
  return c;
}

}  // namespace vantrel::billing
