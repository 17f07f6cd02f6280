// Change Customer # and Change Agent #: a customer number or agent code
// is rewritten in its own table and in the orders that carry it. Both run
// the same way from a table of their texts and rewrites: the checks in
// order, each with its message; a question; then every row to rewrite is
// locked and journaled before the first write, so the change either
// finishes or leaves everything as it was, even when a write fails or the
// program dies half way. A key longer than its fields is refused, never cut.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/database.h"
#include "ui/prompt.h"

namespace vantrel::db {

struct KeyRewrite {
  const char* table;
  const char* field;
};

struct KeyRenumbering {
  const char* noun;                  // "Customer" (in the texts "Customer#", "New Customer Number")
  const char* keyTable;              // the table the key belongs to: "CUSTOMER"
  const char* keyField;              // its field there: "CUST_NUM"
  std::vector<KeyRewrite> rewrites;  // in the order they are made
};

const KeyRenumbering& customerRenumbering();  // HAWB.CUST_NUM, CUSTOMER.CUST_NUM, PARTS.CUST_NUM
const KeyRenumbering& agentRenumbering();     // HAWB.PUA_NUM, HAWB.DA_NUM, AGENTS.AIRPORT

enum class RenumberOutcome {
  kRefused,   // a check failed: the question was not asked
  kDeclined,  // the answer was not Yes
  kInUse,     // another user holds a row: nothing was changed
  kDone,
};

// progress(n, total, table) before each record rewritten ("Record n of total").
using RenumberProgress = std::function<void(uint64_t, uint64_t, const std::string&)>;

RenumberOutcome renumberKey(engine::Database& db, ui::Prompt& prompt, const KeyRenumbering& what,
                            std::string_view oldText, std::string_view newText,
                            const RenumberProgress& progress = {});

}  // namespace vantrel::db
