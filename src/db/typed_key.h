// Keys typed by users (order, customer, agent and part numbers): trimmed
// before they are looked up or stored, and refused rather than cut when
// they are longer than their field, so that a long number never finds or
// overwrites a different record.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::db {

// The text without leading and trailing blanks.
std::string trimmedKey(std::string_view text);

// Whether the key fits a field of this width (counted in characters, as
// each one takes one byte in the tables).
bool keyFits(std::string_view key, int width);

// Width of a field of one of the system's tables; throws engine::Error
// (kFieldNotFound) when the table or field is not defined.
int definedFieldWidth(std::string_view table, std::string_view field);

}  // namespace vantrel::db
