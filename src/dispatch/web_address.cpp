/*
 * Builds map-location, driving-route and driver-tracking web addresses from order data. Each
 * builder runs its configured base through checkedBase, adds a fixed path and passes key/value
 * pairs to webAddress. webAddress checks the result again, percent-encodes keys and values and
 * joins them after "?" with "&". Values are trimmed of blanks and tabs before encoding, and
 * nothing is kept between calls.
 */
#include "dispatch/web_address.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/text.h"

namespace vantrel::dispatch {
namespace {

// Fields arrive blank-padded, and users type spaces and tabs around addresses.
constexpr std::string_view kBlanks = " \t";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && engine::sameName(text.substr(0, prefix.size()), prefix);
}

// The base without a trailing slash, after checking it is a plain web address.
std::string checkedBase(std::string_view base) {
  std::string_view scheme = startsWithNoCase(base, "https://")  ? "https://"
                            : startsWithNoCase(base, "http://") ? "http://"
                                                                : "";
  bool clean = std::none_of(base.begin(), base.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // Bytes up to 0x20 are space and control characters, and 0x7F and up are DEL and every
    // non-ASCII byte; these are refused along with the query and fragment marks.
    return u <= 0x20 || u >= 0x7F || c == '?' || c == '#';
  });
  if (scheme.empty() || !clean || base.size() == scheme.size() || base[scheme.size()] == '/')
    throw std::invalid_argument("The web address \"" + std::string(base) +
                                "\" in the settings is not an http or https address without query.");
  while (base.size() > scheme.size() + 1 && base.back() == '/') base.remove_suffix(1);
  return std::string(base);
}

// Appends the stop's nine values under the prefix plus the field name in the array's order, e.g.
// "Origin" and "City" give "OriginCity"; the one date goes out as both start and end.
void addStop(std::vector<QueryItem>& query, const std::string& prefix, const TrackingStop& stop) {
  const std::pair<const char*, const std::string*> fields[] = {
      {"StopName", &stop.name},
      {"AddressLine1", &stop.addressLine1},
      {"AddressLine2", &stop.addressLine2},
      {"City", &stop.city},
      {"StateOrProvince", &stop.stateOrProvince},
      {"PostalCode", &stop.postalCode},
      {"Country", &stop.country},
      {"StartDateTime", &stop.date},
      {"EndDateTime", &stop.date},
  };
  for (const auto& [key, value] : fields)
    query.push_back({prefix + key, std::string(engine::trimmedView(*value, kBlanks))});
}

}  // namespace

std::string percentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  for (char c : value) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // Example: "ü" is the UTF-8 bytes 0xC3 0xBC, giving "%C3%BC"; "&" (0x26) gives "%26".
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 0x0F];
    }
  }
  return out;
}

std::string webAddress(std::string_view base, const std::vector<QueryItem>& query) {
  std::string out = checkedBase(base);
  // The first pair follows "?" and every later one follows "&"; an empty query returns the checked
  // base alone.
  char separator = '?';
  for (const QueryItem& item : query) {
    out += separator;
    out += percentEncode(item.key) + "=" + percentEncode(item.value);
    separator = '&';
  }
  return out;
}

std::string addressLine(const PostalAddress& address) {
  std::string line;
  for (const std::string* part : {&address.street, &address.city, &address.state, &address.zip}) {
    std::string value = std::string(engine::trimmedView(*part, kBlanks));
    // Parts that are blank after trimming are skipped, so an empty street and zip leave "Boston,
    // MA" with no stray commas.
    if (value.empty()) continue;
    if (!line.empty()) line += ", ";
    line += value;
  }
  return line;
}

std::string mapLocationAddress(std::string_view mapsBase, const PostalAddress& address) {
  return webAddress(checkedBase(mapsBase) + "/maps", {{"q", addressLine(address)}});
}

std::string mapRouteAddress(std::string_view mapsBase, const PostalAddress& from, const PostalAddress& to) {
  return webAddress(checkedBase(mapsBase) + "/maps",
                    {{"saddr", addressLine(from)}, {"daddr", addressLine(to)}, {"dirflg", "d"}});
}

std::string driverTrackingAddress(std::string_view trackingBase, const TrackingRequest& request) {
  // The query is these four keys, then the origin's nine and the destination's nine, 22 pairs in
  // that order.
  std::vector<QueryItem> query = {{"NumberType", "Mobile"},
                                  {"Number", std::string(engine::trimmedView(request.mobileNumber, kBlanks))},
                                  {"VenueMPID", std::string(engine::trimmedView(request.vendorId, kBlanks))},
                                  {"ID", std::string(engine::trimmedView(request.orderNumber, kBlanks))}};
  addStop(query, "Origin", request.origin);
  addStop(query, "Destination", request.destination);
  return webAddress(checkedBase(trackingBase) + "/Integration/Venue/VenueOrder.aspx", query);
}

std::string mobileNumberOf(std::string_view textAddress) {
  return std::string(engine::trimmedView(textAddress.substr(0, textAddress.find('@')), kBlanks));
}

}  // namespace vantrel::dispatch
