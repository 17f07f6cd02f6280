// Hands a mail to the desktop's mail program through xdg-email: a new
// mail with the recipients, subject, body and attachments opens there and
// the user sends it. The mailto: address is built here, every value
// percent-encoded (xdg-email passes a ready mailto: address on unchanged).
// Thread safety: pure functions; handToDesktopMail starts a process and
// waits briefly for it.
#pragma once

#include <string>

#include "dispatch/mail_message.h"
#include "dispatch/smtp_sender.h"

namespace vantrel::dispatch {

// "mailto:a@b.com,c@d.com?subject=...&body=...&attach=..." (RFC 6068; line
// ends in the body as %0D%0A; attach= is the mail programs' extension for
// a file). Checks the message as the SMTP path does; throws MailError, also
// for an attachment that is not an existing file.
std::string mailtoAddress(const MailMessage& message);

// Runs `program` (xdg-email unless a test names another) with the mailto:
// address. Success is kHandedToMailProgram: the mail is not sent yet. A
// program still running after a few seconds (a mail program that stays in
// the foreground) counts as success.
SendOutcome handToDesktopMail(const MailMessage& message, const std::string& program = "xdg-email");

}  // namespace vantrel::dispatch
