// vantrelctl recalc DIR ORDER_NUM... | --all: runs RecalcProfit on the
// named orders, or on every order with progress on stderr, as the order
// form would with nobody logged on and no invoiced order confirmed. Prints
// CSV (RFC 4180, a header row) of ORDER_NUM and the money fields written,
// one row per order recalculated. Rating notices go to stderr. An order
// held by another user, or with an amount too large for its field, is left
// as it was and makes the exit code 1. A named order that is not on file is
// an error before anything is written.
#include <iostream>
#include <ostream>

#include "billing/delimited_text.h"
#include "ctl/command.h"
#include "db/data_module.h"
#include "engine/database.h"
#include "engine/money.h"
#include "engine/text.h"
#include "orders/batch_recalc.h"
#include "orders/profit_recalc.h"
#include "ui/cursor_lease.h"

namespace vantrel::ctl {
namespace {

using engine::trimmed;

constexpr size_t kOrderNumWidth = 10;

const char* const kMoneyFields[] = {"WRATE_AF",   "WRATE_PU",   "WRATE_DEL",  "WRATE_VAL", "WRATE_MISC",
                                    "WRATE_MIS2", "WRATE_MIS3", "WRATE_MIS4", "COD_FEE",   "INV_AMT",
                                    "AIR_CHARGE", "SHIP_COST",  "CCN_AMT",    "PROFIT"};

// Messages of the data module go to stderr; nothing here asks questions.
class StreamPrompt : public ui::Prompt {
 public:
  explicit StreamPrompt(std::ostream& err) : m_err(err) {}
  void message(ui::Icon, std::string_view text, std::string_view) override {
    m_err << "vantrelctl recalc: " << text << "\n";
  }
  ui::Button ask(const ui::Question& question) override {
    message(ui::Icon::kQuestion, question.text, question.title);
    return question.defaultButton;
  }
  std::optional<std::string> askText(std::string_view, std::string_view, std::string_view) override {
    return std::nullopt;
  }
  // The command prints its own results: a desktop's confirmations would repeat them.
  void notify(std::string_view) override {}

 private:
  std::ostream& m_err;
};

void printHeader(std::ostream& out) {
  out << "ORDER_NUM";
  for (const char* field : kMoneyFields) out << "," << field;
  out << "\r\n";
}

void printRow(const engine::Cursor& order, std::ostream& out) {
  out << billing::csvField(order.asString("ORDER_NUM"));
  for (const char* field : kMoneyFields) out << "," << engine::moneyText(order.asFloat(field), 2);
  out << "\r\n";
}

}  // namespace

int runRecalc(const Args& args, std::ostream& out, std::ostream& err) {
  std::string folder = folderArgument(args, 0);
  bool all = false;
  std::vector<std::string> orderNums;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--all") {
      all = true;
    } else if (!args[i].empty() && args[i].front() == '-') {
      throw CommandError("unknown option " + args[i]);
    } else {
      std::string orderNum = trimmed(args[i]);
      if (orderNum.empty()) throw CommandError("an order number is empty");
      if (orderNum.size() > kOrderNumWidth)
        throw CommandError("order number " + orderNum + " is longer than " + std::to_string(kOrderNumWidth) +
                           " characters");
      orderNums.push_back(orderNum);
    }
  }
  if (all && !orderNums.empty()) throw CommandError("give order numbers or --all, not both");
  if (!all && orderNums.empty()) throw CommandError("no order number given");

  engine::Database database(folder);
  StreamPrompt prompt(err);
  db::DataModule data(database, prompt);
  ui::CursorLease company(data, "Company");
  company->first();
  if (!company->hasRecord()) throw std::runtime_error("the company record is missing");
  orders::ProfitRecalc recalc(data, orders::readRatingSettings(company.cursor()));
  ui::CursorLease hawb(data, "Hawb", "ORDER_NUM");
  for (const std::string& orderNum : orderNums)
    if (!hawb->findKey({engine::Value(orderNum)}))
      throw std::runtime_error("order " + orderNum + " is not on file; nothing was recalculated");

  std::vector<orders::BatchIssue> issues;
  printHeader(out);
  if (all) {
    uint64_t every = 0;
    orders::BatchResult result = orders::recalcAllOrders(recalc, [&](const orders::BatchProgress& p) {
      if (p.recalculated) printRow(hawb.cursor(), out);
      if (every == 0) every = p.total / 100 + 1;
      if (p.done % every == 0 || p.done == p.total)
        err << "recalc: " << p.done << " of " << p.total << " orders\n";
      return true;
    });
    issues = std::move(result.issues);
  } else {
    orders::RatingLookups lookups(database);
    for (const std::string& orderNum : orderNums) {
      if (!hawb->findKey({engine::Value(orderNum)}))
        throw std::runtime_error("order " + orderNum + " was deleted by another user");
      if (orders::recalcCurrentOrder(recalc, lookups, issues)) printRow(hawb.cursor(), out);
    }
  }
  bool allDone = true;
  for (const orders::BatchIssue& issue : issues) {
    err << "vantrelctl recalc: order " << issue.orderNum << ": " << issue.text << "\n";
    if (issue.failed) allDone = false;
  }
  return allDone ? kExitDone : kExitCheckFailed;
}

}  // namespace vantrel::ctl
