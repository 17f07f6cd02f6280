// ZIP fill: when the user leaves a ZIP box, the city, state and country of
// the address are taken from the ZIP code table. A city already typed is
// never overwritten; Puerto Rico and the Virgin Islands get their own
// country, military post (APO / FPO) is left for the user. The result
// tells the window which box gets the focus next. Headless; one thread.
#pragma once

#include <string>

namespace vantrel::engine {
class Cursor;
}

namespace vantrel::db {

// The fields of one address block of a record.
struct ZipAddressFields {
  std::string zip;
  std::string city;
  std::string state;
  std::string country;
};

// The customer's own address, its billing block and the agent's address.
ZipAddressFields customerAddressFields();
ZipAddressFields customerBillingFields();
ZipAddressFields agentAddressFields();

enum class ZipFocus {
  kCity,     // nothing was filled (ZIP not in the table, or a city was there)
  kCountry,  // city and state filled; the country is the user's (APO / FPO)
  kNext,     // city, state and country filled: on to the box after the country
};

// Looks up the first five characters of the record's ZIP on `zipCodes`
// (any cursor of ZIPCODE; its index is set to ZIP) and fills `record`,
// putting it in edit when it is not being edited yet.
ZipFocus fillFromZip(engine::Cursor& zipCodes, engine::Cursor& record, const ZipAddressFields& fields);

}  // namespace vantrel::db
