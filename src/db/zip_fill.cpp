// ZIP fill.
#include "db/zip_fill.h"

#include <cctype>

#include "engine/cursor.h"
#include "engine/text.h"

namespace vantrel::db {
namespace {

// Trailing blanks in the fixed-width city are dropped before the comparison with APO and FPO.
bool militaryPost(std::string_view city) {
  city = engine::withoutTrailingBlanks(city);
  return engine::sameName(city, "APO") || engine::sameName(city, "FPO");
}

}  // namespace

ZipAddressFields customerAddressFields() { return {"ZIP", "CITY_ST", "STATE", "COUNTRY"}; }
ZipAddressFields customerBillingFields() { return {"BILL_ZIP", "BILL_CITY", "BILL_STATE", "BILL_CTRY"}; }
ZipAddressFields agentAddressFields() { return {"ZIP", "CITY_ST", "STATE", "COUNTRY"}; }

ZipFocus fillFromZip(engine::Cursor& zipCodes, engine::Cursor& record, const ZipAddressFields& fields) {
  // When browsing with no current record, there is nothing to fill.
  if (!record.hasRecord() && record.state() == engine::CursorState::kBrowse) return ZipFocus::kCity;
  // Only the first five characters are looked up, so "12345-6789" is looked up as "12345".
  const std::string zip = record.asString(fields.zip).substr(0, 5);
  // A blank ZIP or a city that is already filled leaves the record untouched.
  if (zip.find_first_not_of(' ') == std::string::npos || !record.isEmpty(fields.city)) return ZipFocus::kCity;
  // The caller's zipCodes cursor keeps this index afterwards.
  zipCodes.setIndex("ZIP");
  if (!zipCodes.findKey({engine::Value(zip)})) return ZipFocus::kCity;

  // A record that is already in edit or insert keeps its state.
  if (record.state() == engine::CursorState::kBrowse) record.edit();
  const std::string state = zipCodes.asString("STATE");
  const std::string city = zipCodes.asString("CITY");
  record.setString(fields.state, state);
  record.setString(fields.city, city);
  if (state == "PR" || state == "VI") {
    record.setString(fields.country, state);
  } else if (militaryPost(city)) {
    return ZipFocus::kCountry;
  } else {
    record.setString(fields.country, "USA");
  }
  return ZipFocus::kNext;
}

}  // namespace vantrel::db
