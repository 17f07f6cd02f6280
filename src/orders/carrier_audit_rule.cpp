#include "orders/carrier_audit_rule.h"

#include <cctype>

namespace vantrel::orders {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool isComplete(std::string_view flag) {
  while (!flag.empty() && flag.back() == ' ') flag.remove_suffix(1);
  return flag.size() == 1 && std::toupper(static_cast<unsigned char>(flag[0])) == 'C';
}

}  // namespace

int additionalCarrierOf(std::string_view field) {
  if (startsWithNoCase(field, "AIRLINE") && field.size() == 8 && field[7] >= '2' && field[7] <= '3') {
    return field[7] - '0';
  }
  if (startsWithNoCase(field, "AIR") && field.size() > 5 && field[3] >= '2' && field[3] <= '5' &&
      field[4] == '_') {
    return field[3] - '0';
  }
  return 0;
}

bool CarrierAuditLocks::locks(std::string_view field) const {
  int carrier = additionalCarrierOf(field);
  return (carrier == 2 && carrier2) || (carrier == 3 && carrier3);
}

std::optional<CarrierAuditLocks> carrierAuditLocks(bool lockInvoicedOption, bool orderLocked,
                                                   std::string_view air2Audit, std::string_view air3Audit) {
  if (!lockInvoicedOption || !orderLocked) return std::nullopt;
  return CarrierAuditLocks{isComplete(air2Audit), isComplete(air3Audit)};
}

}  // namespace vantrel::orders
