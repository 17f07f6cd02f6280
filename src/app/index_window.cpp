/*
 * Runs two maintenance jobs on the data module's tables from one dialog. OK calls runReindex,
 * which hands the work to db::reindexDataModule. Repair calls runRepair, which closes the module's
 * cursors and has db::repairTables mend and index every table it finds. Both pass a callback that
 * shows the current table and step in the label and progress bar. Both return false with a lock
 * warning when tables are in use; otherwise they call setStandardIndexes on the data module and
 * the dialog is accepted.
 */
#include "app/index_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/closed_cursors.h"
#include "db/data_module_reindex.h"
#include "db/maintenance_lists.h"
#include "db/reindex.h"
#include "db/table_repair.h"

namespace vantrel::app {

IndexWindow::IndexWindow(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
  setWindowTitle(tr("Index Files"));
  setObjectName("IndexDlg");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Index Databases"), this));
  m_table = new QLabel(this);
  m_table->setObjectName("lblTable");
  layout->addWidget(m_table);
  m_progress = new QProgressBar(this);
  // The range starts as the length of the reindex list; runRepair resets it to the number of
  // existing tables.
  m_progress->setRange(0, static_cast<int>(db::reindexCursorList().size()));
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  m_ok = new QPushButton(tr("OK"), this);
  m_ok->setObjectName("OKBtn");
  m_ok->setToolTip(tr("Press To Index Files"));
  m_ok->setDefault(true);
  m_repair = new QPushButton(tr("&Repair"), this);
  m_repair->setObjectName("RepairBtn");
  m_repair->setToolTip(
      tr("Mend damaged tables (records their header hides, damaged field names) and index them"));
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setObjectName("CancelBtn");
  m_cancel->setToolTip(tr("Press To Abort Index"));
  buttons->addWidget(m_ok);
  buttons->addWidget(m_repair);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] {
            if (runReindex()) accept();
          }));
  connect(m_repair, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] {
            if (runRepair()) accept();
          }));
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool IndexWindow::runRepair() {
  // All three buttons are off for the run. processEvents below excludes user input, so the dialog
  // only repaints.
  m_ok->setEnabled(false);
  m_repair->setEnabled(false);
  m_cancel->setEnabled(false);
  db::RepairResult r;
  {
    // Our own cursors are closed, or the lock check would find every table the program has open.
    db::ClosedCursors closed(m_ctx.data);
    m_progress->setRange(0, static_cast<int>(db::existingTables(m_ctx.database).size()));
    r = db::repairTables(m_ctx.database, {}, [this](int step, int, const std::string& name) {
      m_table->setText(QString::fromStdString(name));
      m_progress->setValue(step);
      // Lets the label and bar repaint during a long run while clicks and keys wait.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  }
  m_ok->setEnabled(true);
  m_repair->setEnabled(true);
  m_cancel->setEnabled(true);
  if (!r.inUse.empty()) {
    m_ctx.prompt.warning(db::lockCheckMessage(r.inUse));
    return false;
  }
  // Lines that found something say so before "index rebuilt"; the rest only rebuilt.
  std::string found;
  for (const std::string& line : r.done)
    if (line.find(';') != std::string::npos) found += "\r" + line;
  std::string report = found.empty() ? "Repair done: no damaged table was found; the indexes were rebuilt."
                                     : "Repair done:" + found;
  for (const std::string& line : r.failed) report += "\rNot repaired: " + line;
  // The report is a warning when any table failed and information otherwise; either way the run
  // returns true and the dialog closes.
  if (r.failed.empty())
    m_ctx.prompt.info(report);
  else
    m_ctx.prompt.warning(report);
  m_ctx.data.setStandardIndexes();
  return true;
}

bool IndexWindow::runReindex() {
  m_ok->setEnabled(false);
  m_cancel->setEnabled(false);
  db::DataModuleReindexResult r =
      db::reindexDataModule(m_ctx.data, [this](int step, const std::string& name) {
        m_table->setText(QString::fromStdString(name));
        m_progress->setValue(step);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      });
  m_ok->setEnabled(true);
  m_cancel->setEnabled(true);
  // A lock hit returns before setStandardIndexes, leaving the dialog open for another try.
  if (!r.locked.empty()) {
    m_ctx.prompt.warning(db::lockCheckMessage(r.locked));
    return false;
  }
  // Failures are reported but do not keep the dialog from being accepted.
  if (!r.failed.empty()) m_ctx.prompt.warning(db::reindexFailureMessage(r.failed));
  m_ctx.data.setStandardIndexes();
  return true;
}

}  // namespace vantrel::app
