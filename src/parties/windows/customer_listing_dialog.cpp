// The customer listing dialog.
#include "parties/windows/customer_listing_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "db/data_module.h"
#include "documents/report_runner.h"
#include "documents/standard_reports.h"
#include "ui/prompt.h"
#include "ui/upper_case_typing.h"

namespace vantrel::parties {

CustomerListingDialog::CustomerListingDialog(db::DataModule& data, documents::ReportRunner& reports,
                                             QWidget* parent)
    : QDialog(parent), m_data(data), m_reports(reports) {
  setObjectName("TfrmCustListRptDlg");
  setWindowTitle(tr("Customer Listing"));
  setModal(true);
  m_from = new QLineEdit(this);
  m_from->setObjectName("edtFrom");
  m_to = new QLineEdit(QStringLiteral("ZZZ"), this);
  m_to->setObjectName("edtTo");
  for (QLineEdit* box : {m_from, m_to}) {
    box->setMaxLength(8);
    ui::typeInUpperCase(*box);
  }
  m_rangeLabel = new QLabel(this);
  m_byAccount = new QRadioButton(tr("Sort By Account"), this);
  m_byName = new QRadioButton(tr("Sort By Name"), this);
  auto showRange = [this] {
    m_rangeLabel->setText(m_byName->isChecked() ? tr("Customer Name") : tr("Acount No."));
  };
  connect(m_byAccount, &QRadioButton::toggled, this, showRange);
  m_byAccount->setChecked(true);
  showRange();

  auto* previewButton = new QPushButton(tr("&Preview"), this);
  previewButton->setDefault(true);
  auto* cancelButton = new QPushButton(tr("&Cancel"), this);
  cancelButton->setAutoDefault(false);
  connect(previewButton, &QPushButton::clicked, this, ui::guarded(data.prompt(), [this] { preview(); }));
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* range = new QGridLayout;
  range->addWidget(m_rangeLabel, 0, 0, 1, 2);
  range->addWidget(new QLabel(tr("Starting"), this), 1, 0);
  range->addWidget(m_from, 1, 1);
  range->addWidget(new QLabel(tr("Ending"), this), 2, 0);
  range->addWidget(m_to, 2, 1);
  auto* sort = new QVBoxLayout;
  sort->addWidget(m_byAccount);
  sort->addWidget(m_byName);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(previewButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(range);
  layout->addLayout(sort);
  layout->addLayout(buttons);
}

documents::ReportRequest CustomerListingDialog::request() const {
  return documents::customerListingRequest(m_reports.folders(), documents::companyName(m_data.database()),
                                           m_from->text().trimmed().toStdString(),
                                           m_to->text().trimmed().toStdString(), m_byName->isChecked());
}

void CustomerListingDialog::preview() { m_reports.run(request()); }

void openCustomerListing(db::DataModule& data, documents::ReportRunner& reports, QWidget* parent) {
  CustomerListingDialog dialog(data, reports, parent);
  dialog.exec();
}

}  // namespace vantrel::parties
