/*
 * Decides whether the user may go on past the company password. companyPasswordCheck holds the
 * rule. A blank stored value passes without asking. Otherwise the ask callback supplies the
 * entered text: Cancel refuses without a message, and a mismatch warns and refuses.
 * checkCompanyPassword supplies the stored setting and a CompanyPasswordDialog. The dialog
 * upper-cases whatever the user types.
 */
#include "app/company_password_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/passwords.h"

namespace vantrel::app {

bool companyPasswordCheck(const std::string& stored, ui::Prompt& prompt,
                          const std::function<std::optional<std::string>()>& ask) {
  std::string trimmed = stored;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (trimmed.empty()) return true;
  std::optional<std::string> entered = ask();
  if (!entered) return false;
  // companyPasswordMatches decides the match against the trimmed stored value.
  if (companyPasswordMatches(trimmed, *entered)) return true;
  prompt.warning(kIncorrectPasswordMessage);
  return false;
}

bool checkCompanyPassword(AppContext& context, QWidget* parent) {
  return companyPasswordCheck(context.settings.password, context.prompt,
                              [parent]() -> std::optional<std::string> {
                                CompanyPasswordDialog dialog(parent);
                                if (dialog.exec() != QDialog::Accepted) return std::nullopt;
                                return dialog.password();
                              });
}

CompanyPasswordDialog::CompanyPasswordDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Password Dialog"));
  setObjectName("frmSecChk");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Enter password:"), this));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName("edtPassword");
  m_edit->setEchoMode(QLineEdit::Password);
  // Typing stops at kCompanyPasswordWidth characters.
  m_edit->setMaxLength(kCompanyPasswordWidth);
  // textEdited fires only on user edits, not on setText, so upper-casing here does not loop. The
  // cursor is put back because setText moves it to the end.
  connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
    int pos = m_edit->cursorPosition();
    m_edit->setText(t.toUpper());
    m_edit->setCursorPosition(pos);
  });
  layout->addWidget(m_edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

std::string CompanyPasswordDialog::password() const { return m_edit->text().toStdString(); }

}  // namespace vantrel::app
