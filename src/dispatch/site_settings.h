// What a site sets once for all its desktops, in the data folder's
// VANTREL.INI: where the outside web services are (section [Web]: MapsBase
// for the order form's maps and routes, TrackingBase for driver tracking)
// and how mail reaches the server (section [Mail]: AllowPlainTextLogin lets
// mail log in over a connection the server will not encrypt, off unless set
// to true; SmtpPort replaces the company's SMTP port, whose field holds only
// three digits). A missing file or key gives the default.
#pragma once

#include <QString>
#include <string>

namespace vantrel::dispatch {

inline constexpr const char* kDefaultMapsBase = "https://maps.google.com";

struct SiteSettings {
  std::string mapsBase = kDefaultMapsBase;
  std::string trackingBase;              // empty: driver tracking is not set up
  bool allowPlainTextMailLogin = false;  // only for a mail server on a trusted network
  std::string smtpPort;                  // as written, trimmed; empty: the company's SMTP_PORT
};

SiteSettings readSiteSettings(const QString& dataFolder);

}  // namespace vantrel::dispatch
