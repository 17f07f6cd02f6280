/*
 * Builds the Change, Copy and Delete Order # windows. Each has key boxes of 10 characters, an
 * optional order-search button beside the first box, and an OK/Cancel row whose Cancel closes the
 * window. OK calls into the db layer under a wait cursor, with the prompt carrying any message.
 * Boxes are cleared only when the db call reports success, so a refused number stays in place for
 * correction.
 */
#include "app/order_number_windows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/key_line_edit.h"
#include "app/ok_cancel_row.h"
#include "db/order_deletion.h"
#include "db/order_renumbering.h"

namespace vantrel::app {
namespace {

constexpr int kOrderNumberLength = 10;

// The order box with its search button, which fills the box with the
// order chosen in the order search.
QWidget* withOrderSearch(QLineEdit* box, const OrderPicker& pick, QWidget* owner) {
  // Without a picker the plain box is returned and no button is added.
  if (!pick) return box;
  auto* row = new QWidget(owner);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box);
  auto* search = new QToolButton(row);
  // The button's name comes from the box's name, for example "edtOldOrderSearch".
  search->setObjectName(box->objectName() + "Search");
  search->setText(QStringLiteral("..."));
  search->setToolTip(QObject::tr("Select A Waybill #"));
  layout->addWidget(search);
  QObject::connect(search, &QToolButton::clicked, owner, [box, pick, owner] {
    // A cancelled search leaves the box's text unchanged; focus returns to the box either way.
    if (auto chosen = pick(owner)) box->setText(QString::fromStdString(*chosen));
    box->setFocus();
  });
  return row;
}

}  // namespace

ChangeOrderWindow::ChangeOrderWindow(AppContext& context, OrderPicker pick, QWidget* parent)
    : QWidget(parent), m_ctx(context) {
  setObjectName("ChgOrderNumForm");
  setWindowTitle(tr("Change Order #"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_old = newKeyLineEdit("edtOldOrder", kOrderNumberLength, this);
  m_new = newKeyLineEdit("edtNewOrder", kOrderNumberLength, this);
  form->addRow(tr("Old Order Number"), withOrderSearch(m_old, pick, this));
  form->addRow(tr("New Order Number"), m_new);
  layout->addLayout(form);
  // OK runs change() guarded, so errors reach the prompt; the bool it returns is not used there.
  addOkCancelRow(
      *this, *layout, tr("OK"), m_ctx.prompt, [this] { change(); }, [this] { close(); });
}

bool ChangeOrderWindow::change() {
  bool done = false;
  {
    // The wait cursor covers only the db call, since its scope ends before the boxes are touched.
    WaitCursor wait;
    done = db::changeOrderNumber(m_ctx.database, m_ctx.prompt, m_old->text().toStdString(),
                                 m_new->text().toStdString());
  }
  // On failure both numbers stay in their boxes.
  if (done) {
    m_old->clear();
    m_new->clear();
  }
  return done;
}

CopyOrderWindow::CopyOrderWindow(AppContext& context, OrderPicker pick, QWidget* parent)
    : QWidget(parent), m_ctx(context) {
  setObjectName("CpyOrderNumForm");
  setWindowTitle(tr("Copy Order #"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_source = newKeyLineEdit("edtSourceOrder", kOrderNumberLength, this);
  m_source->setToolTip(tr("Select Waybill to copy"));
  m_new = newKeyLineEdit("edtNewOrder", kOrderNumberLength, this);
  form->addRow(tr("Source Order No"), withOrderSearch(m_source, pick, this));
  form->addRow(tr("New Order No"), m_new);
  layout->addLayout(form);
  addOkCancelRow(
      *this, *layout, tr("OK"), m_ctx.prompt, [this] { copy(); }, [this] { close(); });
  // The status bar keeps showing the last successful copy until the next one replaces it.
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
  // For example, copying 100 to 200 shows "100 ---> 200".
  m_lastCopy->setText(QString::fromStdString(copied->oldNumber + " ---> " + copied->newNumber));
  // Only the new number is cleared; the source stays, so the same order can be copied again.
  m_new->clear();
  return true;
}

DeleteOrderWindow::DeleteOrderWindow(AppContext& context, OrderPicker pick, QWidget* parent)
    : QWidget(parent), m_ctx(context) {
  setObjectName("DeleteOrderNumForm");
  setWindowTitle(tr("Delete Order #"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_number = newKeyLineEdit("edtOrder", kOrderNumberLength, this);
  form->addRow(tr("Order Number"), withOrderSearch(m_number, pick, this));
  layout->addLayout(form);
  addOkCancelRow(
      *this, *layout, tr("OK"), m_ctx.prompt, [this] { remove(); }, [this] { close(); });
}

bool DeleteOrderWindow::remove() {
  bool done = false;
  {
    WaitCursor wait;
    // Built-in receivables means the accounting-type position holds 'B', the first letter of that
    // choice; this flag is passed on to the deletion.
    const bool builtInReceivables = m_ctx.settings.options.at(db::kOptAccountingType) == 'B';
    done = db::deleteOrder(m_ctx.database, m_ctx.prompt, m_number->text().toStdString(), builtInReceivables);
  }
  // A refused deletion leaves the number in the box.
  if (done) m_number->clear();
  return done;
}

}  // namespace vantrel::app
