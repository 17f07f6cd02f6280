#include "app/index_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/data_module_reindex.h"
#include "db/maintenance_lists.h"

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
  m_progress->setRange(0, static_cast<int>(db::reindexCursorList().size()));
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  m_ok = new QPushButton(tr("OK"), this);
  m_ok->setObjectName("OKBtn");
  m_ok->setToolTip(tr("Press To Index Files"));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setObjectName("CancelBtn");
  m_cancel->setToolTip(tr("Press To Abort Index"));
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, ui::guarded(m_ctx.prompt, [this] {
            if (runReindex()) accept();
          }));
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool IndexWindow::runReindex() {
  m_ok->setEnabled(false);
  m_cancel->setEnabled(false);
  db::DataModuleReindexResult r = db::reindexDataModule(m_ctx.data, [this](int step, const std::string& name) {
    m_table->setText(QString::fromStdString(name));
    m_progress->setValue(step);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  m_ok->setEnabled(true);
  m_cancel->setEnabled(true);
  if (!r.locked.empty()) {
    m_ctx.prompt.warning(db::lockCheckMessage(r.locked));
    return false;
  }
  if (!r.failed.empty()) m_ctx.prompt.warning(db::reindexFailureMessage(r.failed));
  m_ctx.data.setStandardIndexes();
  return true;
}

}  // namespace vantrel::app
