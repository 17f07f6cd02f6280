// Recipient parsing, header-injection checks and the shape of composed
// mail. Whether the encodings decode back to the user's text is checked
// against a real server and Python's email parser in smtp_sender_test.
#include "dispatch/mail_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/mime_encoding.h"
#include "testing/temp_folder.h"

namespace vantrel::dispatch {
namespace {

using vantrel::testing::TempFolder;
using vantrel::testing::writeFile;

// Returns the text of the MailError the action throws, or "(no error)" when it throws none. A
// missing error then fails the find() checks instead of ending the test. Exceptions of other types
// still propagate.
std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const MailError& error) {
    return error.what();
  }
  return "(no error)";
}

// Splits on CRLF only, so a bare CR or LF stays inside a line, where the later checks can see it.
// Text ending in CRLF yields a last empty entry.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Each To text must parse to exactly these addresses, in this order. Blanks around entries are
// dropped, a trailing separator adds nothing, a comma inside a quoted name does not split, and
// backslash escapes inside quotes are removed.
TEST(MailRecipients, ParsesTheFormsUsersType) {
  struct Case {
    std::string to;
    std::vector<MailAddress> expected;
  };
  const std::vector<Case> cases = {
      {"ops@example.com", {{"", "ops@example.com"}}},
      {" a@x.com , b.c+tag@mail.example.org ", {{"", "a@x.com"}, {"", "b.c+tag@mail.example.org"}}},
      {"a@x.com; b@y.com;", {{"", "a@x.com"}, {"", "b@y.com"}}},
      {"Zoë Brandt <zoe@example.com>", {{"Zoë Brandt", "zoe@example.com"}}},
      {"\"Doe, John\" <jd@example.com>, <x@y.com>", {{"Doe, John", "jd@example.com"}, {"", "x@y.com"}}},
      {"\"Say \\\"hi\\\"\" <h@example.com>", {{"Say \"hi\"", "h@example.com"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseRecipients(c.to), c.expected) << c.to;
}

TEST(MailRecipients, RefusesWhatIsNotAnAddressOrWouldInjectHeaders) {
  struct Case {
    std::string to;
    std::string error;  // part of the message
  };
  // Each case passes when the error contains the fragment. The NUL case is built with length 15 (7
  // + 1 + 7 bytes), since a plain literal would end at the NUL.
  const std::vector<Case> cases = {
      {"", "No To Address"},
      {" , ;", "No To Address"},
      {"a@x.com\r\nBcc: victim@example.com", "control character"},
      {"a@x.com\nb@y.com", "control character"},
      {"Name\r\n <a@x.com>", "control character"},
      {std::string("a@x.com\0b@y.com", 15), "control character"},
      {"a@x.com\x7f", "control character"},
      {"no-at-sign.example.com", "needs one @"},
      {"a@b@example.com", "needs one @"},
      {"with space@example.com", "before the @"},
      {".lead@example.com", "before the @"},
      {"a..b@example.com", "before the @"},
      {"a@-example.com", "domain"},
      {"a@example..com", "domain"},
      {"a@", "domain"},
      {"zoë@example.com", "outside ASCII"},
      {"a@bücher.example", "outside ASCII"},
      {"Name <>", "is empty"},
      {"\xC3\x28@example.com", "not valid UTF-8"},
  };
  for (const Case& c : cases) {
    std::string error = errorOf([&] { parseRecipients(c.to); });
    EXPECT_NE(error.find(c.error), std::string::npos) << "To: " << c.to << "\n got: " << error;
  }
}

// Every subject, tab and bell included, must give the same "line break" text. The /tmp paths are
// never opened, because checkMessage reads no files.
TEST(MailMessageCheck, RefusesControlCharactersInSubjectAndAttachmentNames) {
  const std::vector<std::string> subjects = {"Status\r\nBcc: victim@example.com", "Status\n", "Status\r",
                                             "Tab\there", "Bell\x07"};
  for (const std::string& subject : subjects) {
    MailMessage message{"ops@example.com", subject, "body", {}};
    EXPECT_NE(errorOf([&] { checkMessage(message); }).find("The subject contains a line break"),
              std::string::npos);
  }
  MailMessage attached{
      "ops@example.com", "Status", "body", {{"/tmp/x.pdf", "x\r\nContent-Type: text/html", ""}}};
  EXPECT_NE(errorOf([&] { checkMessage(attached); }).find("control character"), std::string::npos);
  MailMessage badType{"ops@example.com", "Status", "body", {{"/tmp/x.pdf", "", "text/html\r\nX: y"}}};
  EXPECT_NE(errorOf([&] { checkMessage(badType); }).find("invalid content type"), std::string::npos);
}

TEST(MailCompose, KeepsHeadersAsciiAndLinesShort) {
  TempFolder folder;
  std::string binary;
  // 7 shares no factor with 256, so i*7%256 produces all 256 byte values, CR, LF and NUL among
  // them.
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>(i * 7 % 256);
  writeFile(folder.file("data.bin"), binary);
  MailMessage message;
  message.to = "Zoë Brandt <zoe@example.com>, \"Doe, John\" <jd@example.com>";
  message.subject = "Sendung 4711 — Zustellung in Zürich bestätigt, Lieferschein folgt per Kurier 🚚 " +
                    std::string(80, 'x');
  // The body covers a 300-byte line needing soft breaks, a '=' to escape, a tab before a line end,
  // a lone dot line and trailing spaces with no final line end.
  message.body = std::string(300, 'a') + "\n" + "Grüße=100% \t\n.\nend  ";
  message.attachments = {{folder.file("data.bin"), "Frachtbrief Zürich.bin", ""}};
  ComposedMail mail = composeMail(message, {"Spedition Müller", "dispatch@example.com"});

  EXPECT_EQ(mail.recipients,
            (std::vector<MailAddress>{{"Zoë Brandt", "zoe@example.com"}, {"Doe, John", "jd@example.com"}}));
  size_t headerEnd = mail.text.find("\r\n\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  EXPECT_TRUE(isAscii(mail.text.substr(0, headerEnd)));
  EXPECT_TRUE(isAscii(mail.text)) << "every part is encoded";
  // Encoders keep to 76 columns, within the 78 checked here. A CR or LF left inside a split line
  // would be a line end other than CRLF.
  for (const std::string& line : linesOf(mail.text)) {
    EXPECT_LE(line.size(), 78u) << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "only CRLF line ends";
  }
  EXPECT_NE(mail.text.find("\r\nSubject: =?UTF-8?Q?"), std::string::npos);
  // The attachment name must go out percent-encoded as UTF-8: the space as %20 and ü as %C3%BC.
  EXPECT_NE(mail.text.find("filename*=UTF-8''Frachtbrief%20Z%C3%BCrich.bin"), std::string::npos);
}

TEST(MailCompose, PlainAsciiSubjectStaysReadableButLookalikeEncodedWordsAreEncoded) {
  MailMessage plain{"ops@example.com", "Shipment Notification Status 000123", "x", {}};
  EXPECT_NE(composeMail(plain, {"", "a@example.com"})
                .text.find("\r\nSubject: Shipment Notification Status 000123\r\n"),
            std::string::npos);
  // A plain-ASCII subject that looks like an encoded word must not go out unchanged, or a mail
  // reader would decode it.
  MailMessage lookalike{"ops@example.com", "=?UTF-8?B?SGFjaw==?=", "x", {}};
  EXPECT_EQ(composeMail(lookalike, {"", "a@example.com"}).text.find("Subject: =?UTF-8?B?"),
            std::string::npos);
}

TEST(MailCompose, UnreadableAttachmentFailsBeforeAnythingIsSent) {
  // composeMail itself must throw for the missing file, so nothing reaches a server.
  MailMessage message{"ops@example.com", "Status", "body", {{"/nonexistent/waybill.pdf", "", ""}}};
  EXPECT_NE(errorOf([&] {
              composeMail(message, {"", "a@example.com"});
            }).find("cannot be read"),
            std::string::npos);
}

TEST(MimeEncoding, EncodedWordsNeverSplitACharacterAndStayShort) {
  // 4-byte characters encode to 12 characters; 63 per word forces splits at odd places.
  for (const std::string& text :
       {std::string(40, 'a') + "🚚🚚🚚🚚🚚", std::string("ü") + std::string(61, 'b') + "€€",
        std::string("日本語のテキスト") + "日本語のテキスト"}) {
    // With firstLineUsed 0, a word holds 63 encoded characters. 40 'a's plus one truck take 52,
    // and the next truck would make 64, so the word ends there.
    std::string encoded = encodedWords(text);
    for (const std::string& word : linesOf(encoded)) {
      std::string trimmedWord = word.substr(word.find_first_not_of(' '));
      EXPECT_LE(trimmedWord.size(), 75u);
      ASSERT_EQ(trimmedWord.rfind("=?UTF-8?Q?", 0), 0u) << trimmedWord;
      // Each word's bytes must be whole UTF-8 characters on their own.
      std::string raw;
      // Drops the 10-character "=?UTF-8?Q?" prefix and the 2-character "?=" suffix.
      std::string body = trimmedWord.substr(10, trimmedWord.size() - 12);
      for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '=') {
          raw += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          raw += body[i] == '_' ? ' ' : body[i];
        }
      }
      EXPECT_TRUE(isValidUtf8(raw)) << trimmedWord;
    }
  }
}

TEST(MimeEncoding, Utf8Check) {
  struct Case {
    std::string text;
    bool valid;
  };
  // The invalid cases cover a cut-off lead byte, overlong forms, a surrogate, a code point past
  // U+10FFFF, a lone continuation byte and a truncated sequence.
  const std::vector<Case> cases = {
      {"plain", true},         {"Grüße €", true},           {"🚚", true},
      {"\xC3", false},         {"\xC0\xAF", false},         {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\x80", false},
      {"a\xE2\x82", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace vantrel::dispatch
