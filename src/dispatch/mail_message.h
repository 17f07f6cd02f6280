// A mail as the user wrote it (recipients, subject, body, attachments) and
// its composition into the text that goes to a mail server. Every check
// that keeps user text from becoming mail headers (header injection) is
// here, and runs before anything is sent. Plain values and pure functions
// (composeMail reads the attachment files), safe to use from any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::dispatch {

// A mail that cannot be sent as it stands; the text says why, for the user.
class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MailAddress {
  std::string displayName;  // may be empty
  std::string address;      // local@domain, ASCII

  bool operator==(const MailAddress&) const = default;
};

struct MailAttachment {
  std::filesystem::path file;  // read when the mail is composed
  std::string name;            // name the recipient sees; the file's name when empty
  std::string contentType;     // guessed from the name's extension when empty
};

struct MailMessage {
  std::string to;  // as typed: addresses separated by commas (or semicolons)
  std::string subject;
  std::string body;  // UTF-8 text with line ends of any kind
  std::vector<MailAttachment> attachments;
};

// The recipients of a To box: "a@b.com", "Name <a@b.com>", separated by
// commas or semicolons; empty entries are skipped. Throws MailError for an
// empty list, a control character anywhere (a line break would start a new
// header) or an address that is not local@domain in ASCII.
std::vector<MailAddress> parseRecipients(std::string_view to);

// One address as above ("a@b.com" or "Name <a@b.com>"); `what` names the
// field in the error text.
MailAddress parseAddress(std::string_view text, std::string_view what);

// Throws MailError when text holds a control character or is not UTF-8;
// `what` names the field in the error text.
void checkHeaderText(std::string_view text, std::string_view what);

// Checks everything that can be checked without reading files: the
// recipients, the subject, the body's encoding and the attachment names.
void checkMessage(const MailMessage& message);

struct ComposedMail {
  MailAddress from;
  std::vector<MailAddress> recipients;  // the envelope: where the server delivers it
  std::string text;                     // headers and MIME body, CRLF line ends
};

// Composes the mail: Date, From, To, Subject (encoded when not plain
// ASCII), Message-ID, then a quoted-printable UTF-8 text part and, when
// there are attachments, a multipart/mixed body with each file in Base64.
// The text part always ends with a line end. Throws MailError as
// checkMessage does, and when an attachment cannot be read.
ComposedMail composeMail(const MailMessage& message, const MailAddress& from,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace vantrel::dispatch
