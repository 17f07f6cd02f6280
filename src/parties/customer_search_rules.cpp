// Sort orders of the customer and agent searches.
#include "parties/customer_search_rules.h"

namespace vantrel::parties {

const std::vector<SearchOrder>& customerSearchOrders() {
  // Built once on the first call; the returned reference stays valid for the rest of the program.
  static const std::vector<SearchOrder> orders = {
      {"Customer Number", "CUST_NUM", "Type Customer # to Find"},
      {"Customer Name", "NAME", "Type Customer Name To Find"},
      {"Phone", "PHONE", "Type Phone# To Find"},
  };
  return orders;
}

const std::vector<SearchOrder>& agentSearchOrders() {
  static const std::vector<SearchOrder> orders = {
      {"Account", "AIRPORT", "Type Agent Code to Find"},
      {"Name", "NAME", "Type Agent Code to Find"},
  };
  return orders;
}

// The result indexes customerSearchOrders(). For example, 'N' gives 1 (Customer Name), and a blank
// gives 0 (Customer Number).
int customerSearchStart(char option18) {
  switch (option18) {
    case 'N':
      return 1;
    case 'P':
      return 2;
    default:
      return 0;
  }
}

}  // namespace vantrel::parties
