// The company password: guards Setup, the audits, Update Database and
// Restore Data. Allowed without a prompt when none is set; otherwise the
// entered text must match, without regard to case.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "app/app_context.h"

class QLineEdit;

namespace vantrel::app {

inline constexpr const char* kIncorrectPasswordMessage = "Incorrect password entered.";

// The rule: `ask` shows the password dialog and returns the text, or
// nullopt on Cancel (refused silently).
bool companyPasswordCheck(const std::string& stored, ui::Prompt& prompt,
                          const std::function<std::optional<std::string>()>& ask);

// The rule with the real dialog.
bool checkCompanyPassword(AppContext& context, QWidget* parent);

class CompanyPasswordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CompanyPasswordDialog(QWidget* parent = nullptr);
  std::string password() const;

 private:
  QLineEdit* m_edit;
};

}  // namespace vantrel::app
