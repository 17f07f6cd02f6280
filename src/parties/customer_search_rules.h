// The rules of the customer and agent searches that do not need a screen:
// the sort orders a search offers, the one option 18 of the option string
// starts the customer search with, and the result a search hands back.
#pragma once

#include <string>
#include <vector>

namespace vantrel::parties {

// One entry of a search window's sort list.
struct SearchOrder {
  const char* caption;  // shown in the sort list
  const char* tag;      // index tag of the table
  const char* label;    // what the label over the search box says
};

// "Customer Number" (CUST_NUM), "Customer Name" (NAME), "Phone" (PHONE).
const std::vector<SearchOrder>& customerSearchOrders();
// "Account" (AIRPORT), "Name" (NAME).
const std::vector<SearchOrder>& agentSearchOrders();

// Position in customerSearchOrders() that option 18 starts with: "N" name,
// "P" phone, anything else the number.
int customerSearchStart(char option18);

// The label in add mode (a new order may add its customer with "+").
inline constexpr const char* kCustomerAddModeLabel = "Type Customer # to Find (or press + to Add)";

// How a search ended, with the modal results callers compare against.
enum class SearchResult { kOk = 1, kCancel = 2, kYes = 6 };

struct SearchOutcome {
  SearchResult result = SearchResult::kCancel;
  // Customer: padded to 8 on OK and Yes. Agent: padded on OK, as typed on
  // Yes. Empty on Cancel.
  std::string key;
};

// The filter that hides inactive customers and agents.
inline constexpr const char* kActiveOnlyFilter = "INACTIVE = FALSE";

}  // namespace vantrel::parties
