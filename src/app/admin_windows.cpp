/*
 * Two administrator dialogs that work on one data folder. ResetWindow shows the folder and offers
 * Reset, Tools and Folder. Folder replaces the folder that the other two buttons use. Tools opens
 * AdminToolsWindow modally with the current folder, the prompt and the customer import callback.
 * AdminToolsWindow lists three tools; each list item stores its untranslated name, and OK or
 * activating a row dispatches on that stored name. Every button handler is wrapped by ui::guarded
 * with the same prompt.
 */
#include "app/admin_windows.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/admin_reset.h"
#include "app/company_settings.h"
#include "app/delete_orders_window.h"
#include "app/key_line_edit.h"
#include "db/structure_update.h"
#include "db/table_lock_check.h"
#include "engine/database.h"

namespace vantrel::app {

ResetWindow::ResetWindow(QString dataFolder, ui::Prompt& prompt, AdminFolderChooser folderChooser,
                         CustomerImport import, QWidget* parent)
    : QDialog(parent),
      m_folder(std::move(dataFolder)),
      m_prompt(prompt),
      m_chooseFolder(std::move(folderChooser)),
      m_import(std::move(import)) {
  setObjectName("TfrmReset");
  setWindowTitle(tr("Vantrel Reset"));
  auto* panel = new QWidget(this);
  panel->setAutoFillBackground(true);
  QPalette white = panel->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(white);
  auto* warning = new QLabel(tr(kEveryoneOutText), panel);
  QFont bold = warning->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  // The warning is bold and 1.3 times the label's default point size.
  warning->setFont(bold);
  auto* version = new QLabel(QStringLiteral("v %1").arg(kProgramTableVersion), panel);
  version->setObjectName("lblVersion");
  m_folderLabel = new QLabel(QDir::toNativeSeparators(m_folder), panel);
  m_folderLabel->setObjectName("lblFolder");
  m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* inside = new QVBoxLayout(panel);
  inside->addWidget(warning);
  inside->addWidget(version);
  inside->addWidget(new QLabel(tr("Data folder:"), panel));
  inside->addWidget(m_folderLabel);

  auto* resetButton = new QPushButton(tr("&Reset"), this);
  resetButton->setObjectName("btnReset");
  resetButton->setDefault(true);
  auto* toolsButton = new QPushButton(tr("&Tools"), this);
  toolsButton->setObjectName("btnTools");
  auto* folderButton = new QPushButton(tr("&Folder"), this);
  folderButton->setObjectName("btnFolder");
  // Only Reset stays a default button, so Enter triggers Reset even while Tools or Folder has the
  // focus.
  for (QPushButton* b : {toolsButton, folderButton}) b->setAutoDefault(false);
  connect(resetButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { reset(); }));
  connect(toolsButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { openTools(); }));
  connect(folderButton, &QPushButton::clicked, this, ui::guarded(prompt, [this] { chooseFolder(); }));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(resetButton);
  buttons->addWidget(toolsButton);
  buttons->addWidget(folderButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(buttons);
}

void ResetWindow::reset() {
  ResetOutcome outcome;
  {
    // The wait cursor is scoped to the reset alone, so it is gone before either message box
    // appears.
    WaitCursor wait;
    outcome = resetDataFolder(m_folder.toStdString());
  }
  // Any outcome other than kDone warns and leaves the window open on the same folder, so the user
  // can change the folder or retry.
  if (outcome.status != ResetOutcome::Status::kDone) {
    m_prompt.warning(resetOutcomeText(outcome));
    return;
  }
  m_prompt.info(resetOutcomeText(outcome));
  accept();
}

void ResetWindow::chooseFolder() {
  // With no chooser the Folder button does nothing, and a cancelled choice (nullopt) keeps the
  // current folder.
  if (!m_chooseFolder) return;
  const auto chosen = m_chooseFolder(m_folder.toStdString());
  if (!chosen) return;
  // The member and the label change together, so later Reset and Tools calls act on the folder the
  // window shows.
  m_folder = QString::fromStdString(*chosen);
  m_folderLabel->setText(QDir::toNativeSeparators(m_folder));
}

void ResetWindow::openTools() {
  // The tools window gets the folder as it stands at this click, so a folder picked earlier with
  // Folder applies to it.
  AdminToolsWindow tools(m_folder, m_prompt, m_import, this);
  tools.exec();
}

AdminToolsWindow::AdminToolsWindow(QString dataFolder, ui::Prompt& prompt, CustomerImport import,
                                   QWidget* parent)
    : QDialog(parent), m_folder(std::move(dataFolder)), m_prompt(prompt), m_import(std::move(import)) {
  setObjectName("TfrmVantrelTools");
  setWindowTitle(tr("Vantrel Administrative Tool"));
  m_choices = new QListWidget(this);
  m_choices->setObjectName("lstTools");
  for (const char* choice : {kImportCustomersChoice, kSatelliteOfficesChoice, kDeleteOldOrdersChoice}) {
    auto* item = new QListWidgetItem(tr(choice), m_choices);
    // The untranslated name is stored as user data, and runChoice compares it with the constants,
    // so dispatch never depends on the translated text.
    item->setData(Qt::UserRole, QString::fromLatin1(choice));
    // `choice` points at the constants themselves, so pointer equality is enough to find the
    // import entry.
    if (choice == kImportCustomersChoice && !m_import) {
      item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
      item->setToolTip(tr("Not available in this version"));
    }
  }
  // No row starts current, so pressing OK before picking a tool gives the Invalid Option warning.
  m_choices->setCurrentRow(-1);
  // Three tools: the list is as tall as they are, with a row to spare.
  m_choices->setMaximumHeight(m_choices->sizeHintForRow(0) * 4 + 2 * m_choices->frameWidth());
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setAutoDefault(false);
  connect(ok, &QPushButton::clicked, this, ui::guarded(prompt, [this] { runChoice(); }));
  // Activating a row, by double-click or Enter, runs the same dispatch as OK.
  connect(m_choices, &QListWidget::itemActivated, this, ui::guarded(prompt, [this] { runChoice(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_choices);
  layout->addLayout(buttons);
}

void AdminToolsWindow::runChoice() {
  QListWidgetItem* item = m_choices->currentItem();
  // A current item that is not selected counts as no choice, so it ends in the Invalid Option
  // warning.
  const QString choice = item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
  // The import also needs the callback, because the item is merely disabled when the callback is
  // missing.
  if (choice == kImportCustomersChoice && m_import) {
    m_import(m_folder, this);
  } else if (choice == kSatelliteOfficesChoice) {
    populateSatelliteOffices();
  } else if (choice == kDeleteOldOrdersChoice) {
    DeleteOrdersWindow window(m_folder, m_prompt, this);
    window.exec();
  } else {
    m_prompt.warning(kInvalidOptionText);
  }
}

void AdminToolsWindow::populateSatelliteOffices() {
  engine::Database database(m_folder.toStdString());
  // If either the CUSTOMER or the HAWB table is open elsewhere, the copy does not run; the warning
  // names the tables that are open.
  const auto inUse = db::tablesInUse(database, {"CUSTOMER", "HAWB"});
  if (!inUse.empty()) {
    m_prompt.warning("These tables are still open in another program: " + db::joinNames(inUse) + ".\n" +
                     kEveryoneOutText);
    return;
  }
  {
    WaitCursor wait;
    // The copy runs under a wait cursor that ends before the completion message.
    db::copySatelliteOffices(database);
  }
  m_prompt.info(kSatelliteOfficesDoneText);
}

}  // namespace vantrel::app
