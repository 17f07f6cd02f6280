/*
 * Recognises fuel descriptions and computes the amount a fuel percentage applies to. namesFuel is
 * the loose substring test; isFuelLine is the exact test used by rateFuelSecondPass, which
 * reprices the miscellaneous line from fuelBase once the other lines hold their amounts.
 */
#include "orders/fuel_charge.h"

#include <string>

#include "engine/text.h"

namespace vantrel::orders {

bool namesFuel(std::string_view description) {
  const std::string upper = engine::asciiUpper(description);
  // A plain substring match, so "REFUEL" also counts.
  return upper.find("FUEL") != std::string::npos || upper.find("FSC") != std::string::npos;
}

bool isFuelLine(std::string_view description) {
  description = engine::trimmedView(description);
  return description == "FUEL" || description == "FSC";
}

double fuelBase(const engine::Cursor& order, const RatingSettings& settings) {
  double base = order.asFloat("WRATE_AF");
  if (settings.fuelBasis == 'F') return base;
  // Example: freight 100, pickup 20 and delivery 10 with any basis but 'F' give a base of 130.
  for (const char* field : {"WRATE_PU", "WRATE_DEL", "WRATE_VAL", "WRATE_MIS2", "WRATE_MIS3", "WRATE_MIS4"})
    base += order.asFloat(field);
  return base;
}

void rateFuelSecondPass(engine::Cursor& order, const RatingSettings& settings) {
  if (order.asString("SCALE_MISC").substr(0, 1) != "%" || !isFuelLine(order.asString("DESC_MISC"))) return;
  order.setFloat("WRATE_MISC", order.asFloat("RATE_MISC") * fuelBase(order, settings) / 100.0);
}

}  // namespace vantrel::orders
