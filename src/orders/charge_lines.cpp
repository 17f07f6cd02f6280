#include "orders/charge_lines.h"

#include "orders/fuel_charge.h"

namespace vantrel::orders {
namespace {

// Any non-blank scale counts, "%" included, so weightLine also prices a percent line by weight.
bool hasScale(const engine::Cursor& order, const char* scaleField) { return !order.isEmpty(scaleField); }

bool percentScale(const engine::Cursor& order, const char* scaleField) {
  // substr(0, 1) of an empty scale is empty, so a blank scale is never a percent scale; a leading
  // blank before "%" fails too.
  return order.asString(scaleField).substr(0, 1) == "%";
}

void weightLine(engine::Cursor& order, double unitWeight, const char* scale, const char* rate,
                const char* amount) {
  // Example: a per-unit weight of 3.5 and a rate of 12 give an amount of 42.
  if (hasScale(order, scale)) order.setFloat(amount, unitWeight * order.asFloat(rate));
}

void percentOfFreight(engine::Cursor& order, const char* scale, const char* rate, const char* amount) {
  // Example: a rate of 10 on a freight WRATE_AF of 250 gives 25.
  if (percentScale(order, scale))
    order.setFloat(amount, order.asFloat(rate) * order.asFloat("WRATE_AF") / 100.0);
}

}  // namespace

void rateWeightLines(engine::Cursor& order, double unitWeight, const RatingSettings& settings) {
  weightLine(order, unitWeight, "SCALE_PU", "RATE_PU", "WRATE_PU");
  weightLine(order, unitWeight, "SCALE_DEL", "RATE_DEL", "WRATE_DEL");
  if (hasScale(order, "SCALE_VAL")) {
    // The company rate is stored in RATE_VAL, so a later run finds it set and keeps it.
    if (order.asFloat("RATE_VAL") == 0) order.setFloat("RATE_VAL", settings.valuationRate);
    // Example: DEC_VALUE 5000 at RATE_VAL 0.5 gives WRATE_VAL 25.
    order.setFloat("WRATE_VAL", order.asFloat("DEC_VALUE") * order.asFloat("RATE_VAL") / 100.0);
  }
  weightLine(order, unitWeight, "SCALE_MISC", "RATE_MISC", "WRATE_MISC");
}

void ratePercentLines(engine::Cursor& order, const RatingSettings& settings) {
  percentOfFreight(order, "SCALE_PU", "RATE_PU", "WRATE_PU");
  percentOfFreight(order, "SCALE_DEL", "RATE_DEL", "WRATE_DEL");
  if (!percentScale(order, "SCALE_MISC")) return;
  // fuelBase adds WRATE_PU and WRATE_DEL, so those two are priced first in this function.
  double base =
      namesFuel(order.asString("DESC_MISC")) ? fuelBase(order, settings) : order.asFloat("WRATE_AF");
  order.setFloat("WRATE_MISC", order.asFloat("RATE_MISC") * base / 100.0);
}

void rateAdditionalLines(engine::Cursor& order, double unitWeight) {
  weightLine(order, unitWeight, "SCALE_MIS2", "RATE_MIS2", "WRATE_MIS2");
  weightLine(order, unitWeight, "SCALE_MIS3", "RATE_MIS3", "WRATE_MIS3");
  weightLine(order, unitWeight, "SCALE_MIS4", "RATE_MIS4", "WRATE_MIS4");
}

void settleTotal(engine::Cursor& order, bool writeTotal) {
  // Blank C.O.D. fields become 0 even when no total is written.
  for (const char* field : {"COD_FEE", "COD_AMOUNT"})
    if (order.isEmpty(field)) order.setFloat(field, 0);
  if (!writeTotal) return;
  double total = order.asFloat("COD_FEE");
  // COD_AMOUNT is not in this list, so only the fee reaches INV_AMT.
  for (const char* field : {"WRATE_AF", "WRATE_PU", "WRATE_DEL", "WRATE_VAL", "WRATE_MISC", "WRATE_MIS2",
                            "WRATE_MIS3", "WRATE_MIS4"})
    total += order.asFloat(field);
  order.setFloat("INV_AMT", total);
}

}  // namespace vantrel::orders
