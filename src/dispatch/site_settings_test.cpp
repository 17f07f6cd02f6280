// The site settings: read from the data folder's VANTREL.INI, with
// defaults when the file or a key is missing.
#include "dispatch/site_settings.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"

namespace vantrel::dispatch {
namespace {

TEST(SiteSettings, DefaultsWithoutTheFileAndTheFileWinsWhereItSaysSomething) {
  testing::TempFolder dir;
  const QString folder = QString::fromStdString(dir.path());
  // The new folder has no VANTREL.INI yet, so every field keeps its default.
  SiteSettings none = readSiteSettings(folder);
  EXPECT_EQ(none.mapsBase, kDefaultMapsBase);
  EXPECT_EQ(none.trackingBase, "");
  EXPECT_FALSE(none.allowPlainTextMailLogin);
  EXPECT_EQ(none.smtpPort, "");

  // Blanks around the value are trimmed away, and keys that are not written keep their defaults.
  testing::writeFile(dir.file("VANTREL.INI"), "[Web]\nTrackingBase = https://track.example.com \n");
  SiteSettings tracking = readSiteSettings(folder);
  EXPECT_EQ(tracking.mapsBase, kDefaultMapsBase);
  EXPECT_EQ(tracking.trackingBase, "https://track.example.com");
  EXPECT_FALSE(tracking.allowPlainTextMailLogin);

  // The file is written anew, so the earlier TrackingBase is gone. AllowPlainTextLogin=true turns
  // the login flag on, and the padded port is trimmed to "2525".
  testing::writeFile(dir.file("VANTREL.INI"),
                     "[Web]\nMapsBase=https://maps.example.org\n[Mail]\nAllowPlainTextLogin=true\n"
                     "SmtpPort = 2525 \n");
  SiteSettings both = readSiteSettings(folder);
  EXPECT_EQ(both.mapsBase, "https://maps.example.org");
  EXPECT_TRUE(both.allowPlainTextMailLogin);
  EXPECT_EQ(both.smtpPort, "2525");
}

}  // namespace
}  // namespace vantrel::dispatch
