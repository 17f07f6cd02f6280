// Send mail: the one operation every notification, text message and
// document mail goes through. Option position 12 chooses the way: over
// SMTP with the "Sending Email" window (modal, its log shows any error),
// or handed to the desktop's mail program. The caller keeps what the user
// wrote; on failure it shows the outcome's error (through its prompt) and
// nothing counts as sent.
#pragma once

#include "dispatch/mail_message.h"
#include "dispatch/mail_settings.h"
#include "dispatch/smtp_sender.h"

class QWidget;

namespace vantrel::dispatch {

// kSent only when the SMTP server accepted the mail; kHandedToMailProgram
// when the desktop's mail program has it. Runs on the user-interface thread.
SendOutcome sendMail(QWidget* parent, const MailSetup& setup, const MailMessage& message);

}  // namespace vantrel::dispatch
