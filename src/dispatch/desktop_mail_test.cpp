// The hand-off to the desktop's mail program through the real xdg-email:
// BROWSER names a recorder script, which xdg-email runs with the mailto:
// address when no desktop environment is detected.
#include "dispatch/desktop_mail.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include "dispatch/web_address.h"
#include "testing/smtp_sink_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::dispatch {
namespace {

using vantrel::testing::writeFile;

// recorded returns what the recorder script was called with. file names a path inside the
// recorder's own folder.
class DesktopMailTest : public ::testing::Test {
 protected:
  std::string recorded() const { return m_recorder.recorded(); }
  std::string file(const std::string& name) const { return m_recorder.folder().file(name); }

  testing::MailProgramRecorder m_recorder;
};

// The attachment name has a space, the display name and subject are not ASCII, and the subject
// holds the characters &, #, = and %, which must not split or end the query.
TEST_F(DesktopMailTest, HandsAnEncodedMailtoToTheMailProgram) {
  std::string attachment = file("Frachtbrief 5.pdf");
  writeFile(attachment, "%PDF-1.4");
  MailMessage message{"Zoë <zoe@example.com>, b.c+tag@example.org",
                      "Status: Zürich & #5 = 100%",
                      "Line 1\nLine 2 ü\n",
                      {{attachment, "", ""}}};

  SendOutcome outcome = handToDesktopMail(message);

  ASSERT_EQ(outcome.status, SendStatus::kHandedToMailProgram) << outcome.error;
  // The plus sign in the local part becomes %2B, the display name is dropped, and each newline in
  // the body turns into %0D%0A.
  std::string expected =
      "mailto:zoe@example.com,b.c%2Btag@example.org"
      "?subject=Status%3A%20Z%C3%BCrich%20%26%20%235%20%3D%20100%25"
      "&body=Line%201%0D%0ALine%202%20%C3%BC%0D%0A"
      "&attach=" +
      percentEncode(attachment);
  // The recorder writes the address followed by a newline.
  EXPECT_EQ(recorded(), expected + "\n");

  // Qt's QUrlQuery decodes the same address independently, which shows the encoding reads back as
  // the original text.
  QUrlQuery query(QUrl(QString::fromStdString(expected)));
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Status: Zürich & #5 = 100%");
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), "Line 1\r\nLine 2 ü\r\n");
  EXPECT_EQ(query.queryItemValue("attach", QUrl::FullyDecoded).toStdString(), attachment);
}

// The cases are a CR LF in the subject that would start a new header, a newline in the To box, an
// empty To box and a missing attachment. All must fail before any program starts.
TEST_F(DesktopMailTest, RefusesBadInputBeforeStartingTheProgram) {
  struct Case {
    MailMessage message;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"a@example.com", "Hi\r\nBcc: victim@example.com", "x", {}}, "control character"},
      {{"a@example.com\nb@example.com", "Hi", "x", {}}, "control character"},
      {{"", "Hi", "x", {}}, "No To Address"},
      {{"a@example.com", "Hi", "x", {{file("missing.pdf"), "", ""}}}, "cannot be found"},
  };
  for (const Case& c : cases) {
    SendOutcome outcome = handToDesktopMail(c.message);
    EXPECT_EQ(outcome.status, SendStatus::kFailed);
    EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
  }
  // An empty recording shows that the recorder was never run.
  EXPECT_EQ(recorded(), "");
}

TEST_F(DesktopMailTest, ReportsAMissingOrFailingMailProgram) {
  MailMessage message{"a@example.com", "Hi", "x", {}};
  // A path with no program behind it makes posix_spawnp report ENOENT, which gives the xdg-utils
  // hint.
  SendOutcome missing = handToDesktopMail(message, file("no-such-program"));
  EXPECT_EQ(missing.status, SendStatus::kFailed);
  EXPECT_NE(missing.error.find("xdg-utils"), std::string::npos) << missing.error;

  // The script exits with 3, the code exitText turns into the missing-mail-program message, with
  // "not sent" appended.
  SendOutcome noMailer = handToDesktopMail(message, m_recorder.script("no-mailer.sh", "exit 3"));
  EXPECT_EQ(noMailer.status, SendStatus::kFailed);
  EXPECT_NE(noMailer.error.find("No mail program is set up"), std::string::npos) << noMailer.error;
  EXPECT_NE(noMailer.error.find("not sent"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::dispatch
