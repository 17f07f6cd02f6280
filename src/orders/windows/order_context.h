// What every order window works with: the data module (its Hawb cursor is
// the order in use, its prompt asks the user), the options, the session
// flags the order windows share and the one RecalcProfit of the program.
#pragma once

#include "db/data_module.h"
#include "orders/order_options.h"
#include "orders/order_session.h"
#include "orders/profit_recalc.h"

namespace vantrel::documents {
class ReportRunner;
}

namespace vantrel::orders {

struct OrderContext {
  db::DataModule& data;
  OrderOptions options;
  OrderSession& session;
  ProfitRecalc& recalc;
  documents::ReportRunner* reports = nullptr;  // null in tests that print nothing
};

}  // namespace vantrel::orders
