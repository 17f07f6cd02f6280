// The "Sending Email" window and the send-mail operation, against a real
// SMTP server on 127.0.0.1: the log and the Close button as the user sees
// them, and the window updated only from the user-interface thread.
#include "dispatch/windows/mail_send_window.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "dispatch/windows/send_mail.h"
#include "testing/smtp_sink_fixture.h"

namespace vantrel::dispatch {
namespace {

using testing::SmtpSink;

// Upper bound for each wait on the worker and the automatic close.
constexpr int kWaitMs = 30000;

// The one message every test sends; its recipient is checked in the log and in the mailto text.
const MailMessage kMessage{"ops@example.com", "Shipment Notification Status 0000123", "Delivered.\n", {}};

// Finds the children by the object names the window's constructor gives them.
struct WindowParts {
  explicit WindowParts(MailSendWindow& window)
      : log(window.findChild<QListWidget*>("log")),
        close(window.findChild<QPushButton*>("closeButton")),
        sentLabel(window.findChild<QLabel*>("sentLabel")) {}
  // Lines in display order, newest first.
  QStringList lines() const {
    QStringList result;
    for (int i = 0; i < log->count(); ++i) result << log->item(i)->text();
    return result;
  }
  QListWidget* log;
  QPushButton* close;
  QLabel* sentLabel;
};

TEST(MailSendWindow, SuccessLogsEmailSentOnTopAndClosesItself) {
  SmtpSink sink;
  MailSendWindow window(testing::sinkSettings(sink.port()), kMessage);
  WindowParts parts(window);
  std::vector<QThread*> updatingThreads;
  // Records the thread that inserts each log row, to check later that all of them were inserted on
  // the application's thread.
  QObject::connect(parts.log->model(), &QAbstractItemModel::rowsInserted,
                   [&] { updatingThreads.push_back(QThread::currentThread()); });
  window.show();

  window.start();
  EXPECT_TRUE(window.isSending());
  // Checked right after start, while the worker is still running.
  EXPECT_FALSE(parts.close->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isSending(); }, kWaitMs));

  EXPECT_EQ(window.outcome().status, SendStatus::kSent);
  QStringList lines = parts.lines();
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "Email Sent");
  EXPECT_EQ(lines[1], " ");
  // The oldest line, now at the bottom, is the first progress line, the connect to the sink.
  EXPECT_TRUE(lines.last().startsWith("Status: Connecting to 127.0.0.1:")) << lines.last().toStdString();
  EXPECT_TRUE(lines.contains("Status: Recipient accepted: ops@example.com"));
  EXPECT_TRUE(parts.sentLabel->isVisible());
  EXPECT_TRUE(parts.close->isEnabled());
  EXPECT_EQ(sink.messages().size(), 1u);
  for (QThread* thread : updatingThreads) EXPECT_EQ(thread, qApp->thread());

  // The window accepts itself kCloseDelayMs after success, well inside kWaitMs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kWaitMs));
  EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST(MailSendWindow, FailureStaysOpenWithTheErrorAndCannotBeClosedWhileSending) {
  // A closed port makes the connect fail, so the worker reports a failure.
  MailSendWindow window(testing::sinkSettings(testing::closedPort()), kMessage);
  WindowParts parts(window);
  window.show();

  window.start();
  // Both the close request and Escape arrive while m_sending is still true.
  window.close();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible()) << "Close and Escape are refused while the worker runs";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isSending(); }, kWaitMs));
  // Lets events still queued after the send ended run before the checks.
  QCoreApplication::processEvents();

  EXPECT_EQ(window.outcome().status, SendStatus::kFailed);
  EXPECT_NE(window.outcome().error.find("No connection to the mail server"), std::string::npos);
  QStringList lines = parts.lines();
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], "ERROR");
  EXPECT_EQ(lines[1], "ERROR: " + QString::fromStdString(window.outcome().error));
  EXPECT_FALSE(parts.sentLabel->isVisible());
  EXPECT_TRUE(window.isVisible());
  ASSERT_TRUE(parts.close->isEnabled());
  parts.close->click();
  EXPECT_FALSE(window.isVisible());
}

TEST(SendMail, OptionChoosesSmtpOrTheDesktopMailProgram) {
  SmtpSink sink;
  // No parent window is given; SMTP goes to the sink, which must hold exactly one message
  // afterwards.
  SendOutcome smtp = sendMail(nullptr, {MailMethod::kSmtp, testing::sinkSettings(sink.port())}, kMessage);
  EXPECT_EQ(smtp.status, SendStatus::kSent) << smtp.error;
  EXPECT_EQ(sink.messages().size(), 1u);

  testing::MailProgramRecorder recorder;
  SendOutcome desktop = sendMail(nullptr, {MailMethod::kDesktopMailProgram, {}}, kMessage);
  EXPECT_EQ(desktop.status, SendStatus::kHandedToMailProgram) << desktop.error;
  EXPECT_EQ(
      recorder.recorded(),
      "mailto:ops@example.com?subject=Shipment%20Notification%20Status%200000123&body=Delivered.%0D%0A\n");
  // The count is still one, so the desktop path sent nothing through SMTP.
  EXPECT_EQ(sink.messages().size(), 1u);
}

}  // namespace
}  // namespace vantrel::dispatch
