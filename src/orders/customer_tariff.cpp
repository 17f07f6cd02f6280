/*
 * Prices an order's freight from its customer's tariff. tariffZone decides whether SCALE_AF names
 * a zone, and matchingFamilies finds the families whose label equals the service request.
 * rateByCustomerTariff combines the two: exactly one family and a zone from 1 to 8 set RATE_AF
 * from that family's zone field. WRATE_AF is then the flat rate or the per-unit weight times the
 * rate, raised to the family minimum. Every failure returns a notice and still writes WRATE_AF
 * from whatever RATE_AF holds.
 */
#include "orders/customer_tariff.h"

#include <cctype>

#include "engine/text.h"
#include "orders/chargeable_weight.h"

namespace vantrel::orders {
namespace {

constexpr const char* kFamilies[] = {"T_SAME", "T_NEXT", "T_2DAY", "T_3DAY", "T_DEFF", "T_OTHR", "T_FTL"};

using engine::trimmedView;

// Takes an optional sign followed by at least one digit; "+" alone, "1.5" or "12a" fail.
bool isWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

std::optional<int> tariffZone(std::string_view scale) {
  scale = trimmedView(scale);
  // Only an exact "Z1".."Z8" after trimming matches; "Z9" or "z1" fall through to the number test.
  if (scale.size() == 2 && scale[0] == 'Z' && scale[1] >= '1' && scale[1] <= '8') return scale[1] - '0';
  // Zone 0 still enters the tariff path, but fails the zone >= 1 test there and is treated like no
  // matching family.
  if (isWholeNumber(scale)) return 0;
  return std::nullopt;
}

std::vector<std::string> matchingFamilies(const engine::Cursor& customer, std::string_view serviceRequest) {
  std::vector<std::string> families;
  // Label n maps to kFamilies[n-1]; several labels may hold the same letter and give more than one
  // family.
  for (int n = 1; n <= 7; ++n)
    if (customer.asString("T_LBL_Z_" + std::to_string(n)) == serviceRequest)
      families.push_back(kFamilies[n - 1]);
  return families;
}

std::optional<std::string> rateByCustomerTariff(engine::Cursor& order, const RatingSettings& settings,
                                                RatingLookups& lookups) {
  const engine::Cursor* customer = lookups.customer(order.asString("CUST_NUM"));
  std::optional<std::string> notice;
  double minimum = 0;
  if (std::optional<int> zone = tariffZone(order.asString("SCALE_AF"))) {
    std::string serviceRequest = order.asString("SERV_REQU");
    if (serviceRequest.empty()) {
      // The zone and the rate source stay: once the service is chosen the
      // tariff prices the order without the user setting them up again.
      notice = "Order# " + order.asString("ORDER_NUM") + " Service Request Level Required to Compute Rate.";
    } else {
      std::vector<std::string> families;
      if (customer) families = matchingFamilies(*customer, serviceRequest);
      // The last matching family gives the minimum even when the match fails.
      if (!families.empty()) minimum = customer->asFloat(families.back() + "_MIN");
      // Two or more matching families fail just as none does.
      if (families.size() == 1 && *zone >= 1) {
        double rate = customer->asFloat(families.front() + "_Z_" + std::to_string(*zone));
        // A zero tariff rate leaves the order's own RATE_AF in place.
        if (rate != 0) order.setFloat("RATE_AF", rate);
      } else {
        notice = "Cannot find a matching service request. Please enter rate manually!";
        // With SCALE_AF cleared, tariffZone gives nullopt on the next run, so the order is not
        // looked up again and a typed rate stays.
        order.clear("SCALE_AF");
        order.setFloat("RATE_AF", 0);
      }
    }
  }
  double rate = order.asFloat("RATE_AF");
  // With no customer on file, the order counts as not flat-rate. Example: unit weight 3 at rate 12
  // gives 36, which a minimum of 45 raises to 45.
  double charge = customer && customer->asBool("FLATRATE") ? rate : perUnitWeight(order, settings) * rate;
  order.setFloat("WRATE_AF", charge > minimum ? charge : minimum);
  return notice;
}

}  // namespace vantrel::orders
