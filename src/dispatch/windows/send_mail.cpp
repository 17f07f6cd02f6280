/*
 * Desktop mail gets the message directly. Every other method runs the sending window, started
 * before exec, and returns the outcome it recorded.
 */
#include "dispatch/windows/send_mail.h"

#include "dispatch/desktop_mail.h"
#include "dispatch/windows/mail_send_window.h"

namespace vantrel::dispatch {

SendOutcome sendMail(QWidget* parent, const MailSetup& setup, const MailMessage& message) {
  if (setup.method == MailMethod::kDesktopMailProgram) return handToDesktopMail(message);
  MailSendWindow window(setup.smtp, message, parent);
  window.start();
  window.exec();
  return window.outcome();
}

}  // namespace vantrel::dispatch
