/*
 * Runs the structure update from a dialog. Continue calls runUpdate through ui::guarded and
 * accepts the dialog only when the update reports done. runUpdate feeds backup and progress
 * callbacks into db::runStructureUpdate, disables both buttons for its length, then shows every
 * message it got back. runUpdateDatabase keeps the data module's cursors closed across the dialog
 * and the reindex. After that it sets the standard indexes and rereads the company settings.
 */
#include "app/update_database_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/backup_window.h"
#include "app/index_window.h"
#include "app/key_line_edit.h"
#include "db/closed_cursors.h"
#include "db/folder_setup.h"
#include "db/structure_update.h"
#include "ui/cursor_lease.h"

namespace vantrel::app {

UpdateDatabaseWindow::UpdateDatabaseWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context) {
  setObjectName("frmMakeNews");
  setWindowTitle(tr("Vantrel Structure Updates"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("This routine will update files on the directory"), this));
  auto* folder = new QLabel(m_ctx.dataFolder, this);  // as it is: paths here are case-sensitive
  folder->setObjectName("lblFolder");
  layout->addWidget(folder);
  m_backup = new QCheckBox(tr("Create Automatic Backup Set on the backup directory"), this);
  m_backup->setObjectName("chkBackup");
  m_backup->setChecked(true);
  layout->addWidget(m_backup);
  m_table = new QLabel(this);
  m_table->setObjectName("lblTable");
  layout->addWidget(m_table);
  auto* notice = new QLabel(tr("Make sure that everyone is out of the program before proceeding.\nDO NOT "
                               "CANCEL ONCE PROCESS IS STARTED"),
                            this);
  layout->addWidget(notice);
  m_tables = new QProgressBar(this);
  m_tables->setObjectName("pbTables");
  // The tables bar gets its range once, from the step count. The records bar gets a new range on
  // each progress call, since every table has its own total.
  m_tables->setRange(0, db::updateTableSteps());
  m_tables->setValue(0);
  layout->addWidget(m_tables);
  m_records = new QProgressBar(this);
  m_records->setObjectName("pbRecords");
  m_records->setValue(0);
  layout->addWidget(m_records);
  auto* buttons = new QHBoxLayout;
  m_continue = new QPushButton(tr("Continue"), this);
  m_continue->setObjectName("btnContinue");
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setObjectName("btnCancel");
  // Cancel is the default button, so Enter does not start the update.
  m_cancel->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(m_continue);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  // A false result from runUpdate leaves the dialog open, so the user can try again or cancel.
  connect(m_continue, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] {
            if (runUpdate()) accept();
          }));
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool UpdateDatabaseWindow::runUpdate() {
  db::UpdateOptions options;
  if (m_backup->isChecked()) {
    // The backup is wired in only when the box is ticked. The lambda hands runContinue's result to
    // the update.
    options.backup = [this] {
      BackupWindow backup(m_ctx, BackupWindow::Mode::kBackup);
      backup.show();
      return backup.runContinue();
    };
  }
  db::UpdateProgress progress;
  progress.status = [this](const std::string& text) {
    m_table->setText(QString::fromStdString(text));
    // processEvents repaints the labels and bars during the long update. Excluding user input
    // keeps clicks and keys from being handled meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  progress.tables = [this](int done, int) {
    m_tables->setValue(done);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  progress.records = [this](uint64_t done, uint64_t total) {
    // QProgressBar takes int, so counts are clamped: a total of 5,000,000,000 shows as
    // 2,147,483,647.
    m_records->setRange(0, static_cast<int>(std::min<uint64_t>(total, INT32_MAX)));
    m_records->setValue(static_cast<int>(std::min<uint64_t>(done, INT32_MAX)));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  db::UpdateResult r;
  // Both buttons stay off until the update returns, so neither can be triggered during it.
  m_continue->setEnabled(false);
  m_cancel->setEnabled(false);
  {
    // The wait cursor and the closed cursors last only for the update. They end before any message
    // is shown.
    WaitCursor wait;
    // The update needs the tables to itself: the module's own cursors close first.
    db::ClosedCursors closed(m_ctx.data);
    r = db::runStructureUpdate(m_ctx.database, options, progress);
  }
  m_continue->setEnabled(true);
  m_cancel->setEnabled(true);
  m_tables->setValue(0);
  m_records->setValue(0);
  m_table->clear();
  // Messages are shown in order. A failure detail, when present, is added only to the last message
  // of a failed run, after two carriage returns.
  for (size_t i = 0; i < r.messages.size(); ++i) {
    const bool last = i + 1 == r.messages.size();
    if (last && r.status == db::UpdateStatus::kFailed && !r.detail.empty())
      m_ctx.prompt.warning(r.messages[i] + "\r\r" + r.detail);
    else
      m_ctx.prompt.warning(r.messages[i]);
  }
  if (r.status != db::UpdateStatus::kDone) return false;
  // The in-memory settings take the program's table version, so later checks of tableVersion treat
  // the tables as current.
  m_ctx.settings.tableVersion = db::kTableVersion;
  return true;
}

bool runUpdateDatabase(AppContext& context, QWidget* parent) {
  {
    // Closed through the update and the reindex after it, which both need the tables to themselves.
    db::ClosedCursors closed(context.data);
    UpdateDatabaseWindow window(context, parent);
    // A cancelled or failed update returns here, with no reindex, no standard indexes and no
    // settings reread.
    if (window.exec() != QDialog::Accepted) return false;
    IndexWindow index(context, parent);
    index.runReindex();
  }
  // This runs after the closed scope ends, once the reindex has finished.
  context.data.setStandardIndexes();
  {
    // The settings were read from the old structure: fields it lacked are filled now.
    ui::CursorLease company(context.data, "Company");
    context.settings = readCompanySettings(company.cursor());
  }
  QApplication::beep();
  return true;
}

}  // namespace vantrel::app
