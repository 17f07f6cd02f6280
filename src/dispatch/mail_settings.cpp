/*
 * Turns the company record's blank-padded mail fields into checked SMTP settings. Each field is
 * trimmed of spaces and tabs. The port comes from the site setting or else the company field, and
 * must be a whole number from 1 to 65535. A blank host or a bad port raises MailError before any
 * connection is attempted.
 */
#include "dispatch/mail_settings.h"

#include <charconv>

#include "dispatch/mail_message.h"
#include "engine/text.h"

namespace vantrel::dispatch {
namespace {

// Fields arrive blank-padded, and users type spaces and tabs around addresses.
constexpr std::string_view kBlanks = " \t";

constexpr int kImplicitTlsPort = 465;

}  // namespace

MailMethod mailMethodFromOption(char position12) {
  // Only an uppercase 'S' chooses SMTP; a blank, a lowercase 's' or any other character gives the
  // desktop mail program.
  return position12 == 'S' ? MailMethod::kSmtp : MailMethod::kDesktopMailProgram;
}

int smtpPortFromSettings(const std::string& companyPort, const std::string& sitePort) {
  const std::string_view site = engine::trimmedView(sitePort, kBlanks);
  const std::string_view port = site.empty() ? engine::trimmedView(companyPort, kBlanks) : site;
  int value = 0;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  // from_chars must consume the whole trimmed text, so "25x" or "+25" is refused. The error names
  // whichever setting supplied the port.
  if (port.empty() || error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
    throw MailError(site.empty() ? kInvalidSmtpPort : kInvalidSiteSmtpPort);
  return value;
}

SmtpSettings smtpSettingsFromCompany(const CompanyMailFields& fields) {
  SmtpSettings settings;
  settings.host = std::string(engine::trimmedView(fields.smtpHost, kBlanks));
  if (settings.host.empty())
    throw MailError("Default email settings not configured.  Contact Support to use this feature");
  settings.port = smtpPortFromSettings(fields.smtpPort, fields.sitePort);
  // Only exactly 465 selects implicit TLS; 25, 587 and every other port leave it off.
  settings.implicitTls = settings.port == kImplicitTlsPort;
  settings.user = std::string(engine::trimmedView(fields.smtpUser, kBlanks));
  settings.password = std::string(engine::trimmedView(fields.smtpPassword, kBlanks));
  settings.fromAddress = std::string(engine::trimmedView(fields.smtpReply, kBlanks));
  if (settings.fromAddress.empty() && settings.user.find('@') != std::string::npos)
    settings.fromAddress = settings.user;
  settings.fromName = std::string(engine::trimmedView(fields.companyName, kBlanks));
  settings.allowPlainTextLogin = fields.allowPlainTextLogin;
  return settings;
}

}  // namespace vantrel::dispatch
