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

}  // namespace

CompanySettings readCompanySettings(const engine::Cursor& company) {
  CompanySettings s;
  s.name = company.asString("CO_NAME");
  s.options = OptionString(company.asString("ID"));
  s.password = company.asString("CO_PA");
  s.account = company.asString("ACCOUNT");
  s.tableVersion = company.asString("LASTUPD");
  s.topMargin = static_cast<int>(std::lround(company.asFloat("WBPAGELN") * 10.0));
  std::string fuel = company.asString("FUEL_SCON");
  s.fuelBasis = fuel.empty() ? ' ' : fuel.front();
  s.orderFormKind = s.options.at(kOptWaybillFormKind);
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
