// The web service settings: read from the data folder's VANTREL.INI, with
// defaults when the file or a key is missing.
#include "dispatch/web_services.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace vantrel::dispatch {
namespace {

TEST(WebServices, DefaultsWithoutTheFileAndTheFileWinsWhereItSaysSomething) {
  testing::TempFolder dir;
  const QString folder = QString::fromStdString(dir.path());
  WebServices none = readWebServices(folder);
  EXPECT_EQ(none.mapsBase, kDefaultMapsBase);
  EXPECT_EQ(none.trackingBase, "");

  testing::writeFile(dir.file("VANTREL.INI"), "[Web]\nTrackingBase = https://track.example.com \n");
  WebServices tracking = readWebServices(folder);
  EXPECT_EQ(tracking.mapsBase, kDefaultMapsBase);
  EXPECT_EQ(tracking.trackingBase, "https://track.example.com");

  testing::writeFile(dir.file("VANTREL.INI"), "[Web]\nMapsBase=https://maps.example.org\n");
  EXPECT_EQ(readWebServices(folder).mapsBase, "https://maps.example.org");
}

}  // namespace
}  // namespace vantrel::dispatch
