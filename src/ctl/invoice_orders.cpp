/*
 * Turns the invoice command's arguments into an InvoiceArgs, then invoices the named orders in the
 * order given. invoiceOrders first looks up every order, so a missing one fails before any number
 * is taken. It then takes each order's number with assignSingleInvoice and writes it with
 * confirmSingleInvoice, printing one CSV line per new invoice. Both calls share one HAWB cursor
 * and the COMPANY record, and the stored keys invoiced in this run go back through `invoiced` for
 * the PDF path.
 */
#include "ctl/invoice_orders.h"

#include <ostream>

#include "billing/delimited_text.h"
#include "billing/invoice_rules.h"
#include "billing/single_invoice.h"
#include "db/option_string.h"
#include "engine/database.h"
#include "engine/text.h"
#include "orders/new_order.h"

namespace vantrel::ctl {

InvoiceArgs parseInvoiceArgs(const Args& args) {
  InvoiceArgs parsed;
  parsed.folder = folderArgument(args, 0);
  // The date defaults to today and only changes if --date is given.
  parsed.date = engine::Date::today();
  auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw CommandError(args[i] + " needs a value");
    return args[++i];
  };
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--date") {
      const std::string& text = value(i);
      auto date = engine::Date::fromMdy(text);
      if (!date || date->isEmpty()) throw CommandError("--date takes a date as M/D/YYYY, not " + text);
      parsed.date = *date;
    } else if (args[i] == "--pdf") {
      parsed.pdf = value(i);
    } else if (!args[i].empty() && args[i].front() == '-') {
      throw CommandError("unknown option " + args[i]);
    } else {
      std::string order = engine::trimmed(args[i]);
      if (order.empty()) throw CommandError("an order number is empty");
      // The limit counts the trimmed text, so " 1234567890 " passes with 10 characters and
      // "12345678901" fails with 11.
      if (order.size() > 10) throw CommandError("order number " + order + " is longer than 10 characters");
      parsed.orders.push_back(order);
    }
  }
  if (parsed.orders.empty()) throw CommandError("no order number given");
  return parsed;
}

int invoiceOrders(const InvoiceArgs& args, engine::Database& database, std::ostream& out, std::ostream& err,
                  std::vector<std::string>& invoiced) {
  auto company = database.open("COMPANY");
  company->first();
  if (!company->hasRecord()) throw std::runtime_error("the company record is missing");
  const auto options = billing::InvoiceOptions::from(db::OptionString(company->asString("ID")));
  auto hawb = database.open("HAWB");
  hawb->setIndex("ORDER_NUM");
  // This lookup pass writes nothing, so a typing error in the last order leaves the earlier ones
  // uninvoiced and the counter untouched.
  for (const std::string& order : args.orders)
    if (!hawb->findKey({engine::Value(orders::orderNumberKey(order))}))
      throw std::runtime_error("order " + order + " is not on file; nothing was invoiced");
  const std::string status = orders::statusCodeForMeaning(database, billing::kInvoicedMeaning);

  bool skipped = false;
  out << "ORDER_NUM,INV_NUMC\r\n";
  for (const std::string& order : args.orders) {
    const std::string key = orders::orderNumberKey(order);
    // The lookup is repeated because the previous order moved the cursor, and another process may
    // have deleted this order since the first pass.
    if (!hawb->findKey({engine::Value(key)}))
      throw std::runtime_error("order " + order + " was deleted by another user");
    // An order that already has a number keeps it. It is reported and skipped, and the skip later
    // turns the exit code into kExitCheckFailed.
    if (!hawb->isEmpty("INV_NUMC")) {
      err << "vantrelctl invoice: order " << order << " is already invoiced as " << hawb->asString("INV_NUMC")
          << "\n";
      skipped = true;
      continue;
    }
    auto pending = billing::assignSingleInvoice(*hawb, *company, options, args.date);
    // An empty result means another process numbered the order first. The cursor is moved back
    // onto the order so the message can show the number that process wrote.
    if (!pending) {
      hawb->findKey({engine::Value(key)});
      err << "vantrelctl invoice: order " << order << " was invoiced by another user as "
          << hawb->asString("INV_NUMC") << "\n";
      skipped = true;
      continue;
    }
    // The number is written together with the invoice date and the status code for the "Invoiced"
    // meaning. Only then is the key recorded as invoiced and printed.
    billing::confirmSingleInvoice(*hawb, *pending, status);
    invoiced.push_back(key);
    out << billing::csvField(order) << "," << billing::csvField(pending->number) << "\r\n";
  }
  // One skipped order gives exit 1 even when every other order was invoiced.
  return skipped ? kExitCheckFailed : kExitDone;
}

}  // namespace vantrel::ctl
