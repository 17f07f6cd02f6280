/*
 * Reads the map and driver-tracking base addresses, trimmed, from VANTREL.INI in the data folder;
 * a missing file or key gives the default maps base or an empty tracking base.
 */
#include "dispatch/web_services.h"

#include <QDir>
#include <QSettings>

namespace vantrel::dispatch {

WebServices readWebServices(const QString& dataFolder) {
  QSettings ini(QDir(dataFolder).filePath("VANTREL.INI"), QSettings::IniFormat);
  WebServices out;
  out.mapsBase = ini.value("Web/MapsBase", QString::fromUtf8(kDefaultMapsBase)).toString().trimmed().toStdString();
  out.trackingBase = ini.value("Web/TrackingBase").toString().trimmed().toStdString();
  return out;
}

}  // namespace vantrel::dispatch
