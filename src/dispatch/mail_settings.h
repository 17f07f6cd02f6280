// How mail leaves the program: the SMTP server settings and the choice
// between SMTP and the desktop's mail program, taken from the company
// record's fields. Plain values, safe to copy to a worker thread.
#pragma once

#include <string>

namespace vantrel::dispatch {

// Option position 12 of the company options: "S" sends over SMTP, every
// other value hands the mail to the desktop's mail program.
enum class MailMethod { kSmtp, kDesktopMailProgram };
MailMethod mailMethodFromOption(char position12);

struct SmtpSettings {
  std::string host;
  int port = 25;
  std::string user;      // the account; empty: no login
  std::string password;  // never logged or shown
  std::string fromAddress;
  std::string fromName;  // shown as the sender's name; may be empty
  // TLS from the first byte (SMTPS, port 465). Otherwise the connection is
  // upgraded with STARTTLS whenever the server offers it.
  bool implicitTls = false;
  // Lets the password go over a connection the server would not encrypt.
  // Off, a login is only made over TLS and a server without STARTTLS is refused.
  bool allowPlainTextLogin = false;
  std::string trustedCertificates;  // PEM file trusted instead of the system's store; empty: the store
  int connectTimeoutSeconds = 20;
  int responseTimeoutSeconds = 60;  // for every server reply
};

// Which way one mail goes, and the server when it is SMTP.
struct MailSetup {
  MailMethod method = MailMethod::kDesktopMailProgram;
  SmtpSettings smtp;  // used with kSmtp
};

// The mail fields of the company record as stored (blank-padded text).
struct CompanyMailFields {
  std::string smtpHost;      // SMTP_HOST
  std::string smtpPort;      // SMTP_PORT, text
  std::string smtpUser;      // SMTP_UN
  std::string smtpPassword;  // SMTP_PWD
  std::string smtpReply;     // SMTP_REPLY, the sender address
  std::string companyName;   // CO_NAME, the sender's name
  // Not COMPANY fields: the site settings of dispatch/site_settings.h.
  bool allowPlainTextLogin = false;
  std::string sitePort;  // [Mail] SmtpPort; when set it replaces SMTP_PORT
};

// Trims the fields and checks them. Throws MailError with the setup's
// messages: a blank host ("Default email settings not configured. ..."),
// a port that is not a number from 1 to 65535 (see smtpPortFromSettings).
// Port 465 means implicit TLS. The sender is SMTP_REPLY, or the
// account when that is blank and is an address.
SmtpSettings smtpSettingsFromCompany(const CompanyMailFields& fields);

inline constexpr char kInvalidSmtpPort[] = "Enter a valid SMTP Port in Utilites > Setup > Defaults";
inline constexpr char kInvalidSiteSmtpPort[] =
    "The SmtpPort in the [Mail] section of VANTREL.INI in the data folder is not a port number (1 to 65535)";

// The port mail goes to, which the mail windows check in both mail methods:
// the site's SmtpPort when one is set (SMTP_PORT holds three characters,
// so a port above 999 can only be set there), else the company's SMTP_PORT.
// Throws MailError(kInvalidSiteSmtpPort) or MailError(kInvalidSmtpPort)
// when the port used is not a number from 1 to 65535.
int smtpPortFromSettings(const std::string& companyPort, const std::string& sitePort);

}  // namespace vantrel::dispatch
