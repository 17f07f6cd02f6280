// Web addresses built from order and agent data: map locations and routes,
// and the driver-tracking request. Every value is percent-encoded, so a
// street with "&" or "#", a name with spaces or letters outside ASCII
// cannot change the address or its other values. The hosts are settings;
// the builders take them as a base address. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::dispatch {

// Every byte except ASCII letters, digits and "-._~" as %XX (UTF-8 bytes).
std::string percentEncode(std::string_view value);

struct QueryItem {
  std::string key;
  std::string value;
};

// base + "?" + key=value pairs joined by "&", keys and values encoded.
// base must be an http or https address without query or fragment
// ("https://maps.example.com/maps"); throws std::invalid_argument otherwise.
std::string webAddress(std::string_view base, const std::vector<QueryItem>& query);

struct PostalAddress {
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
};

// "street, city, state, zip" of the parts that are filled, each trimmed.
std::string addressLine(const PostalAddress& address);

// The map service's location page: mapsBase + "/maps?q=" + the address line.
std::string mapLocationAddress(std::string_view mapsBase, const PostalAddress& address);
// Driving directions: mapsBase + "/maps?saddr=..&daddr=..&dirflg=d".
std::string mapRouteAddress(std::string_view mapsBase, const PostalAddress& from, const PostalAddress& to);

struct TrackingStop {
  std::string name;
  std::string addressLine1;
  std::string addressLine2;
  std::string city;
  std::string stateOrProvince;
  std::string postalCode;
  std::string country;
  std::string date;  // the stop's date as text in the short date format
};

struct TrackingRequest {
  std::string mobileNumber;
  std::string vendorId;  // the company's tracking account
  std::string orderNumber;
  TrackingStop origin;
  TrackingStop destination;
};

// The driver-tracking service's order request: trackingBase +
// "/Integration/Venue/VenueOrder.aspx" with the query keys in the
// service's order; values are trimmed.
std::string driverTrackingAddress(std::string_view trackingBase, const TrackingRequest& request);

// The mobile number of a text-message address: an e-mail-to-SMS gateway
// address ("5551234567@vtext.com") gives the part before the at sign, a
// plain number is taken whole; trimmed.
std::string mobileNumberOf(std::string_view textAddress);

}  // namespace vantrel::dispatch
