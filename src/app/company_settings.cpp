#include "app/company_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vantrel::app {
namespace {

std::string formatVersion(const std::string& text) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%06.2f", std::strtod(text.c_str(), nullptr));
  return buf;
}

// A company table of an older version may lack a field: the program must
// still start far enough to offer the structure update, so a missing field
// reads as empty.
std::string textOf(const engine::Cursor& company, const char* field) {
  return company.fieldIndex(field) >= 0 ? company.asString(field) : std::string();
}

double numberOf(const engine::Cursor& company, const char* field) {
  return company.fieldIndex(field) >= 0 ? company.asFloat(field) : 0.0;
}

}  // namespace

CompanySettings readCompanySettings(const engine::Cursor& company) {
  CompanySettings s;
  s.name = textOf(company, "CO_NAME");
  s.options = db::OptionString(textOf(company, "ID"));
  s.password = textOf(company, "CO_PA");
  s.account = textOf(company, "ACCOUNT");
  s.tableVersion = textOf(company, "LASTUPD");
  s.topMargin = static_cast<int>(std::lround(numberOf(company, "WBPAGELN") * 10.0));
  std::string fuel = textOf(company, "FUEL_SCON");
  s.fuelBasis = fuel.empty() ? ' ' : fuel.front();
  s.orderFormKind = s.options.at(db::kOptWaybillFormKind);
  return s;
}

bool isValidTableVersion(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  while (*end == ' ') ++end;
  return *end == '\0' && end != text.c_str();
}

bool tableVersionOlder(const std::string& stored, const std::string& program) {
  return formatVersion(stored).substr(0, 5) < formatVersion(program).substr(0, 5);
}

}  // namespace vantrel::app
