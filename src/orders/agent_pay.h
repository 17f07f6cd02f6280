// Agent percentage pay: the pickup or delivery agent's charge on the order
// as the agent's DRIV_PAY percent of the freight charge. The new cost
// reaches SHIP_COST and PROFIT with the next RecalcProfit.
#pragma once

#include "db/data_module.h"
#include "orders/rating_lookups.h"

namespace vantrel::orders {

enum class AgentRole { kPickup, kDelivery };

// Sets PUA_CHARGE (pickup) or DA_CHARGE (delivery) of the current order of
// the Hawb cursor to DRIV_PAY / 100 x WRATE_AF at currency precision and
// posts. Returns false after telling the user why through the prompt: no
// agent on the order, the agent not on file, no percent on the agent, or
// the order held by another user.
bool payAgentPercentage(db::DataModule& data, RatingLookups& lookups, AgentRole role);

}  // namespace vantrel::orders
