// "Sending Text Message": a short message (at most 160 characters) to an
// e-mail-to-SMS gateway address, sent through the send-mail operation with
// an empty subject. Ends with OK once the message went out (or is with the
// desktop's mail program); a failure is shown and the window stays, so
// nothing typed is lost. The caller reads the To box back afterwards.
#pragma once

#include <QDialog>

#include "parties/company_mail.h"

class QLineEdit;
class QPlainTextEdit;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::ui {
class DataSource;
}

namespace vantrel::parties {

class TextMessageWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 160;

  TextMessageWindow(db::DataModule& data, const QString& to, QWidget* parent = nullptr,
                    MailSetupSource mailSetup = companyMailSetup);

  // "&Send".
  void send();

  QString to() const;
  QLineEdit* toBox() const { return m_to; }
  QPlainTextEdit* messageBox() const { return m_message; }

  // The gateway address forms of the help box.
  static const char* gatewayHelpText();

 private:
  db::DataModule& m_data;
  MailSetupSource m_mailSetup;
  QLineEdit* m_to;
  QPlainTextEdit* m_message;
};

// "Send Text Message" of an input window: the window opens on the record's
// SMS_NUM, and the number it ended with is saved back into SMS_NUM.
void sendTextMessageFor(db::DataModule& data, ui::DataSource& record, QWidget* parent);

}  // namespace vantrel::parties
