/*
 * Maps order field names to additional carriers by the shape of the name. It also turns the lock
 * option, the order's lock state and the two audit flags into per-carrier locks. Whether a flag
 * reads complete is decided by auditComplete from the order lock rule.
 */
#include "orders/carrier_audit_rule.h"

#include "engine/text.h"
#include "orders/order_lock_rule.h"

namespace vantrel::orders {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && engine::sameName(text.substr(0, prefix.size()), prefix);
}

}  // namespace

int additionalCarrierOf(std::string_view field) {
  // Exactly eight characters, so AIRLINE alone and AIRLINE4 map to no carrier.
  if (startsWithNoCase(field, "AIRLINE") && field.size() == 8 && field[7] >= '2' && field[7] <= '3') {
    return field[7] - '0';
  }
  // AIRn_ with n from 2 to 5 and at least one character after the underscore. AIRLINE2 fails here
  // because its fourth character is L.
  if (startsWithNoCase(field, "AIR") && field.size() > 5 && field[3] >= '2' && field[3] <= '5' &&
      field[4] == '_') {
    return field[3] - '0';
  }
  return 0;
}

bool CarrierAuditLocks::locks(std::string_view field) const {
  int carrier = additionalCarrierOf(field);
  // Carriers 4 and 5, and fields of no carrier, are never locked.
  return (carrier == 2 && carrier2) || (carrier == 3 && carrier3);
}

std::optional<CarrierAuditLocks> carrierAuditLocks(bool lockInvoicedOption, bool orderLocked,
                                                   std::string_view air2Audit, std::string_view air3Audit) {
  if (!lockInvoicedOption || !orderLocked) return std::nullopt;
  return CarrierAuditLocks{auditComplete(air2Audit), auditComplete(air3Audit)};
}

}  // namespace vantrel::orders
