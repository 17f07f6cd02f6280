/*
 * Lets the user pick the folder of the accounting package's customer export, shows instructions
 * that follow the folder as it is typed, and on OK runs the import for that folder. The
 * instructions and the import both read the trimmed folder() value, so what the label describes is
 * what gets imported. The dialog closes only after an import returns; Cancel rejects.
 */
#include "billing/windows/customer_import_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/customer_import.h"
#include "ui/prompt.h"

namespace vantrel::billing {

CustomerImportDialog::CustomerImportDialog(ui::Prompt& prompt, const QString& folder, const QString& company,
                                           QWidget* parent)
    : QDialog(parent), m_prompt(prompt) {
  setObjectName("TfrmQB_cust");
  setWindowTitle(tr("Import QuickBooks Customers"));
  setModal(true);
  m_instructions = new QLabel(this);
  m_instructions->setObjectName("lblInstructions");
  m_folder = new QLineEdit(folder, this);
  m_folder->setObjectName("edtFolder");
  // Every edit redraws the instructions, since customerImportInstructions is given the current
  // folder.
  connect(m_folder, &QLineEdit::textChanged, this, [this] { showInstructions(); });
  auto* choose = new QPushButton(tr("&Folder..."), this);
  choose->setObjectName("btnFolder");
  connect(choose, &QPushButton::clicked, this, [this] {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("Folder of the exported customers"), this->folder());
    // An empty result means the chooser was cancelled, so the folder already shown is kept.
    if (!chosen.isEmpty()) setFolder(chosen);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // OK is not wired to accept: only importCustomers closes the dialog, after the import returns,
  // so a thrown failure leaves it open.
  connect(buttons, &QDialogButtonBox::accepted, this, ui::guarded(prompt, [this] { importCustomers(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(new QLabel(tr("Folder"), this));
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(choose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_instructions);
  layout->addLayout(folderRow);
  auto* source = new QLabel(tr("Company: ") + company, this);
  source->setObjectName("lblCompany");
  layout->addWidget(source);
  layout->addWidget(buttons);
  // The first folder was set before textChanged was connected, so the first instructions are drawn
  // here.
  showInstructions();
}

QString CustomerImportDialog::folder() const { return m_folder->text().trimmed(); }

void CustomerImportDialog::setFolder(const QString& folder) { m_folder->setText(folder); }

void CustomerImportDialog::showInstructions() {
  QStringList lines;
  for (const std::string& line : customerImportInstructions(folder().toStdString()))
    lines << QString::fromStdString(line);
  m_instructions->setText(lines.join('\n'));
}

void CustomerImportDialog::importCustomers() {
  // folder() is trimmed, so a folder of only spaces is refused here too.
  if (folder().isEmpty()) {
    m_prompt.warning("Choose the folder of the exported customers first.");
    return;
  }
  // Qualified so that it reaches the free import function and not this member.
  billing::importCustomers(folder().toStdString());
  m_prompt.info(kCustomerImportDone);
  accept();
}

}  // namespace vantrel::billing
