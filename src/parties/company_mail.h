// How the customer and agent windows send mail: the company record says
// which way (option position 12) and which SMTP server. Headless; one thread.
#pragma once

#include <functional>

#include "dispatch/mail_settings.h"
#include "dispatch/site_settings.h"

namespace vantrel::db {
class DataModule;
}

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::parties {

// The mail setup of the current COMPANY record and the site's [Mail]
// settings (dispatch/site_settings.h). The SMTP way needs SMTP_HOST and a
// port number (the site's SmtpPort, else SMTP_PORT); the desktop's mail
// program needs neither. Throws dispatch::MailError with the setup's
// message otherwise.
dispatch::MailSetup mailSetupFromCompany(const engine::Cursor& company, const dispatch::SiteSettings& site);

// The same, read from the data module's Company cursor.
dispatch::MailSetup companyMailSetup(db::DataModule& data);

// Where a window gets its mail setup when it sends: companyMailSetup
// unless a test points it elsewhere.
using MailSetupSource = std::function<dispatch::MailSetup(db::DataModule& data)>;

}  // namespace vantrel::parties
