/*
 * Brings the money fields of the current Hawb record up to date. recalculate() first posts any
 * pending changes and puts the record into edit mode. It rates the charges unless option 14
 * protects an unconfirmed invoiced order, then sets the carrier charge, cost, commission and
 * profit, stamps the user and posts. recalcProfit() wraps it for windows and shows each rating
 * notice once per order. Two pieces of state persist between calls: m_confirmedOrder decides
 * whether an invoiced order may be re-rated, and m_toldOrder/m_told hold the notices already
 * shown.
 */
#include "orders/profit_recalc.h"

#include <algorithm>
#include <optional>

#include "engine/error.h"
#include "engine/text.h"
#include "orders/charge_lines.h"
#include "orders/chargeable_weight.h"
#include "orders/customer_tariff.h"
#include "orders/fuel_charge.h"
#include "orders/money_rounding.h"
#include "orders/rate_sheet.h"

namespace vantrel::orders {
namespace {

using engine::trimmed;

}  // namespace

ProfitRecalc::ProfitRecalc(db::DataModule& data, RatingSettings settings)
    : m_data(data), m_settings(settings) {}

void ProfitRecalc::confirmInvoicedRecalc(std::string_view orderNum) { m_confirmedOrder = trimmed(orderNum); }

void ProfitRecalc::clearInvoicedRecalc() { m_confirmedOrder.clear(); }

bool ProfitRecalc::invoicedRecalcConfirmed(std::string_view orderNum) const {
  // Both sides are trimmed, so a padded ORDER_NUM such as "I1        " matches "I1". An empty
  // confirmation never matches any order.
  return !m_confirmedOrder.empty() && m_confirmedOrder == trimmed(orderNum);
}

bool ProfitRecalc::recalcProfit() {
  RecalcReport report = recalculate();
  engine::Cursor& order = m_data.cursor("Hawb");
  const std::string orderNum = order.hasRecord() ? order.asString("ORDER_NUM") : std::string();
  // Moving to another order forgets what was told, so that order's notices are shown in full.
  if (orderNum != m_toldOrder) m_told.clear();
  for (const std::string& notice : report.notices)
    if (std::find(m_told.begin(), m_told.end(), notice) == m_told.end()) m_data.prompt().info(notice);
  // Only after a post is the run's whole notice list remembered. A notice that stops holding drops
  // out of m_told and is shown again if it comes back.
  if (report.outcome == RecalcOutcome::kPosted) {
    m_toldOrder = orderNum;
    m_told = report.notices;
  }
  // A refused edit remembers nothing and returns false. kNoOrder returns true, because there was
  // nothing to do.
  if (report.outcome == RecalcOutcome::kEditRefused) {
    m_data.prompt().warning(kRecalcEditRefused);
    return false;
  }
  return true;
}

RecalcReport ProfitRecalc::recalculate() {
  RatingLookups lookups(m_data.database());
  return recalculate(lookups);
}

RecalcReport ProfitRecalc::recalculate(RatingLookups& lookups) {
  engine::Cursor& order = m_data.cursor("Hawb");
  RecalcReport report;
  // Pending typed changes are posted before the record is read, so the rating sees them. Without a
  // current record the outcome stays kNoOrder.
  db::postChangesFirst(order);
  if (!order.hasRecord()) return report;
  if (!order.tryEdit()) {
    report.outcome = RecalcOutcome::kEditRefused;
    return report;
  }
  try {
    bool invoiced = !order.isEmpty("INV_NUMC");
    bool confirmed = invoiced && invoicedRecalcConfirmed(order.asString("ORDER_NUM"));
    // Three cases follow. With option 14, an invoiced order that is not confirmed is not rated at
    // all. Without option 14, it is rated but writeTotal is false, so INV_AMT stays. An uninvoiced
    // or confirmed order is rated and gets its total written.
    if (!(m_settings.lockInvoiced && invoiced && !confirmed)) {
      rateCharges(order, lookups, !invoiced || confirmed, report);
      report.chargesRated = true;
    }
    rateCostAndProfit(order);
    std::string user = trimmed(m_data.user().name);
    if (m_settings.loginScreen && !user.empty()) order.setString("USER_EDIT", user);
  } catch (const engine::Error& e) {
    std::string orderNum = order.asString("ORDER_NUM");
    order.cancel();
    throw engine::Error(e.code(), "Order# " + orderNum + ": " + e.what());
  } catch (...) {
    order.cancel();
    throw;
  }
  order.post();
  report.outcome = RecalcOutcome::kPosted;
  m_data.prompt().notify("Order " + trimmed(order.asString("ORDER_NUM")) + " saved");
  return report;
}

void ProfitRecalc::rateCharges(engine::Cursor& order, RatingLookups& lookups, bool writeTotal,
                               RecalcReport& report) {
  // The chargeable weight is settled first because the freight and weight lines read CRG_WEIGHT.
  // The fuel pass comes after the other lines it can be based on, and the total comes last.
  settleChargeableWeight(order);
  std::string source = order.asString("RTYPE_AF");
  if (source == "R") {
    rateByRateSheet(order, lookups);
  } else if (source == "C") {
    if (std::optional<std::string> notice = rateByCustomerTariff(order, m_settings, lookups))
      report.notices.push_back(*notice);
  }
  double unitWeight = perUnitWeight(order, m_settings);
  rateWeightLines(order, unitWeight, m_settings);
  ratePercentLines(order, m_settings);
  rateAdditionalLines(order, unitWeight);
  rateFuelSecondPass(order, m_settings);
  settleTotal(order, writeTotal);
}

// Example: CRG_WEIGHT 200 at AIR_RATE 55 per 100 lb gives 110; with an airline and a 6 % tax it
// gives 110 × 1.06 = 116.6.
void ProfitRecalc::rateCostAndProfit(engine::Cursor& order) {
  // Only an audit mark of exactly "C" freezes the carrier charge; a "c"
  // typed in lower case does not.
  if (order.asBool("AIR_COMPUT") && order.asString("AIR_AUD") != "C") {
    double charge = order.asFloat("CRG_WEIGHT") * order.asFloat("AIR_RATE");
    if (!m_settings.ratePerPound) charge /= 100.0;
    if (!order.isEmpty("AIRLINE")) charge *= 1.0 + m_settings.airTax / 100.0;
    order.setFloat("AIR_CHARGE", charge);
  }
  double cost = 0;
  for (const char* field : {"AIR_CHARGE", "PUA_CHARGE", "DA_CHARGE", "TRANS_CHRG", "TRANS_CHRF", "AIR2_CHARG",
                            "AIR3_CHARG", "AIR4_CHARG", "AIR5_CHARG"})
    cost += order.asFloat(field);
  order.setFloat("SHIP_COST", cost);
  // The cost is read back as the field stored it, so the commission and profit use the stored
  // figure.
  cost = order.asFloat("SHIP_COST");
  double total = order.asFloat("INV_AMT");
  double percent = order.asFloat("CCN_PRCT");
  // A zero percent leaves a typed CCN_AMT alone. Basis 'P' takes the percent of total less cost
  // (10 % of 500 − 320 = 18). Any other basis takes the percent of the freight WRATE_AF.
  if (percent != 0) {
    double commission = m_settings.commissionBasis == 'P' ? percent / 100.0 * (total - cost)
                                                          : order.asFloat("WRATE_AF") * percent / 100.0;
    order.setFloat("CCN_AMT", roundCurrency(commission));
  }
  // The stored two-decimal commission, so that cost, commission and profit
  // add up to the total as printed.
  order.setFloat("PROFIT", roundCurrency(total - cost - order.asFloat("CCN_AMT")));
}

}  // namespace vantrel::orders
