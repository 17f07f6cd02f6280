/*
 * Shows the extracted invoices of tblQBookAR in an editable grid, in customer order, and on
 * request turns them into the accounting package's import file. The grid works through a
 * DataSource over a leased cursor plus a second QBOOKAR cursor, and both must outlive it.
 * createFile posts any pending edit, builds the file text from the database and the account setup,
 * writes it, records the invoices it held and only then enables Close.
 */
#include "billing/windows/extracted_data_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/accounting_files.h"
#include "db/cursor_catalog.h"
#include "db/data_module.h"
#include "engine/database.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"
#include "ui/data_source.h"
#include "ui/prompt.h"
#include "ui/record_navigator.h"

namespace vantrel::billing {
namespace {

std::vector<ui::GridColumn> columns() {
  std::vector<ui::GridColumn> list = {
      {"CUST_NUM", "Customer #"}, {"NAME", "Customer Name"},   {"INV_NUM", "Invoice #"},
      {"INV_DATE", "Inv Date"},   {"INV_AMT", "Invoice $"},    {"PO_NUM", "P.O. #"},
      {"FRT_AMT", "Freight $"},   {"SALESTAX", "Sales Tax $"}, {"TAX_DIST", "Tax Dist"},
      {"SHIP_VIA", "Ship Via"},   {"SHIP_DATE", "Ship Date"},
  };
  for (int line = 1; line <= kIncomeLines; ++line) {
    const QString n = QString::number(line);
    list.push_back({"ACCOUNT" + std::to_string(line), "Income " + n + " Acct"});
    list.push_back({"INCOME" + std::to_string(line), "Income " + n + " $"});
  }
  const std::vector<ui::GridColumn> tail = {
      {"ADDRESS_1", "Address 1"}, {"ADDRESS_2", "Address 2"}, {"CITY", "City"},   {"STATE", "State"},
      {"ZIP", "ZIP Code"},        {"COUNTRY", "COUNTRY"},     {"PHONE", "Phone"}, {"FAX", "Fax"},
      {"DESCRIP", "Description"}, {"CODE", "Code"},
  };
  list.insert(list.end(), tail.begin(), tail.end());
  return list;
}

}  // namespace

ExtractedDataDialog::ExtractedDataDialog(db::DataModule& data, AccountSetup setup, QWidget* parent)
    : QDialog(parent), m_data(data), m_setup(std::move(setup)) {
  setObjectName("TfrmDisplayData");
  setWindowTitle(tr("Display Extracted Waybill Invoiced Data"));
  setModal(true);
  ui::Prompt& prompt = data.prompt();
  m_source = std::make_unique<ui::DataSource>(ui::CursorLease(data, "tblQBookAR", "CUST_NUM"), prompt);
  m_source->setMoneyFields(db::moneyFields(m_source->cursor()));
  m_source->cursor().first();
  // A second cursor on QBOOKAR, ordered like the source by CUST_NUM, which the grid takes along
  // with the source.
  m_reader = data.database().open("QBOOKAR", {false, true});
  m_reader->setIndex("CUST_NUM");
  m_grid = new ui::DataGrid(*m_source, *m_reader, columns(), this);
  m_grid->setObjectName("DBGrid1");
  m_navigator = new ui::RecordNavigator(*m_source, ui::RecordNavigator::allButtons(), this);

  auto* create = new QPushButton(tr("Create &File"), this);
  create->setObjectName("btnCreate");
  m_close = new QPushButton(tr("&Close"), this);
  m_close->setObjectName("btnClose");
  // Close starts disabled and opens only after createFile succeeds, so until then the way out is
  // Abort.
  m_close->setEnabled(false);
  auto* abort = new QPushButton(tr("A&bort"), this);
  abort->setObjectName("btnAbort");
  // No button is auto-default, so pressing Enter while editing a cell does not press one of them.
  for (QPushButton* button : {create, m_close, abort}) button->setAutoDefault(false);
  connect(create, &QPushButton::clicked, this, ui::guarded(prompt, [this] { createFile(); }));
  connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
  connect(abort, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_navigator);
  buttons->addStretch();
  buttons->addWidget(create);
  buttons->addWidget(m_close);
  buttons->addWidget(abort);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);
  resize(980, 480);
}

ExtractedDataDialog::~ExtractedDataDialog() {
  // The grid and the navigator hold the source: they go first.
  delete m_grid;
  delete m_navigator;
}

bool ExtractedDataDialog::createFile() {
  ui::Prompt& prompt = m_data.prompt();
  // Posts an edit still open in the grid, so the file sees the corrected cell.
  m_source->post();
  if (m_setup.file.empty()) {
    prompt.warning("No import file is named in the settings.");
    return false;
  }
  const AccountingFile file = accountingFile(m_data.database(), accountingPackage(m_setup.package), m_setup);
  // A problem reported by accountingFile stops before writing, and Close stays as it was.
  if (!file.problem.empty()) {
    prompt.warning(file.problem);
    return false;
  }
  writeWholeFile(m_data.database().fileSystem(), m_setup.file, file.text);
  // Replaced only on success, so a failed attempt keeps the list from the last file written.
  m_written = file.invoices;
  m_close->setEnabled(true);
  prompt.info("Import file created!\r\rNow you can import data from your accounting package");
  return true;
}

}  // namespace vantrel::billing
