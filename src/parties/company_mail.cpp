// The mail setup of the company record.
#include "parties/company_mail.h"

#include "db/data_module.h"
#include "dispatch/site_settings.h"
#include "engine/cursor.h"
#include "ui/cursor_lease.h"

namespace vantrel::parties {

dispatch::MailSetup mailSetupFromCompany(const engine::Cursor& company, const dispatch::SiteSettings& site) {
  dispatch::MailSetup setup;
  const std::string options = company.asString("ID");
  // Option position 12 is index 11 of ID. An ID shorter than 12 characters, such as "ABC", passes
  // a blank instead.
  setup.method = dispatch::mailMethodFromOption(options.size() >= 12 ? options[11] : ' ');
  // The port matters only to SMTP; the desktop's mail program has its own server.
  if (setup.method == dispatch::MailMethod::kSmtp) {
    // The port is passed as text. smtpSettingsFromCompany chooses between it and the site's port,
    // along with the site's plain-text login setting.
    const std::string port = company.asString("SMTP_PORT");
    dispatch::CompanyMailFields fields;
    fields.smtpHost = company.asString("SMTP_HOST");
    fields.smtpPort = port;
    fields.smtpUser = company.asString("SMTP_UN");
    fields.smtpPassword = company.asString("SMTP_PWD");
    fields.smtpReply = company.asString("SMTP_REPLY");
    fields.companyName = company.asString("CO_NAME");
    fields.allowPlainTextLogin = site.allowPlainTextMailLogin;
    fields.sitePort = site.smtpPort;
    setup.smtp = dispatch::smtpSettingsFromCompany(fields);
  }
  return setup;
}

dispatch::MailSetup companyMailSetup(db::DataModule& data) {
  ui::CursorLease company(data, "Company");
  // Without a current record, the cursor moves to its first record before reading.
  if (!company->hasRecord()) company->first();
  // The site settings are read from the database's path.
  return mailSetupFromCompany(company.cursor(),
                              dispatch::readSiteSettings(QString::fromStdString(data.database().path())));
}

}  // namespace vantrel::parties
