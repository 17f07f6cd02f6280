#include "app/order_number_windows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/key_line_edit.h"
#include "app/ok_cancel_row.h"
#include "db/order_deletion.h"
#include "db/order_renumbering.h"

namespace vantrel::app {
namespace {

constexpr int kOrderNumberLength = 10;

}  // namespace

void closeChildWindow(QWidget& window) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
    sub->close();
  else
    window.close();
}

ChangeOrderWindow::ChangeOrderWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context) {
  setObjectName("ChgOrderNumForm");
  setWindowTitle(tr("Change Order #"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_old = newKeyLineEdit("edtOldOrder", kOrderNumberLength, this);
  m_new = newKeyLineEdit("edtNewOrder", kOrderNumberLength, this);
  form->addRow(tr("Old Order Number"), m_old);
  form->addRow(tr("New Order Number"), m_new);
  layout->addLayout(form);
  addOkCancelRow(*this, *layout, tr("OK"), m_ctx.prompt, [this] { change(); }, [this] { closeChildWindow(*this); });
}

bool ChangeOrderWindow::change() {
  bool done = false;
  {
    WaitCursor wait;
    done = db::changeOrderNumber(m_ctx.database, m_ctx.prompt, m_old->text().toStdString(),
                                 m_new->text().toStdString());
  }
  if (done) {
    m_old->clear();
    m_new->clear();
  }
  return done;
}

CopyOrderWindow::CopyOrderWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context) {
  setObjectName("CpyOrderNumForm");
  setWindowTitle(tr("Copy Order #"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_source = newKeyLineEdit("edtSourceOrder", kOrderNumberLength, this);
  m_source->setToolTip(tr("Select Waybill to copy"));
  m_new = newKeyLineEdit("edtNewOrder", kOrderNumberLength, this);
  form->addRow(tr("Source Order No"), m_source);
  form->addRow(tr("New Order No"), m_new);
  layout->addLayout(form);
  addOkCancelRow(*this, *layout, tr("OK"), m_ctx.prompt, [this] { copy(); }, [this] { closeChildWindow(*this); });
  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  status->addWidget(new QLabel(tr("Last Copy:"), status));
  m_lastCopy = new QLabel(status);
  m_lastCopy->setObjectName("lblLastCopy");
  status->addWidget(m_lastCopy, 1);
  layout->addWidget(status);
}

QString CopyOrderWindow::lastCopy() const { return m_lastCopy->text(); }

bool CopyOrderWindow::copy() {
  std::optional<db::OrderNumberPair> copied;
  {
    WaitCursor wait;
    copied = db::copyOrder(m_ctx.database, m_ctx.prompt, m_source->text().toStdString(),
                           m_new->text().toStdString());
  }
  if (!copied) return false;
  m_lastCopy->setText(QString::fromStdString(copied->oldNumber + " ---> " + copied->newNumber));
  m_new->clear();
  return true;
}

DeleteOrderWindow::DeleteOrderWindow(AppContext& context, QWidget* parent) : QWidget(parent), m_ctx(context) {
  setObjectName("DeleteOrderNumForm");
  setWindowTitle(tr("Delete Order #"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_number = newKeyLineEdit("edtOrder", kOrderNumberLength, this);
  form->addRow(tr("Order Number"), m_number);
  layout->addLayout(form);
  addOkCancelRow(*this, *layout, tr("OK"), m_ctx.prompt, [this] { remove(); }, [this] { closeChildWindow(*this); });
}

bool DeleteOrderWindow::remove() {
  bool done = false;
  {
    WaitCursor wait;
    const bool builtInReceivables = m_ctx.settings.options.at(kOptAccountingType) == 'B';
    done = db::deleteOrder(m_ctx.database, m_ctx.prompt, m_number->text().toStdString(), builtInReceivables);
  }
  if (done) m_number->clear();
  return done;
}

}  // namespace vantrel::app
