// RecalcProfit: the one procedure that brings the money fields of the
// order in use (the current record of the data module's "Hawb" cursor) up
// to date. It rates the order (chargeable weight, freight by rate sheet or
// customer tariff, the charge lines, fuel, C.O.D. and the total), then
// computes the carrier-1 charge, the total cost, the commission and the
// profit, stamps the editing user and posts. It asks nothing; the rating
// notices it gathers are shown by recalcProfit() or handed to the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/data_module.h"
#include "orders/rating_lookups.h"
#include "orders/rating_settings.h"

namespace vantrel::orders {

inline constexpr const char* kRecalcEditRefused =
    "Aborting Recalc Profit - could not put Hawb into edit mode";

enum class RecalcOutcome {
  kPosted,       // the order was recalculated and posted
  kEditRefused,  // another user holds the order: nothing was written
  kNoOrder,      // the Hawb cursor has no current record
};

struct RecalcReport {
  RecalcOutcome outcome = RecalcOutcome::kNoOrder;
  bool chargesRated = false;         // false when the order is protected as invoiced
  std::vector<std::string> notices;  // rating messages for the user, in order
};

class ProfitRecalc {
 public:
  // The Hawb cursor must be open whenever a recalculation runs.
  ProfitRecalc(db::DataModule& data, RatingSettings settings);

  db::DataModule& data() { return m_data; }
  const RatingSettings& settings() const { return m_settings; }
  // After the company settings were saved.
  void setSettings(const RatingSettings& settings) { m_settings = settings; }

  // The user answered Yes to "Recalculate this Invoiced Waybill?" for this
  // order: its charges and total are recomputed although it is invoiced.
  // The confirmation covers that order only, never a batch over others,
  // and lasts until clearInvoicedRecalc() (an order form became active).
  void confirmInvoicedRecalc(std::string_view orderNum);
  void clearInvoicedRecalc();
  bool invoicedRecalcConfirmed(std::string_view orderNum) const;

  // RecalcProfit for a window: the rating notices and the refusal are shown
  // through the data module's prompt. A notice already shown for the order
  // is not shown again while it still holds: every field exit recalculates,
  // and the user was told once. Returns false when the order could not be
  // put into edit mode; the caller then abandons its action.
  bool recalcProfit();

  // The same without any message, for batches and scripts. Engine errors
  // (an amount too large for its field) cancel the run's changes and are
  // thrown naming the order; a failing post leaves the order in edit mode.
  RecalcReport recalculate();
  RecalcReport recalculate(RatingLookups& lookups);

 private:
  void rateCharges(engine::Cursor& order, RatingLookups& lookups, bool writeTotal, RecalcReport& report);
  void rateCostAndProfit(engine::Cursor& order);

  db::DataModule& m_data;
  RatingSettings m_settings;
  std::string m_confirmedOrder;  // trimmed ORDER_NUM; empty when none
  std::string m_toldOrder;       // the order whose notices m_told holds
  std::vector<std::string> m_told;
};

}  // namespace vantrel::orders
