// The customer's notification against a real SMTP server on 127.0.0.1:
// the template filled and received, SEND_EMAIL moved on only by a real
// send, a failed send shown and offered again; and the chain-of-custody
// detail giving the order its newest stamp's status.
#include "dispatch/windows/notification_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "dispatch/windows/custody_detail_window.h"
#include "dispatch/windows/custody_notes_window.h"
#include "dispatch/windows/mail_send_window.h"
#include "testing/data_folder_test.h"
#include "testing/modal_driver.h"
#include "testing/smtp_sink_fixture.h"
#include "ui/cursor_lease.h"
#include "ui/data_grid.h"

namespace vantrel::dispatch {
namespace {

// Seeds each test with two status meanings, one customer and order N1 at status PU, whose
// SEND_EMAIL still holds the older 02. It also adds a "C" note, a company name and a template that
// uses every placeholder the window fills.
class NotificationWindowTest : public testing::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "02"}, {"MEANING", "Order Entry"}});
    addRow("LOOKUP", {{"TYPE", "U"}, {"VALUE", "PU"}, {"MEANING", "Picked Up"}});
    addRow("CUSTOMER", {{"CUST_NUM", "C1"}, {"EMAIL", "ops@example.com"}, {"ATTENTION", "Ms Gray"}});
    addRow("HAWB", {{"ORDER_NUM", "N1"},
                    {"CUST_NUM", "C1"},
                    {"STATUS", "PU"},
                    {"SEND_EMAIL", "02"},
                    {"DEL_NAME", "ZETA LABS"}});
    addRow("NOTES", {{"ORDER_NUM", "N1"}, {"CODE", "C"}, {"COMMENT", "at the dock"}});
    setCompany({{"CO_NAME", "Fast Freight"}});
    // Written in lowercase. The window still finds it because readTemplate matches names ignoring
    // case.
    std::ofstream(m_dir.path() + "/email_notification.txt")
        << "Dear %ATTENTION%,\norder %ORDER_NUM% for %DEL_NAME% is %STATUS%. %COC_NOTES%\n%CO_NAME%\n";
    // The lease lives in the fixture so the Hawb cursor stays on N1, the order every window here
    // treats as current.
    m_hawb.emplace(*m_data, "Hawb", "ORDER_NUM");
    m_hawb->cursor().first();
  }

  // The previous status "02" makes the status line read Order Entry to Picked Up. The mail setup
  // is replaced by SMTP to the local sink on the given port, so the company's own setup is never
  // read.
  NotificationSettings settings(int port) {
    NotificationSettings s = notificationSettings(*m_data, "02");
    s.mailSetup = [port](db::DataModule&) {
      MailSetup setup;
      setup.method = MailMethod::kSmtp;
      setup.smtp = testing::sinkSettings(port);
      return setup;
    };
    return s;
  }

  std::optional<ui::CursorLease> m_hawb;
};

// Upper bound on waiting for the sending window to finish its attempt.
constexpr int kWaitMs = 30000;

TEST_F(NotificationWindowTest, TheFilledTemplateReachesTheServerAndSendEmailMovesOn) {
  testing::SmtpSink sink;
  NotificationWindow window(*m_data, settings(sink.port()));
  EXPECT_EQ(window.statusLabel()->text(), "Last Status: Order Entry; Current Status: Picked Up");
  EXPECT_EQ(window.toBox()->text(), "ops@example.com");
  EXPECT_EQ(window.subjectBox()->text(), "Shipment Notification Status N1");
  const QString body = "Dear Ms Gray,\norder N1 for ZETA LABS is Picked Up. at the dock\nFast Freight\n";
  EXPECT_EQ(window.bodyBox()->toPlainText(), body);
  // Two comma-separated addresses, expected to arrive as two RCPT entries.
  window.toBox()->setText("ops@example.com, desk@example.com");

  window.send();  // the sending window closes itself after the server took the mail
  EXPECT_EQ(window.result(), QDialog::Accepted);
  const auto messages = sink.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["headers"].toObject()["subject"].toString(), "Shipment Notification Status N1");
  EXPECT_TRUE(messages[0]["body"].toString().contains("order N1 for ZETA LABS is Picked Up."));
  EXPECT_EQ(messages[0]["rcpt_tos"].toArray().size(), 2);
  // A real send moves SEND_EMAIL from 02 to the order's current status PU.
  EXPECT_EQ(storedOrder("N1")->asString("SEND_EMAIL"), "PU");
}

// Sending to a closed port must fail. The driver closes the sending window once it stops sending,
// and the test then checks for one error prompt, no Accepted result, an unchanged SEND_EMAIL and a
// body still filled.
TEST_F(NotificationWindowTest, AFailedSendIsShownNotCountedAndOfferedAgain) {
  // The sending window stays open after a failure: the user closes it.
  testing::ModalDriver driver([](QWidget* modal) {
    auto* sending = qobject_cast<MailSendWindow*>(modal);
    if (!sending) return false;
    // Gives up after kWaitMs instead of closing a window that is still sending.
    if (!QTest::qWaitFor([&] { return !sending->isSending(); }, kWaitMs)) return false;
    sending->close();
    return true;
  });
  NotificationWindow window(*m_data, settings(testing::closedPort()));
  window.send();
  EXPECT_EQ(driver.answered(), 1);
  EXPECT_EQ(m_prompt.last().icon, ui::Icon::kError);
  EXPECT_NE(window.result(), QDialog::Accepted);
  EXPECT_EQ(storedOrder("N1")->asString("SEND_EMAIL"), "02");
  EXPECT_FALSE(window.bodyBox()->toPlainText().isEmpty());
}

// With no stamps, closing the detail leaves STATUS at PU. With stamps, the grid lists only N1's
// two rows, and the 1 PM stamp outranks the 11 AM one on the same day, giving DL. N9's later stamp
// is ignored because it belongs to another order.
TEST_F(NotificationWindowTest, TheCustodyDetailGivesTheOrderItsNewestStampOnlyWhenThereIsOne) {
  {
    CustodyDetailWindow detail(*m_data, notificationSettings(*m_data, {}));
    detail.closeDetail();
  }
  EXPECT_EQ(storedOrder("N1")->asString("STATUS"), "PU");

  addRow(
      "COC",
      {{"ORDER_NUM", "N1"}, {"STAMP_DATE", "12/14/2026"}, {"STAMP_TIME", "01:00 PM"}, {"STAT_CODE", "DL"}});
  addRow(
      "COC",
      {{"ORDER_NUM", "N1"}, {"STAMP_DATE", "12/14/2026"}, {"STAMP_TIME", "11:00 AM"}, {"STAT_CODE", "OD"}});
  addRow(
      "COC",
      {{"ORDER_NUM", "N9"}, {"STAMP_DATE", "12/15/2026"}, {"STAMP_TIME", "11:00 AM"}, {"STAT_CODE", "XX"}});
  {
    CustodyDetailWindow detail(*m_data, notificationSettings(*m_data, {}));
    EXPECT_EQ(detail.grid()->model().rowCount(), 2);
    detail.closeDetail();
  }
  // The detail's change sits in the fixture's Hawb cursor until this post writes it to the stored
  // order.
  m_hawb->cursor().post();
  EXPECT_EQ(storedOrder("N1")->asString("STATUS"), "DL");
}

// Option 'S' shows only the mail button, even with an empty DEL_BOOTH. 'Y' with DEL_BOOTH filled
// shows both buttons. ' ' shows neither, even with DEL_BOOTH filled.
TEST_F(NotificationWindowTest, TheNotesWindowOffersMailOnlyWhenItIsSetUpAndAddressed) {
  struct Case {
    char option;
    const char* delBooth;
    bool email;
    bool delivery;
  } cases[] = {{'S', "", true, false},
               {'Y', "front@example.com", true, true},
               {' ', "front@example.com", false, false}};
  for (const Case& c : cases) {
    // The order is posted before each window is built so the window reads that case's DEL_BOOTH.
    m_hawb->cursor().edit();
    m_hawb->cursor().setString("DEL_BOOTH", c.delBooth);
    m_hawb->cursor().post();
    CustodyNotesWindow notes(*m_data, 'C', c.option, notificationSettings(*m_data, {}));
    EXPECT_EQ(notes.emailButton()->isVisibleTo(&notes), c.email) << c.option;
    EXPECT_EQ(notes.deliveryEmailButton()->isVisibleTo(&notes), c.delivery) << c.option;
    notes.closeNote();
  }
}

}  // namespace
}  // namespace vantrel::dispatch
