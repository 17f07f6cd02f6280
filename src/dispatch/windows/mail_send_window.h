// The "Sending Email" window: sends one mail over SMTP on a worker thread
// and shows the exchange in its log, newest line on top. Close stays
// disabled while the worker runs, so the window cannot go away under it;
// the worker reports through queued signals, so only the user-interface
// thread touches the window, and it deletes itself when done. After a
// successful send the window closes itself; after a failure it stays open
// with the error until the user closes it.
#pragma once

#include <QDialog>
#include <QThread>

#include "dispatch/mail_message.h"
#include "dispatch/mail_settings.h"
#include "dispatch/smtp_sender.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace vantrel::dispatch {

// The worker: one per mail, created and started by the window.
class SmtpSendThread : public QThread {
  Q_OBJECT
 public:
  SmtpSendThread(SmtpSettings settings, MailMessage message);

 signals:
  void progress(const QString& line);
  void outcome(bool sent, const QString& error);

 protected:
  void run() override;

 private:
  SmtpSettings m_settings;
  MailMessage m_message;
};

class MailSendWindow : public QDialog {
  Q_OBJECT
 public:
  // After a successful send the window waits this long, then closes itself.
  static constexpr int kCloseDelayMs = 2000;

  MailSendWindow(SmtpSettings settings, MailMessage message, QWidget* parent = nullptr);

  // Empties the log, disables Close and starts the worker. Once per window.
  void start();
  bool isSending() const { return m_sending; }
  // kFailed until the worker reported success.
  const SendOutcome& outcome() const { return m_outcome; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void addLine(const QString& line);
  void finish(bool sent, const QString& error);

  SmtpSettings m_settings;
  MailMessage m_message;
  SendOutcome m_outcome;
  bool m_sending = false;
  bool m_started = false;
  QListWidget* m_log;
  QLabel* m_sentLabel;
  QPushButton* m_closeButton;
};

}  // namespace vantrel::dispatch
