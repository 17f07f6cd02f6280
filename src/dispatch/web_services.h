// Where the outside web services are: the map service of the order form
// and the driver-tracking service of the agent notes. They are kept in the
// data folder's VANTREL.INI, section [Web] (keys MapsBase, TrackingBase),
// so every desktop of the company uses the same; a missing file or key
// gives the default.
#pragma once

#include <QString>
#include <string>

namespace vantrel::dispatch {

inline constexpr const char* kDefaultMapsBase = "https://maps.google.com";

struct WebServices {
  std::string mapsBase = kDefaultMapsBase;
  std::string trackingBase;  // empty: driver tracking is not set up
};

WebServices readWebServices(const QString& dataFolder);

}  // namespace vantrel::dispatch
