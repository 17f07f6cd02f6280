// Web addresses from order and agent data: values with spaces, "&", "#",
// "=" and letters outside ASCII must come back unchanged when the address
// is read by a standard parser (QUrl), and must not add keys of their own.
#include "dispatch/web_address.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>

namespace vantrel::dispatch {
namespace {

// Reads the address with Qt's strict parser and returns its query pairs fully decoded, the values
// a standard reader would see; an invalid address fails the check, but the pairs are still
// returned.
QList<QPair<QString, QString>> decodedQuery(const std::string& address) {
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  EXPECT_TRUE(url.isValid()) << address;
  return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

TEST(WebAddress, PercentEncodesEverythingButUnreservedCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Oak St 12", "Oak%20St%2012"}, {"A&B Freight", "A%26B%20Freight"}, {"Suite #4", "Suite%20%234"},
      {"Zürich", "Z%C3%BCrich"},      {"x=1+2/3?", "x%3D1%2B2%2F3%3F"},   {"100%", "100%25"},
      {"keep-._~", "keep-._~"},
  };
  // The cases cover spaces, "&", "#", reserved marks, the percent sign itself, a two-byte UTF-8
  // letter and the four unreserved marks, which are kept as they are.
  for (const auto& [value, encoded] : cases) EXPECT_EQ(percentEncode(value), encoded);
}

TEST(WebAddress, MapLocationAndRoute) {
  PostalAddress pickup{"12 Oak St #4 & Annex ", "Zürich", "ZH", "8001"};
  PostalAddress delivery{"", "Boston", "MA", ""};
  // The base's trailing slash is dropped before "/maps", and the street's trailing blank is
  // trimmed, so "Annex" is followed directly by the encoded ", " separator.
  EXPECT_EQ(mapLocationAddress("https://maps.example.com/", pickup),
            "https://maps.example.com/"
            "maps?q=12%20Oak%20St%20%234%20%26%20Annex%2C%20Z%C3%BCrich%2C%20ZH%2C%208001");
  std::string route = mapRouteAddress("https://maps.example.com", pickup, delivery);
  auto query = decodedQuery(route);
  // Exactly three pairs: the "#" and "&" inside the street must not start a fragment or a key of
  // their own.
  ASSERT_EQ(query.size(), 3);
  EXPECT_EQ(query[0], qMakePair(QString("saddr"), QString("12 Oak St #4 & Annex, Zürich, ZH, 8001")));
  // Delivery's empty street and zip are left out of the line.
  EXPECT_EQ(query[1], qMakePair(QString("daddr"), QString("Boston, MA")));
  EXPECT_EQ(query[2], qMakePair(QString("dirflg"), QString("d")));
}

TEST(WebAddress, DriverTrackingRequestKeepsKeyOrderAndValues) {
  TrackingRequest request;
  request.mobileNumber = mobileNumberOf(" 5551234567@vtext.com ");
  request.vendorId = "V&1";
  request.orderNumber = "0000123   ";
  request.origin = {"Müller & Söhne", "Hauptstr. 5", "Tor #2", "Köln", "NRW", "50667", "DE", "03/05/2024"};
  request.destination = {"O'Hare Cargo", "Bldg 5=A", "", "Chicago", "IL", "60666", "US", "03/06/2024"};
  std::string address = driverTrackingAddress("https://track.example.com", request);
  EXPECT_EQ(
      address.rfind("https://track.example.com/Integration/Venue/VenueOrder.aspx?NumberType=Mobile&", 0), 0u);

  const QStringList stopKeys = {"StopName", "AddressLine1",    "AddressLine2",
                                "City",     "StateOrProvince", "PostalCode",
                                "Country",  "StartDateTime",   "EndDateTime"};
  QStringList expectedKeys = {"NumberType", "Number", "VenueMPID", "ID"};
  for (const QString& key : stopKeys) expectedKeys << "Origin" + key;
  for (const QString& key : stopKeys) expectedKeys << "Destination" + key;
  auto query = decodedQuery(address);
  QStringList keys;
  for (const auto& item : query) keys << item.first;
  // All 22 keys in the builder's order: four fixed keys, then nine per stop with its prefix.
  EXPECT_EQ(keys, expectedKeys);

  QUrlQuery values(QUrl(QString::fromStdString(address)));
  auto value = [&](const char* key) { return values.queryItemValue(key, QUrl::FullyDecoded); };
  EXPECT_EQ(value("Number"), "5551234567");
  EXPECT_EQ(value("VenueMPID"), "V&1");
  // Trailing blanks are trimmed; the leading zeros stay.
  EXPECT_EQ(value("ID"), "0000123");
  EXPECT_EQ(value("OriginStopName"), "Müller & Söhne");
  EXPECT_EQ(value("OriginAddressLine2"), "Tor #2");
  EXPECT_EQ(value("OriginCity"), "Köln");
  // The end time repeats the stop's one date.
  EXPECT_EQ(value("OriginEndDateTime"), "03/05/2024");
  EXPECT_EQ(value("DestinationAddressLine1"), "Bldg 5=A");
  // An empty value is still sent, as a key with nothing after "=".
  EXPECT_EQ(value("DestinationAddressLine2"), "");
}

TEST(WebAddress, MobileNumberOfTextAddress) {
  EXPECT_EQ(mobileNumberOf("5551234567"), "5551234567");
  EXPECT_EQ(mobileNumberOf("  5551234567@tmomail.net"), "5551234567");
  // Empty text has no "@", so the whole empty text is returned.
  EXPECT_EQ(mobileNumberOf(""), "");
}

TEST(WebAddress, RefusesABaseThatIsNotAPlainWebAddress) {
  // Each base breaks one rule: no scheme, another scheme, nothing or a slash after the scheme, a
  // query, a fragment, a space or a control character.
  for (const char* base : {"", "maps.example.com", "ftp://maps.example.com", "https://", "https:///maps",
                           "https://maps.example.com/?x=1", "https://maps.example.com/#top",
                           "https://maps example.com", "https://maps.example.com/\n"}) {
    EXPECT_THROW(mapLocationAddress(base, {"1 Main St", "Boston", "MA", "02110"}), std::invalid_argument)
        << base;
  }
}

}  // namespace
}  // namespace vantrel::dispatch
