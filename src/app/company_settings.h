// The company settings kept in memory for the run, read from the single
// COMPANY record at start-up and again when Setup closes with OK.
#pragma once

#include <string>

#include "db/option_string.h"
#include "engine/cursor.h"

namespace vantrel::app {

// Table structure version this program expects.
inline constexpr const char* kProgramTableVersion = "16.00";

struct CompanySettings {
  std::string name;
  db::OptionString options;
  std::string password;  // as stored: empty, or the password's digest
  std::string account;
  std::string tableVersion;
  int topMargin = 0;         // WBPAGELN x 10, rounded
  char fuelBasis = 'F';      // "F" freight charge, "T" total charges
  char orderFormKind = ' ';  // option 3: ' ' full, 'T' trucking, 'B' broker
};

// Reads the current record of a COMPANY cursor.
CompanySettings readCompanySettings(const engine::Cursor& company);

// Whether a stored table version is older than the program's: both are
// formatted "000.00" and their first five characters compared as text,
// so 16.04 is not older than 16.00 and 15.99 is.
bool tableVersionOlder(const std::string& stored, const std::string& program = kProgramTableVersion);

// Whether a LASTUPD text is a decimal number.
bool isValidTableVersion(const std::string& text);

}  // namespace vantrel::app
