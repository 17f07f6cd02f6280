/*
 * Runs one SmtpSender send per window on an SmtpSendThread, whose progress and outcome signals are
 * queued to the dialog's thread. start sets m_sending, which refuses close events and Escape until
 * finish clears it. finish records m_outcome, then either schedules the automatic accept or leaves
 * the error at the top of the log.
 */
#include "dispatch/windows/mail_send_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel::dispatch {

SmtpSendThread::SmtpSendThread(SmtpSettings settings, MailMessage message)
    : m_settings(std::move(settings)), m_message(std::move(message)) {}

void SmtpSendThread::run() {
  // Runs on the worker thread; each line the sender reports is emitted at once as progress.
  SendOutcome result = SmtpSender(m_settings).send(m_message, [this](const std::string& line) {
    emit progress(QString::fromStdString(line));
  });
  // Only kSent counts as sent; every other status is passed on as false with its error text.
  emit outcome(result.status == SendStatus::kSent, QString::fromStdString(result.error));
}

MailSendWindow::MailSendWindow(SmtpSettings settings, MailMessage message, QWidget* parent)
    : QDialog(parent), m_settings(std::move(settings)), m_message(std::move(message)) {
  setWindowTitle("Sending Email");
  auto* status = new QLabel("Email Status", this);
  m_log = new QListWidget(this);
  m_log->setObjectName("log");
  m_log->setMinimumSize(520, 240);
  // Error texts are long; wrapped they can be read without scrolling sideways.
  m_log->setWordWrap(true);
  m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_log->setResizeMode(QListView::Adjust);
  m_sentLabel = new QLabel("Email Sent", this);
  m_sentLabel->setObjectName("sentLabel");
  // Red and hidden; finish shows it only after a successful send.
  QPalette red = m_sentLabel->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  m_sentLabel->setPalette(red);
  m_sentLabel->hide();
  m_closeButton = new QPushButton("&Close", this);
  m_closeButton->setObjectName("closeButton");
  connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_sentLabel);
  buttons->addStretch();
  buttons->addWidget(m_closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status);
  layout->addWidget(m_log);
  layout->addLayout(buttons);
}

void MailSendWindow::start() {
  // A second call does nothing, even after the send finished, so a window sends at most once.
  if (m_started) return;
  m_started = true;
  m_sending = true;
  m_log->clear();
  m_closeButton->setEnabled(false);
  setCursor(Qt::WaitCursor);

  auto* worker = new SmtpSendThread(m_settings, m_message);
  // Queued because the worker emits from its own thread; the slot then runs on the window's
  // thread.
  connect(
      worker, &SmtpSendThread::progress, this, [this](const QString& line) { addLine("Status: " + line); },
      Qt::QueuedConnection);
  connect(worker, &SmtpSendThread::outcome, this, &MailSendWindow::finish, Qt::QueuedConnection);
  // The thread object deletes itself once run has returned.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

// Row 0 puts the newest line on top, so finish's " " then "Email Sent" shows "Email Sent" above
// the blank line.
void MailSendWindow::addLine(const QString& line) { m_log->insertItem(0, line); }

void MailSendWindow::finish(bool sent, const QString& error) {
  m_sending = false;
  m_closeButton->setEnabled(true);
  unsetCursor();
  if (sent) {
    m_outcome = {SendStatus::kSent, {}};
    addLine(" ");
    addLine("Email Sent");
    m_sentLabel->show();
    // The window is the context, so the timer is dropped if the window is destroyed first.
    QTimer::singleShot(kCloseDelayMs, this, &QDialog::accept);
  } else {
    m_outcome = {SendStatus::kFailed, error.toStdString()};
    // Added in this order, the bare "ERROR" ends up on top and the full text just below it.
    addLine("ERROR: " + error);
    addLine("ERROR");
  }
}

void MailSendWindow::closeEvent(QCloseEvent* event) {
  if (m_sending) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape reaches a QDialog through reject rather than a close event, so both routes are refused
// while sending.
void MailSendWindow::reject() {
  if (!m_sending) QDialog::reject();
}

}  // namespace vantrel::dispatch
