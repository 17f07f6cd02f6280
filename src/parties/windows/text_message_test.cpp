// "Send Text Message" of the customer and agent input windows: the text
// message window preset to SMS_NUM, the message handed to the desktop's
// mail program (a recorder stands in for it), and the To box kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "parties/parties_fixture.h"
#include "parties/windows/agent_input_window.h"
#include "parties/windows/customer_input_window.h"
#include "parties/windows/text_message_window.h"
#include "testing/smtp_sink_fixture.h"
#include "ui/layout_check.h"
#include "ui/snapshot.h"

namespace vantrel::parties {
namespace {

// Searches the whole window for a push button whose text matches exactly, mnemonic ampersand
// included. Returns null if none matches, so a caller that clicks the result relies on the text
// being right.
QPushButton* buttonNamed(QWidget* window, const QString& text) {
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

class TextMessageTest : public PartiesTest {
 protected:
  void SetUp() override {
    PartiesTest::SetUp();
    setCompany({{"ID", std::string(11, ' ') + "Y"}, {"SMTP_PORT", "25"}});
    // The customer and the agent start with the same SMS_NUM, so a single expected value checks
    // both tables after each pass.
    addRow("CUSTOMER", {{"CUST_NUM", "ACME"}, {"SMS_NUM", "5550001111@vtext.com"}});
    addRow("AGENTS", {{"AIRPORT", "ORD"}, {"SMS_NUM", "5550001111@vtext.com"}});
  }

  // Answers the text message window once it is up: a new To, a message, Send or Cancel.
  void whenTextWindow(bool send) {
    // sendTextMessage blocks in the text window's exec, so the answers are queued for the event
    // loop and run while that window is the active modal one. A failed ASSERT here leaves only the
    // lambda.
    QTimer::singleShot(0, [this, send] {
      auto* window = qobject_cast<TextMessageWindow*>(QApplication::activeModalWidget());
      ASSERT_TRUE(window);
      EXPECT_EQ(window->windowTitle(), "Sending Text Message");
      EXPECT_EQ(window->toBox()->text(), "5550001111@vtext.com");
      // The padding checks the trimming: only the trimmed address may reach the mail program and
      // SMS_NUM.
      window->toBox()->setText(" 5559876543@tmomail.net ");
      // The textChanged handler cuts 200 characters down to kMaxLength (160).
      window->messageBox()->setPlainText(QString(200, 'x'));
      EXPECT_EQ(window->messageBox()->toPlainText().size(), TextMessageWindow::kMaxLength);
      window->messageBox()->setPlainText("Running late");
      const QString png = QString::fromStdString(m_dir.file("TfrmTextMsg.png"));
      ui::renderToPng(*window, png);
      EXPECT_FALSE(QImage(png).isNull());
      EXPECT_EQ(ui::layoutFaultsOnScreen(*window), std::vector<std::string>{});
      buttonNamed(window, send ? "&Send" : "Cancel")->click();
    });
  }

  testing::MailProgramRecorder m_recorder;
};

TEST_F(TextMessageTest, SendingKeepsTheAddressItWentToAndCancelKeepsTheOldOne) {
  // Cancel runs first, so on that pass nothing has been handed to the recorder yet and both rows
  // still hold the old number.
  for (bool send : {false, true}) {
    SCOPED_TRACE(send);
    {
      CustomerInputWindow customers(*m_data, "ACME", ' ');
      whenTextWindow(send);
      customers.sendTextMessage();
    }
    {
      AgentInputWindow agents(*m_data, "ORD");
      whenTextWindow(send);
      agents.sendTextMessage();
    }
    const std::string expected = send ? "5559876543@tmomail.net" : "5550001111@vtext.com";
    // Both rows are read back from storage, so the assertion covers what was posted, not just the
    // buffer.
    EXPECT_EQ(stored("CUSTOMER", "CUST_NUM", "ACME")->asString("SMS_NUM"), expected);
    EXPECT_EQ(stored("AGENTS", "AIRPORT", "ORD")->asString("SMS_NUM"), expected);
    const std::string handed = m_recorder.recorded();
    if (send) {
      // The message travels in a mailto link, where the space in the body is percent-encoded.
      EXPECT_NE(handed.find("mailto:5559876543@tmomail.net"), std::string::npos) << handed;
      EXPECT_NE(handed.find("Running%20late"), std::string::npos) << handed;
    } else {
      // Cancel never reaches send(), so the mail program gets nothing.
      EXPECT_EQ(handed, "");
    }
  }
}

}  // namespace
}  // namespace vantrel::parties
