// The audit rule of the additional carriers window. On an order that the
// lock rule froze because it is invoiced, carriers 2 and 3 whose audit flag
// says "complete" stay frozen too; the others are opened again so their
// charges can still be entered. Carriers 4 and 5 have no audit rule.
#pragma once

#include <optional>
#include <string_view>

namespace vantrel::orders {

// The additional carrier (2 to 5) a field of the order record belongs to:
// AIRLINE2, AIR2_xxx … AIR5_xxx (any case); 0 for every other field.
int additionalCarrierOf(std::string_view field);

struct CarrierAuditLocks {
  bool carrier2 = false;
  bool carrier3 = false;

  // Whether the boxes of a field are read-only under these locks.
  bool locks(std::string_view field) const;
};

// Only with option 14 "Lock Invoiced Waybill" and a locked order does the
// rule apply; nullopt otherwise, and the window leaves its boxes as they
// are. The audit flags count as complete when they read "C" in any case.
std::optional<CarrierAuditLocks> carrierAuditLocks(bool lockInvoicedOption, bool orderLocked,
                                                   std::string_view air2Audit, std::string_view air3Audit);

}  // namespace vantrel::orders
