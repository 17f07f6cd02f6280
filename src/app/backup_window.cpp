/*
 * A backup or restore dialog that copies the tables to or from the folder typed in its edit box.
 * The progress bar has one step per table in db::backupTableList. runContinue disables both
 * buttons and runs under a wait cursor, then clears the progress and re-enables the buttons
 * whether the work returns or throws. It emits completed and closes only on success. Restore asks
 * for confirmation and closes the data module cursors before restoring. The reindex runs through
 * IndexWindow as the restore's finish callback. Each result status maps to a warning or an error
 * built from the db messages.
 */
#include "app/backup_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/index_window.h"
#include "app/key_line_edit.h"
#include "db/backup.h"
#include "db/closed_cursors.h"
#include "db/data_module_reindex.h"
#include "ui/cursor_lease.h"

namespace vantrel::app {
namespace {

// Tables before this version kept no date of the last backup.
constexpr double kLastBackupVersion = 6.01;

// The reason follows two carriage returns; an empty reason gives the bare message.
std::string withReason(const char* message, const std::string& reason) {
  return reason.empty() ? std::string(message) : std::string(message) + "\r\r" + reason;
}

}  // namespace

BackupWindow::BackupWindow(AppContext& context, Mode mode, QWidget* parent)
    : QWidget(parent), m_ctx(context), m_mode(mode) {
  const bool restoring = mode == Mode::kRestore;
  setObjectName("frmBackup");
  setWindowTitle(restoring ? tr("Restore Dialog") : tr("Backup Dialog"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(restoring ? tr("This routine will restore files from the backup directory")
                                         : tr("This routine will backup files to the backup directory"),
                               this));
  auto* folderRow = new QHBoxLayout;
  m_folder = new QLineEdit(this);
  m_folder->setObjectName("edtBackupDir");
  m_folder->setText(QString::fromStdString(db::defaultBackupFolder(m_ctx.dataFolder.toStdString())));
  auto* change = new QPushButton(tr("Change Directory Location"), this);
  change->setObjectName("btnChangeDir");
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(change);
  layout->addLayout(folderRow);
  m_lastBackup = new QLabel(this);
  m_lastBackup->setObjectName("lblLastBackup");
  layout->addWidget(m_lastBackup);
  m_table = new QLabel(this);
  m_table->setObjectName("lblTable");
  layout->addWidget(m_table);
  layout->addWidget(
      new QLabel(tr("Make sure you have enough space available on your Hard Disk before proceeding."), this));
  m_progress = new QProgressBar(this);
  // The range is the table count and step sets i + 1, so the last of, say, 20 tables fills the bar
  // to 20.
  m_progress->setRange(0, static_cast<int>(db::backupTableList().size()));
  m_progress->setValue(0);
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  m_continue = new QPushButton(tr("Continue"), this);
  m_continue->setObjectName("btnContinue");
  m_continue->setDefault(true);
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setObjectName("btnCancel");
  buttons->addStretch();
  buttons->addWidget(m_continue);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);

  // The default chooser maps the dialog's empty result on cancel to nullopt; setFolderChooser can
  // replace it.
  m_chooser = [this](const QString& start) -> std::optional<QString> {
    QString chosen = QFileDialog::getExistingDirectory(this, tr("Change Directory"), start);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
  };
  connect(change, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] { changeDirectory(); }));
  connect(m_continue, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] { runContinue(); }));
  connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
  showLastBackup();
}

// Leading and trailing spaces typed into the box are ignored for every use of the folder.
QString BackupWindow::folder() const { return m_folder->text().trimmed(); }
void BackupWindow::setFolder(const QString& folder) { m_folder->setText(folder); }

void BackupWindow::showLastBackup() {
  const std::string& version = m_ctx.settings.tableVersion;
  // strtod reads the leading number and yields 0 for text it cannot parse, so the label is hidden
  // for "6.00", blank or invalid versions, and shown for "6.01" and up.
  bool shown = std::strtod(version.c_str(), nullptr) >= kLastBackupVersion;
  if (shown) {
    ui::CursorLease company(m_ctx.data, "Company");
    company->first();
    // With no company record, the label shows the date of a default-constructed Date.
    engine::Date last = company->hasRecord() ? company->asDate("LAST_BKUP") : engine::Date();
    m_lastBackup->setText(tr("Last Backup on ") + QString::fromStdString(last.toMdy()));
  }
  m_lastBackup->setVisible(shown);
}

void BackupWindow::changeDirectory() {
  std::optional<QString> chosen = m_chooser(folder());
  if (!chosen) return;
  // Choosing the data folder itself warns and keeps the previous text in the box.
  if (db::sameFolder(m_ctx.dataFolder.toStdString(), chosen->toStdString())) {
    m_ctx.prompt.warning(db::kSameFolderMessage);
    return;
  }
  m_folder->setText(*chosen);
}

void BackupWindow::step(const char* verb, int i, const std::string& table) {
  m_table->setText(tr(verb) + " " + QString::fromStdString(table));
  m_progress->setValue(i + 1);
  // Excluding user input lets the labels repaint between tables without handling clicks in the
  // middle of the copy.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool BackupWindow::runContinue() {
  bool done = false;
  {
    WaitCursor wait;
    m_continue->setEnabled(false);
    m_cancel->setEnabled(false);
    const std::string target = folder().toStdString();
    // If the work throws, the labels and buttons are reset and the exception is rethrown, so the
    // guarded handler still receives it and the window stays usable.
    try {
      done = isRestore() ? restore(target) : backup(target);
    } catch (...) {
      m_table->clear();
      m_progress->setValue(0);
      m_continue->setEnabled(true);
      m_cancel->setEnabled(true);
      throw;
    }
    m_table->clear();
    m_progress->setValue(0);
    m_continue->setEnabled(true);
    m_cancel->setEnabled(true);
  }
  if (done) {
    emit completed();
    close();
  }
  return done;
}

bool BackupWindow::backup(const std::string& target) {
  db::BackupResult r = db::backupTables(
      m_ctx.database, target, [this](int i, int, const std::string& table) { step("Backing up", i, table); });
  switch (r.status) {
    case db::BackupStatus::kDone:
      // The company record is read again so the label shows the last-backup date as it now stands.
      showLastBackup();
      return true;
    case db::BackupStatus::kSameFolder:
      m_ctx.prompt.warning(db::kSameFolderMessage);
      return false;
    case db::BackupStatus::kCannotCreate:
      m_ctx.prompt.error(db::cannotCreateMessage(target));
      return false;
    case db::BackupStatus::kFailed:
      m_ctx.prompt.error(withReason(db::kBackupFailedMessage, r.detail));
      return false;
  }
  // Reached only for a status value outside the listed cases.
  return false;
}

bool BackupWindow::restore(const std::string& source) {
  engine::FileSystem& fs = m_ctx.database.fileSystem();
  // Checked again here because a folder typed into the box never passes through changeDirectory.
  if (db::sameFolder(m_ctx.dataFolder.toStdString(), source)) {
    m_ctx.prompt.warning(db::kSameFolderMessage);
    return false;
  }
  if (!fs.isDirectory(source)) {
    m_ctx.prompt.warning(db::folderMissingMessage(source));
    return false;
  }
  // Cancel is the default answer, so pressing Enter does not start a restore.
  if (m_ctx.prompt.confirm(db::kRestoreQuestion, {ui::Button::kYes, ui::Button::kCancel},
                           ui::Button::kCancel) != ui::Button::kYes) {
    m_ctx.prompt.info(db::kRestoreCancelledMessage);
    return false;
  }
  db::RestoreResult r;
  db::RestoreOptions options;
  // The restore runs at most twice. The first pass refuses a backup missing tables; if the user
  // agrees, partial is set and the second pass breaks out whatever its status.
  for (;;) {
    // Closed through the restore and the reindex after it, which both need the tables to themselves.
    db::ClosedCursors closed(m_ctx.data);
    options.finish = [this]() -> std::string {
      IndexWindow index(m_ctx, this);
      // An empty string tells the restore the reindex succeeded; any other text is the reason it
      // failed.
      return index.runReindex() ? "" : "the indexes could not be rebuilt";
    };
    r = db::restoreTables(
        m_ctx.database, source,
        [this](int i, int, const std::string& table) { step("Restoring file", i, table); }, options);
    if (r.status != db::RestoreStatus::kPartial || options.partial) break;
    // A backup without some tables: restore the others only when the user says so.
    const std::string question = db::restoreRefusalMessage(r, source) +
                                 "\r\rRestore the tables it holds and keep the current data of the others?";
    if (m_ctx.prompt.confirm(question, {ui::Button::kYes, ui::Button::kNo}, ui::Button::kNo) !=
        ui::Button::kYes) {
      m_ctx.prompt.info(db::kRestoreCancelledMessage);
      return false;
    }
    options.partial = true;
  }
  switch (r.status) {
    case db::RestoreStatus::kDone:
      break;
    case db::RestoreStatus::kSameFolder:
      m_ctx.prompt.warning(db::kSameFolderMessage);
      return false;
    case db::RestoreStatus::kMissingFolder:
      m_ctx.prompt.warning(db::folderMissingMessage(source));
      return false;
    case db::RestoreStatus::kIncomplete:
    case db::RestoreStatus::kEmpty:
    case db::RestoreStatus::kDamaged:
    // kPartial arrives here only when partial restores were already allowed, so it is refused
    // outright.
    case db::RestoreStatus::kPartial:
      m_ctx.prompt.warning(db::restoreRefusalMessage(r, source));
      return false;
    case db::RestoreStatus::kInUse:
      m_ctx.prompt.warning(db::lockCheckMessage(r.inUse));
      return false;
    case db::RestoreStatus::kFailed:
      m_ctx.prompt.error(withReason(db::kRestoreFailedMessage, r.detail));
      return false;
  }
  // Runs only after a successful restore.
  m_ctx.data.setStandardIndexes();
  return true;
}

}  // namespace vantrel::app
