// Mail sent to a real SMTP server on 127.0.0.1 (testing/smtp_sink.py):
// what arrives is parsed back by Python's email package, so the encodings
// are checked against an independent reader. Failures must say what went
// wrong, and nothing may arrive when the send failed.
#include "dispatch/smtp_sender.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <string>
#include <vector>

#include "dispatch/mime_encoding.h"
#include "testing/smtp_sink_fixture.h"
#include "testing/temp_folder.h"

namespace vantrel::dispatch {
namespace {

using testing::SilentServer;
using testing::SinkOptions;
using testing::SmtpSink;
using vantrel::testing::TempFolder;
using vantrel::testing::writeFile;

// The password has a non-ASCII letter, so the login's encoding of it is exercised and
// expectNoSecrets has encoded forms to look for.
constexpr char kUser[] = "dispatch@example.com";
constexpr char kPassword[] = "s3cret-Pässword";

// The sink's settings with this file's account. Passing another password gives a login the sink
// refuses.
SmtpSettings loginSettingsFor(int port, std::string password = kPassword) {
  SmtpSettings settings = testing::sinkSettings(port);
  settings.user = kUser;
  settings.password = std::move(password);
  return settings;
}

// The outcome, plus every progress line in the order it was reported.
struct Sent {
  SendOutcome outcome;
  std::vector<std::string> progress;
};

// Sends with a fresh SmtpSender and collects progress through the callback.
Sent sendWith(const SmtpSettings& settings, const MailMessage& message) {
  Sent sent;
  sent.outcome =
      SmtpSender(settings).send(message, [&](const std::string& line) { sent.progress.push_back(line); });
  return sent;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Neither the password nor any encoding of it that a login would carry.
void expectNoSecrets(const Sent& sent, const std::string& password) {
  // The progress lines and the error text are searched together.
  std::string everything = joined(sent.progress) + sent.outcome.error;
  // Checks the raw password, its base64 form, the PLAIN login's base64 of NUL, user, NUL,
  // password, and the base64 user name as a LOGIN exchange would send it.
  for (const std::string& secret :
       {password, base64(password), base64(std::string("\0", 1) + kUser + '\0' + password), base64(kUser)})
    EXPECT_FALSE(contains(everything, secret)) << "found " << secret << " in:\n" << everything;
}

// A plain ASCII message with one recipient and no attachments, for tests about the connection
// rather than the content.
const MailMessage kSimple{"ops@example.com", "Shipment Notification Status 0000123", "Delivered.\n", {}};

TEST(SmtpSender, NonAsciiMailWithAttachmentsArrivesIntactOverStartTlsWithLogin) {
  SmtpSink sink(SinkOptions{kUser, kPassword, true});
  TempFolder folder;
  std::string binary;
  // 5000 bytes. Since 31 is odd, i*31 mod 256 runs through every byte value in each block of 256,
  // so the attachment carries all of them, NUL and CR included.
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 31 + i / 256) % 256);
  writeFile(folder.file("scan.pdf"), binary);
  // A line holding only a dot would end the SMTP data early unless it is escaped on the way and
  // restored on arrival.
  writeFile(folder.file("notes.txt"), "Notiz: Übergabe an Fahrer\r\n.\r\n");

  MailMessage message;
  // The comma inside the quoted name must not split the address, so exactly two recipients go out.
  message.to = "Zoë Brandt <zoe@example.com>, \"Doe, John\" <jd@example.org>";
  // Non-ASCII text and emoji, so the subject must be encoded and still decode to the same text.
  message.subject = "Sendung 4711 — Zustellung in Zürich bestätigt ✓ Lieferschein folgt 🚚";
  // The body mixes lines that need care: a lone dot, a line starting with two dots, a line of over
  // 180 characters, trailing spaces and a tab.
  message.body =
      "Guten Tag Frau Brandt,\n\nIhre Sendung wurde zugestellt. Gewicht: 12,5 kg; Preis = 100 % bezahlt.\n"
      ".\n"
      "..zwei Punkte\n" +
      std::string(180, 'x') +
      " Ende\n"
      "Zeile mit Leerzeichen am Ende   \n"
      "Tab\tgetrennt\n"
      "Mit freundlichen Grüßen\nSpedition Müller";
  // The first attachment gets a display name with spaces, non-ASCII letters and '#'. The second
  // has none, so its file name is expected instead.
  message.attachments = {{folder.file("scan.pdf"), "Frachtbrief Zürich #5.pdf", ""},
                         {folder.file("notes.txt"), "", ""}};

  Sent sent = sendWith(loginSettingsFor(sink.port()), message);

  ASSERT_EQ(sent.outcome.status, SendStatus::kSent) << sent.outcome.error << "\n" << joined(sent.progress);
  auto messages = sink.messages();
  ASSERT_EQ(messages.size(), 1u);
  const QJsonObject& got = messages[0];
  // The sink must report both a TLS session and the logged-in account, so STARTTLS and the login
  // both have to have happened.
  EXPECT_TRUE(got["tls"].toBool());
  EXPECT_EQ(got["login"].toString(), kUser);
  EXPECT_EQ(got["mail_from"].toString(), "dispatch@example.com");
  EXPECT_EQ(got["rcpt_tos"].toArray(), (QJsonArray{"zoe@example.com", "jd@example.org"}));
  QJsonObject headers = got["headers"].toObject();
  EXPECT_EQ(headers["subject"].toString().toStdString(), message.subject);
  EXPECT_EQ(headers["from"].toString(), "Spedition Müller <dispatch@example.com>");
  EXPECT_EQ(headers["to"].toString(), "Zoë Brandt <zoe@example.com>, \"Doe, John\" <jd@example.org>");
  // Date and Message-ID are checked only for being present, not for their values.
  EXPECT_NE(headers["date"].toString(), "None");
  EXPECT_NE(headers["message_id"].toString(), "None");
  EXPECT_EQ(got["body"].toString().toStdString(), message.body + "\n") << "a final line end is added";
  QJsonArray attachments = got["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 2);
  EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "Frachtbrief Zürich #5.pdf");
  // Each attachment is expected with the content type matching its extension.
  EXPECT_EQ(attachments[0].toObject()["content_type"].toString(), "application/pdf");
  EXPECT_EQ(
      QByteArray::fromBase64(attachments[0].toObject()["data_base64"].toString().toLatin1()).toStdString(),
      binary);
  EXPECT_EQ(attachments[1].toObject()["filename"].toString(), "notes.txt");
  EXPECT_EQ(attachments[1].toObject()["content_type"].toString(), "text/plain");
  // The decoded bytes must match exactly, the lone dot line and the CRLFs included.
  EXPECT_EQ(QByteArray::fromBase64(attachments[1].toObject()["data_base64"].toString().toLatin1()),
            "Notiz: Übergabe an Fahrer\r\n.\r\n");
  // The independent parser must find no defects in the message structure.
  EXPECT_TRUE(got["defects"].toArray().isEmpty())
      << QJsonDocument(got["defects"].toArray()).toJson().toStdString();

  std::string progress = joined(sent.progress);
  // Each step is checked for presence, not for order.
  for (const char* step :
       {"Connecting to 127.0.0.1:", "Connected: 220", "Starting a secure connection",
        "Secure connection: TLS", "Logging in as dispatch@example.com", "Logged in",
        "Recipient accepted: zoe@example.com", "Recipient accepted: jd@example.org", "Message accepted: 250"})
    EXPECT_TRUE(contains(progress, step)) << step << " missing from:\n" << progress;
  // The login went through, yet no form of the password may show in progress or error.
  expectNoSecrets(sent, kPassword);
}

TEST(SmtpSender, SubjectsAndBodiesOfEveryKindDecodeBack) {
  SmtpSink sink;  // plain server, no login: STARTTLS is not offered and not needed
  // Subject and body pairs covering empty text, long ASCII, mixed line ends, text that looks
  // already encoded, Japanese, emoji, outer spaces and '=' signs.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "empty subject"},
      {"Shipment Notification Status 0000123", "no final line end"},
      {std::string(150, 'a') + " long ascii " + std::string(40, 'b'), "x\r\nwindows\rmac\nunix\n"},
      {"=?UTF-8?B?SGFjaw==?= looks encoded", "=?UTF-8?Q?not_a_word?=\n"},
      {"日本語の件名とテキストがここにあります。配達が完了しました。", "日本語\n"},
      {"🚚🚚🚚 emoji only 🚚🚚🚚🚚🚚🚚🚚🚚🚚🚚🚚🚚🚚🚚", "🚚\n"},
      {"  spaces  around  ", "   \n"},
      {"under_score and ?question? = equals", "=\n=3D\n"},
  };
  for (const auto& [subject, body] : cases) {
    Sent sent = sendWith(testing::sinkSettings(sink.port()), {"ops@example.com", subject, body, {}});
    ASSERT_EQ(sent.outcome.status, SendStatus::kSent) << sent.outcome.error;
  }
  auto messages = sink.messages();
  ASSERT_EQ(messages.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [subject, body] = cases[i];
    QJsonObject headers = messages[i]["headers"].toObject();
    EXPECT_EQ(headers["subject"].toString().toStdString(), subject);
    std::string expectedBody = body;
    // Builds the expected body: CRLF and lone CR become LF, and a final LF is added. So
    // "x\r\nwindows\rmac\nunix\n" is expected as "x\nwindows\nmac\nunix\n", and an empty body as
    // "\n".
    for (size_t p; (p = expectedBody.find("\r\n")) != std::string::npos;) expectedBody.replace(p, 2, "\n");
    for (char& c : expectedBody)
      if (c == '\r') c = '\n';
    if (expectedBody.empty() || expectedBody.back() != '\n') expectedBody += '\n';
    EXPECT_EQ(messages[i]["body"].toString().toStdString(), expectedBody) << subject;
    // No login was configured, so the sink sees no TLS.
    EXPECT_FALSE(messages[i]["tls"].toBool());
    EXPECT_TRUE(messages[i]["defects"].toArray().isEmpty()) << subject;
  }
}

TEST(SmtpSender, ImplicitTlsWithLogin) {
  SmtpSink sink(SinkOptions{kUser, kPassword, false, true});
  SmtpSettings settings = loginSettingsFor(sink.port());
  settings.implicitTls = true;
  Sent sent = sendWith(settings, kSimple);
  ASSERT_EQ(sent.outcome.status, SendStatus::kSent) << sent.outcome.error;
  auto messages = sink.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0]["tls"].toBool());
  EXPECT_EQ(messages[0]["login"].toString(), kUser);
}

TEST(SmtpSender, WrongPasswordFailsClearlyAndSendsNothing) {
  SmtpSink sink(SinkOptions{kUser, kPassword, true});
  // Same account, another password, so the sink refuses the login.
  Sent sent = sendWith(loginSettingsFor(sink.port(), "wrong-Pässword"), kSimple);
  EXPECT_EQ(sent.outcome.status, SendStatus::kFailed);
  EXPECT_TRUE(contains(sent.outcome.error, "refused the login of dispatch@example.com"))
      << sent.outcome.error;
  // The server's reply code reaches the error through the refusal the Transcript recorded.
  EXPECT_TRUE(contains(sent.outcome.error, "535")) << sent.outcome.error;
  EXPECT_TRUE(contains(sent.outcome.error, "not sent"));
  EXPECT_TRUE(sink.messages().empty());
  // The wrong password must not leak either.
  expectNoSecrets(sent, "wrong-Pässword");
}

TEST(SmtpSender, LoginOverAPlainConnectionOnlyWhenAllowed) {
  SmtpSink sink(SinkOptions{kUser, kPassword, false, false, true});
  // A login is required and plain text is not allowed, so CURLUSESSL_ALL meets a server without
  // STARTTLS and the send stops before AUTH.
  Sent refused = sendWith(loginSettingsFor(sink.port()), kSimple);
  EXPECT_EQ(refused.outcome.status, SendStatus::kFailed);
  EXPECT_TRUE(contains(refused.outcome.error, "offers no secure connection")) << refused.outcome.error;
  EXPECT_FALSE(contains(joined(refused.progress), "Logging in")) << "no password went out";
  EXPECT_TRUE(sink.messages().empty());

  SmtpSettings allowed = loginSettingsFor(sink.port());
  // With plain-text login allowed, CURLUSESSL_TRY goes on unencrypted and logs in.
  allowed.allowPlainTextLogin = true;
  Sent sent = sendWith(allowed, kSimple);
  ASSERT_EQ(sent.outcome.status, SendStatus::kSent) << sent.outcome.error;
  auto messages = sink.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0]["tls"].toBool());
  EXPECT_EQ(messages[0]["login"].toString(), kUser);
  expectNoSecrets(sent, kPassword);
}

TEST(SmtpSender, UntrustedCertificateStopsTheSend) {
  SmtpSink sink(SinkOptions{kUser, kPassword, true});
  SmtpSettings settings = loginSettingsFor(sink.port());
  // With only the system bundle as CAINFO, the sink's certificate fails verification, and nothing
  // reaches the sink.
  settings.trustedCertificates = "/etc/ssl/certs/ca-certificates.crt";
  Sent sent = sendWith(settings, kSimple);
  EXPECT_EQ(sent.outcome.status, SendStatus::kFailed);
  EXPECT_TRUE(contains(sent.outcome.error, "not trusted")) << sent.outcome.error;
  EXPECT_TRUE(sink.messages().empty());
}

TEST(SmtpSender, RefusedRecipientIsNamedAndNobodyGetsTheMail) {
  // The sink refuses one of the two addresses.
  SmtpSink sink(SinkOptions{.refuse = {"nobody@example.com"}});
  Sent sent = sendWith(testing::sinkSettings(sink.port()),
                       {"ops@example.com, nobody@example.com", "Status", "x", {}});
  EXPECT_EQ(sent.outcome.status, SendStatus::kFailed);
  // The refused address is named ahead of whatever curl code ended the send, and the server's 550
  // is appended.
  EXPECT_TRUE(contains(sent.outcome.error, "refused the recipient nobody@example.com")) << sent.outcome.error;
  EXPECT_TRUE(contains(sent.outcome.error, "550")) << sent.outcome.error;
  // The accepted recipient does not get the mail either.
  EXPECT_TRUE(sink.messages().empty());
}

TEST(SmtpSender, ServerDownOrSilentFailsWithAClearMessage) {
  // Nothing listens on the closed port, so the connection fails outright.
  Sent down = sendWith(testing::sinkSettings(testing::closedPort()), kSimple);
  EXPECT_EQ(down.outcome.status, SendStatus::kFailed);
  EXPECT_TRUE(contains(down.outcome.error, "No connection to the mail server 127.0.0.1:"))
      << down.outcome.error;
  EXPECT_TRUE(contains(down.outcome.error, "server is down")) << down.outcome.error;

  // The silent server takes the connection but never answers; the one-second response timeout ends
  // the wait.
  SilentServer silent;
  SmtpSettings settings = testing::sinkSettings(silent.port());
  settings.responseTimeoutSeconds = 1;
  Sent timedOut = sendWith(settings, kSimple);
  EXPECT_EQ(timedOut.outcome.status, SendStatus::kFailed);
  EXPECT_TRUE(contains(timedOut.outcome.error, "did not answer in time")) << timedOut.outcome.error;
}

TEST(SmtpSender, BadInputIsRefusedBeforeAnyConnection) {
  SmtpSink sink;
  struct Case {
    MailMessage message;
    std::string error;
  };
  // Line breaks in the recipient or subject would add headers such as Bcc. Each case must fail
  // with the given text.
  const std::vector<Case> cases = {
      {{"ops@example.com\r\nBcc: victim@example.com", "Status", "x", {}}, "control character"},
      {{"ops@example.com", "Status\r\nBcc: victim@example.com", "x", {}}, "control character"},
      {{"ops@example.com", "Status\nX-Injected: 1", "x", {}}, "control character"},
      {{"not an address", "Status", "x", {}}, "not a valid e-mail address"},
  };
  for (const Case& c : cases) {
    Sent sent = sendWith(testing::sinkSettings(sink.port()), c.message);
    EXPECT_EQ(sent.outcome.status, SendStatus::kFailed);
    EXPECT_TRUE(contains(sent.outcome.error, c.error)) << sent.outcome.error;
    // Not even "Connecting to" was reported, which shows the refusal came before any connection.
    EXPECT_TRUE(sent.progress.empty()) << joined(sent.progress);
  }
  SmtpSettings noSender = testing::sinkSettings(sink.port());
  // An empty sender fails in senderOf, before composing.
  noSender.fromAddress.clear();
  Sent sent = sendWith(noSender, kSimple);
  EXPECT_TRUE(contains(sent.outcome.error, "No sender address")) << sent.outcome.error;
  EXPECT_TRUE(sent.progress.empty());
  EXPECT_TRUE(sink.messages().empty());
}

TEST(SmtpSettingsFromCompany, TrimsFieldsAndChecksHostAndPort) {
  // Positional fields with trailing blanks and the reply address left blank.
  CompanyMailFields fields{"mail.example.com   ", "587", "dispatch@example.com  ", "pw  ", "",
                           "Spedition Müller   "};
  SmtpSettings settings = smtpSettingsFromCompany(fields);
  EXPECT_EQ(settings.host, "mail.example.com");
  EXPECT_EQ(settings.port, 587);
  EXPECT_FALSE(settings.implicitTls);
  EXPECT_EQ(settings.password, "pw");
  EXPECT_EQ(settings.fromAddress, "dispatch@example.com")
      << "the account stands in for a blank reply address";
  EXPECT_EQ(settings.fromName, "Spedition Müller");
  // Plain-text login stays off, since nothing in these fields turns it on.
  EXPECT_FALSE(settings.allowPlainTextLogin);

  fields.smtpPort = "465";
  // Port 465 means TLS from the first byte.
  EXPECT_TRUE(smtpSettingsFromCompany(fields).implicitTls);

  // Empty, blank, non-numeric, out-of-range, negative and split values each throw this one
  // message.
  for (const char* port : {"", "   ", "25a", "0", "70000", "-25", "2 5"}) {
    fields.smtpPort = port;
    EXPECT_THROW(
        {
          try {
            smtpSettingsFromCompany(fields);
          } catch (const MailError& error) {
            EXPECT_STREQ(error.what(), "Enter a valid SMTP Port in Utilites > Setup > Defaults");
            // Rethrown so that EXPECT_THROW still sees the MailError after its text is checked.
            throw;
          }
        },
        MailError)
        << port;
  }
  fields.smtpPort = "25";
  // A host of blanks trims to empty and is refused.
  fields.smtpHost = "   ";
  EXPECT_THROW(smtpSettingsFromCompany(fields), MailError);
  // Only an upper-case 'S' picks SMTP. Every other option shown, lower-case 's' included, goes to
  // the desktop mail program.
  EXPECT_EQ(mailMethodFromOption('S'), MailMethod::kSmtp);
  for (char option : {'Y', ' ', 's', 'N'})
    EXPECT_EQ(mailMethodFromOption(option), MailMethod::kDesktopMailProgram);
}

// The company field holds three characters; the site's SmtpPort carries
// the larger ports and, when set, is the only one that counts.
TEST(SmtpSettingsFromCompany, TheSitePortReplacesTheCompanyPortWhenSet) {
  struct Case {
    const char* company;
    const char* site;
    int port;             // 0: refused
    const char* message;  // when refused
  };
  // A blank or whitespace site port defers to the company field. Any other site value is the only
  // port checked, so a company "2x" is ignored beside "8025", but a valid company "25 " does not
  // rescue a site value of 65536, 0 or 25a.
  const Case cases[] = {
      {"25 ", "", 25, nullptr},
      {"25 ", "   ", 25, nullptr},
      {"587", "2525", 2525, nullptr},
      {"", " 65535 ", 65535, nullptr},
      {"2x", "8025", 8025, nullptr},  // a broken field does not matter once the site sets the port
      {"465", "1025", 1025, nullptr},
      {"25 ", "465", 465, nullptr},
      {"2x", "", 0, kInvalidSmtpPort},
      {"25 ", "65536", 0, kInvalidSiteSmtpPort},
      {"25 ", "0", 0, kInvalidSiteSmtpPort},
      {"25 ", "25a", 0, kInvalidSiteSmtpPort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.company) + " / " + c.site);
    // The host and sender are valid, so only the port can fail.
    CompanyMailFields fields{"mail.example.com", c.company, "", "", "from@example.com", "Co"};
    fields.sitePort = c.site;
    if (c.port == 0) {
      try {
        smtpSettingsFromCompany(fields);
        ADD_FAILURE() << "accepted";
      } catch (const MailError& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
      // smtpPortFromSettings refuses the same cases on its own.
      EXPECT_THROW(smtpPortFromSettings(c.company, c.site), MailError);
      continue;
    }
    const SmtpSettings settings = smtpSettingsFromCompany(fields);
    EXPECT_EQ(settings.port, c.port);
    // TLS from the first byte follows the final port only: site 465 over company 25 turns it on,
    // while site 1025 over company 465 leaves it off.
    EXPECT_EQ(settings.implicitTls, c.port == 465);
    EXPECT_EQ(smtpPortFromSettings(c.company, c.site), c.port);
  }
}

}  // namespace
}  // namespace vantrel::dispatch
