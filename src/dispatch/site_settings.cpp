/*
 * Reads the data folder's VANTREL.INI through QSettings in INI format. A missing file or key gives
 * the default, string values are trimmed, and a MapsBase key that is present but blank gives an
 * empty mapsBase rather than the default.
 */
#include "dispatch/site_settings.h"

#include <QDir>
#include <QSettings>

namespace vantrel::dispatch {

SiteSettings readSiteSettings(const QString& dataFolder) {
  QSettings ini(QDir(dataFolder).filePath("VANTREL.INI"), QSettings::IniFormat);
  SiteSettings out;
  out.mapsBase =
      ini.value("Web/MapsBase", QString::fromUtf8(kDefaultMapsBase)).toString().trimmed().toStdString();
  out.trackingBase = ini.value("Web/TrackingBase").toString().trimmed().toStdString();
  out.allowPlainTextMailLogin = ini.value("Mail/AllowPlainTextLogin", false).toBool();
  out.smtpPort = ini.value("Mail/SmtpPort").toString().trimmed().toStdString();
  return out;
}

}  // namespace vantrel::dispatch
