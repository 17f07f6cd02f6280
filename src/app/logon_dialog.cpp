/*
 * Shows the logon form, whose two boxes force upper case on every user edit; OK runs the logon
 * rule on a USERS cursor leased for that one attempt. On success the user is stored in the shared
 * data context and the dialog accepts. On failure the rule's message is shown as a warning and the
 * dialog stays open for another try.
 */
#include "app/logon_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

#include "app/logon.h"
#include "ui/cursor_lease.h"

namespace vantrel::app {
namespace {

void upperCaseAsTyped(QLineEdit* edit) {
  // textEdited fires only for user edits, so the setText below does not re-enter this handler; the
  // cursor position is restored because setText moves it to the end.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
    int pos = edit->cursorPosition();
    edit->setText(t.toUpper());
    edit->setCursorPosition(pos);
  });
}

}  // namespace

LogonDialog::LogonDialog(AppContext& context, QWidget* parent) : QDialog(parent), m_ctx(context) {
  setWindowTitle(tr("Logon"));
  setObjectName("LogonDlg");
  auto* form = new QFormLayout(this);
  m_name = new QLineEdit(this);
  m_name->setObjectName("edtName");
  m_name->setMaxLength(8);
  upperCaseAsTyped(m_name);
  m_password = new QLineEdit(this);
  m_password->setObjectName("edtPassword");
  m_password->setMaxLength(10);
  m_password->setEchoMode(QLineEdit::Password);
  upperCaseAsTyped(m_password);
  form->addRow(tr("User name:"), m_name);
  form->addRow(tr("Password:"), m_password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, ui::guarded(m_ctx.prompt, [this] { tryLogon(); }));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

void LogonDialog::setCredentials(const QString& name, const QString& password) {
  // Text set from code does not fire textEdited, so it is upper-cased here instead.
  m_name->setText(name.toUpper());
  m_password->setText(password.toUpper());
}

void LogonDialog::tryLogon() {
  ui::CursorLease users(m_ctx.data, "tblUsers");
  LogonOutcome out = logon(users.cursor(), m_name->text().toStdString(), m_password->text().toStdString());
  if (!out.user) {
    m_ctx.prompt.warning(out.message);
    return;
  }
  // The user is set only after a successful logon, so a cancelled or failed dialog leaves the
  // previous user in place.
  m_ctx.data.user() = *out.user;
  accept();
}

}  // namespace vantrel::app
