// Sends one mail to an SMTP server through libcurl: STARTTLS when the
// server offers it (or TLS from the first byte), a login when an account
// is set, and never a password over an unencrypted connection unless the
// settings allow it. A mail counts as sent only when the server accepted
// it after the data; any refusal before that (connection, login, sender,
// a recipient) fails the whole send, so no recipient gets it.
//
// Thread safety: send() blocks and may run on any thread; progress is
// called on that thread. Distinct SmtpSender objects are independent.
#pragma once

#include <functional>
#include <string>

#include "dispatch/mail_message.h"
#include "dispatch/mail_settings.h"

namespace vantrel::dispatch {

enum class SendStatus {
  kSent,                 // the server accepted the mail
  kHandedToMailProgram,  // the desktop's mail program has it; the user sends it there
  kFailed,               // nothing was sent; error says why
};

struct SendOutcome {
  SendStatus status = SendStatus::kFailed;
  std::string error;  // for the user; empty unless failed

  bool failed() const { return status == SendStatus::kFailed; }
};

// Progress of the exchange in words ("Connected: ...", "Logged in",
// "Recipient accepted: ..."). The login exchange is never reported.
using SendProgress = std::function<void(const std::string& line)>;

class SmtpSender {
 public:
  explicit SmtpSender(SmtpSettings settings);

  // Checks and composes the mail before connecting (a MailError becomes a
  // failed outcome), then runs the exchange.
  SendOutcome send(const MailMessage& message, const SendProgress& progress = {}) const;

 private:
  SmtpSettings m_settings;
};

}  // namespace vantrel::dispatch
