#include "orders/agent_pay.h"

#include <string>

#include "orders/money_rounding.h"

namespace vantrel::orders {

bool payAgentPercentage(db::DataModule& data, RatingLookups& lookups, AgentRole role) {
  bool pickup = role == AgentRole::kPickup;
  engine::Cursor& order = data.cursor("Hawb");
  std::string code = order.asString(pickup ? "PUA_NUM" : "DA_NUM");
  if (code.empty()) {
    data.prompt().info(pickup ? "No Pickup Agent selected." : "No Delivery Agent selected.");
    return false;
  }
  // An agent code that is not on file has no percent to pay; say so rather
  // than send the user to an agent input that shows no such agent.
  const engine::Cursor* agent = lookups.agent(code);
  if (!agent) {
    data.prompt().info((pickup ? "Pickup agent " : "Delivery agent ") + code + " is not on file.");
    return false;
  }
  int64_t percent = agent->asInteger("DRIV_PAY");
  if (percent == 0) {
    data.prompt().info("Fill in percent in agent input");
    return false;
  }
  // An order already in edit or insert mode keeps its pending changes.
  bool startedEdit = order.state() == engine::CursorState::kBrowse;
  if (startedEdit && !order.tryEdit()) {
    data.prompt().warning(pickup ? "Could not edit order." : "could not edit");
    return false;
  }
  try {
    order.setFloat(pickup ? "PUA_CHARGE" : "DA_CHARGE",
                   roundCurrency(static_cast<double>(percent) / 100.0 * order.asFloat("WRATE_AF")));
  } catch (...) {
    if (startedEdit) order.cancel();
    throw;
  }
  order.post();
  return true;
}

}  // namespace vantrel::orders
