// The Logon dialog: user name and password in upper case; OK runs the
// logon rule and keeps the dialog open with its message on failure.
#pragma once

#include <QDialog>

#include "app/app_context.h"

class QLineEdit;

namespace vantrel::app {

class LogonDialog : public QDialog {
  Q_OBJECT

 public:
  LogonDialog(AppContext& context, QWidget* parent = nullptr);
  void setCredentials(const QString& name, const QString& password);
  void tryLogon();

 private:
  AppContext& m_ctx;
  QLineEdit* m_name;
  QLineEdit* m_password;
};

}  // namespace vantrel::app
