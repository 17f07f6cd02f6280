/*
 * Two dialogs rename keys. KeyChangeWindow is built for one db::KeyRenumbering, customer or agent
 * by its noun. It lists the existing keys of its key table in an editable combo, passes the old
 * and new text to db::renumberKey, and shows progress and the last change in a status line.
 * PartNumberWindow lists PARTS records by part number, customer and description, with each record
 * number kept as the item's data, and passes the chosen record and the new text to
 * db::changeOrDeletePart. After a change that goes through, each dialog clears the new field and
 * reloads its list.
 */
#include "app/key_change_windows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/key_line_edit.h"
#include "app/ok_cancel_row.h"
#include "db/row_locks.h"

namespace vantrel::app {
namespace {

constexpr int kKeyLength = 10;

}  // namespace

KeyChangeWindow::KeyChangeWindow(AppContext& context, const db::KeyRenumbering& what, QWidget* parent)
    : QDialog(parent), m_ctx(context), m_what(what) {
  const QString noun = QString::fromUtf8(what.noun);
  // Any noun other than "Customer" gets the agent object name.
  setObjectName(noun == "Customer" ? "frmChangeCust" : "frmChangeAgent");
  setWindowTitle(tr("Change %1 #").arg(noun));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_old = new QComboBox(this);
  m_old->setObjectName("cbxOldKey");
  m_old->setEditable(true);
  // NoInsert keeps typed text out of the list, so the list holds only keys read from the table.
  m_old->setInsertPolicy(QComboBox::NoInsert);
  m_old->setLineEdit(newKeyLineEdit("edtOldKey", kKeyLength, m_old));
  m_new = newKeyLineEdit("edtNewKey", kKeyLength, this);
  form->addRow(tr("Old %1 #").arg(noun), m_old);
  form->addRow(tr("New %1 #").arg(noun), m_new);
  layout->addLayout(form);
  addOkCancelRow(
      *this, *layout, tr("OK"), m_ctx.prompt, [this] { change(); }, [this] { reject(); });
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  bar->addWidget(new QLabel(tr("Last Changed:"), bar));
  m_status = new QLabel(bar);
  m_status->setObjectName("lblStatus");
  bar->addWidget(m_status, 1);
  layout->addWidget(bar);
  fillKeys();
  // Index -1 leaves the old key blank until the user types or picks one.
  m_old->setCurrentIndex(-1);
}

void KeyChangeWindow::fillKeys() {
  m_old->clear();
  auto keys = m_ctx.database.open(m_what.keyTable);
  db::useTagIfPresent(*keys, m_what.keyField);
  for (keys->first(); !keys->eof(); keys->next())
    if (!keys->isEmpty(m_what.keyField))
      m_old->addItem(QString::fromStdString(keys->asString(m_what.keyField)));
}

QString KeyChangeWindow::status() const { return m_status->text(); }

db::RenumberOutcome KeyChangeWindow::change() {
  // Both keys are trimmed of surrounding white space before renumberKey sees them.
  const std::string oldKey = m_old->currentText().trimmed().toStdString();
  const std::string newKey = m_new->text().trimmed().toStdString();
  db::RenumberOutcome outcome;
  {
    WaitCursor wait;
    outcome = db::renumberKey(m_ctx.database, m_ctx.prompt, m_what, oldKey, newKey,
                              [this](uint64_t n, uint64_t total, const std::string&) {
                                m_status->setText(tr("Record %1 of %2").arg(n).arg(total));
                              });
  }
  // A refused change keeps both fields as typed; the status keeps whatever progress text was last
  // set.
  if (outcome == db::RenumberOutcome::kRefused) return outcome;
  // Any other outcome writes "old ---> new" to the status and clears the new field, but only kDone
  // reloads the keys.
  m_status->setText(QString::fromStdString(oldKey + " ---> " + newKey));
  m_new->clear();
  if (outcome == db::RenumberOutcome::kDone) {
    fillKeys();
    m_old->setCurrentIndex(-1);
  }
  return outcome;
}

PartNumberWindow::PartNumberWindow(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
  setObjectName("frmChangePartNo");
  setWindowTitle(tr("Change Part Number"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_old = new QComboBox(this);
  m_old->setObjectName("cbxOldPart");
  m_new = new QLineEdit(this);
  m_new->setObjectName("edtNewPart");
  m_new->setToolTip(tr("Enter a new Part # or DELETE"));
  form->addRow(tr("Old Part#"), m_old);
  form->addRow(tr("New Part#"), m_new);
  form->addRow(QString(), new QLabel(tr("Type DELETE to remove"), this));
  layout->addLayout(form);
  addOkCancelRow(
      *this, *layout, tr("Continue"), m_ctx.prompt, [this] { change(); }, [this] { reject(); });
  fillParts();
}

void PartNumberWindow::fillParts() {
  m_old->clear();
  auto parts = m_ctx.database.open("PARTS");
  db::useTagIfPresent(*parts, "PART_NUM");
  for (parts->first(); !parts->eof(); parts->next()) {
    QString text =
        QString::fromStdString(parts->asString("PART_NUM") + "  |  " + parts->asString("CUST_NUM") + "  |  " +
                               parts->asString("DESCRIPT"));
    // The record number goes with each item, so change() passes the record itself rather than the
    // displayed text.
    m_old->addItem(text, QVariant::fromValue(parts->recordNumber()));
  }
  m_old->setCurrentIndex(-1);
}

// Splits on the same "  |  " used to build the text and picks the first item whose first two
// columns match. E.g. "P100  |  C7  |  Bolt" matches ("P100", "C7").
bool PartNumberWindow::choosePart(const QString& partNumber, const QString& customer) {
  for (int i = 0; i < m_old->count(); ++i) {
    QStringList parts = m_old->itemText(i).split("  |  ");
    if (parts.size() >= 2 && parts[0] == partNumber && parts[1] == customer) {
      m_old->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

db::PartOutcome PartNumberWindow::change() {
  // With nothing chosen, record 0 is passed to changeOrDeletePart.
  const uint32_t record = m_old->currentIndex() < 0 ? 0 : m_old->currentData().toUInt();
  db::PartOutcome outcome =
      db::changeOrDeletePart(m_ctx.database, m_ctx.prompt, record, m_new->text().toStdString());
  // Only kChanged and kDeleted clear the field and reload the list; other outcomes keep the typed
  // text.
  if (outcome == db::PartOutcome::kChanged || outcome == db::PartOutcome::kDeleted) {
    m_new->clear();
    fillParts();
  }
  return outcome;
}

}  // namespace vantrel::app
