// "Email Notification": tells the customer (or an agent) the order's new
// status. The body is EMAIL_NOTIFICATION.TXT of the data folder filled from
// the order in use; "&Send" goes through the send-mail operation, and
// SEND_EMAIL takes the status only when the mail really went out. After a
// failure the error is shown and the window stays with what was written,
// so the notification can be sent again.
#pragma once

#include <QDialog>
#include <string>

#include "parties/company_mail.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vantrel::db {
class DataModule;
}

namespace vantrel::dispatch {

// Whose notes window was opened last; it chooses the default recipient.
enum class NotesContext { kCustomer = 0, kPickupAgent = 1, kDeliveryAgent = 2, kCarrier = 3 };

struct NotificationSettings {
  std::string templateFolder;  // where EMAIL_NOTIFICATION.TXT is looked for
  parties::MailSetupSource mailSetup = parties::companyMailSetup;
  NotesContext context = NotesContext::kCustomer;
  std::string previousStatus;  // the status before the change, for the status line
};

class NotificationWindow : public QDialog {
  Q_OBJECT

 public:
  // On the current order of the Hawb cursor.
  NotificationWindow(db::DataModule& data, NotificationSettings settings, QWidget* parent = nullptr);

  // "&Send": ends with OK once the mail went out.
  void send();

  QLineEdit* toBox() const { return m_to; }
  QLineEdit* subjectBox() const { return m_subject; }
  QPlainTextEdit* bodyBox() const { return m_body; }
  QLabel* statusLabel() const { return m_status; }

 private:
  db::DataModule& m_data;
  NotificationSettings m_settings;
  QLineEdit* m_to;
  QLineEdit* m_subject;
  QPlainTextEdit* m_body;
  QLabel* m_status;
};

// The settings for the data module's folder and this previous status.
NotificationSettings notificationSettings(db::DataModule& data, std::string previousStatus,
                                          NotesContext context = NotesContext::kCustomer);

}  // namespace vantrel::dispatch
