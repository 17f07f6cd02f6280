// vantrelctl export-accounting DIR --format iif|csv|tsv --out FILE
// [--from M/D/YYYY] [--to M/D/YYYY] [--mark]: the accounting link for
// scheduled runs. Extracts the invoiced orders not yet exported (invoice
// dates in the period) with the folder's account setup and writes the
// QuickBooks IIF, Peachtree CSV or MYOB tab-separated file; --mark marks
// the orders of the written invoices exported. Prints the number of
// invoices written. Exit 1 when there is nothing to export; exit 2 on an
// error, with nothing marked and FILE as it was: the file is renamed into
// place only after every order is marked, and the marks are taken back
// when that fails.
#include <iostream>

#include "billing/accounting_export.h"
#include "billing/accounting_files.h"
#include "ctl/command.h"
#include "db/option_string.h"
#include "engine/database.h"
#include "engine/text.h"

namespace vantrel::ctl {
namespace {

struct ExportArgs {
  std::string folder;
  billing::AccountingPackage package = billing::AccountingPackage::kQuickBooks;
  std::string out;
  billing::ExtractionOptions options;
  bool mark = false;
};

engine::Date dateArgument(const std::string& option, const std::string& text) {
  auto date = engine::Date::fromMdy(text);
  if (!date || date->isEmpty()) throw CommandError(option + " takes a date as M/D/YYYY, not " + text);
  return *date;
}

ExportArgs parseArgs(const Args& args) {
  ExportArgs parsed;
  parsed.folder = folderArgument(args, 0);
  bool haveFormat = false;
  auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw CommandError(args[i] + " needs a value");
    return args[++i];
  };
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--format") {
      const std::string& format = value(i);
      if (format == "iif")
        parsed.package = billing::AccountingPackage::kQuickBooks;
      else if (format == "csv")
        parsed.package = billing::AccountingPackage::kPeachtree;
      else if (format == "tsv")
        parsed.package = billing::AccountingPackage::kMyob;
      else
        throw CommandError("--format takes iif, csv or tsv, not " + format);
      haveFormat = true;
    } else if (args[i] == "--out") {
      parsed.out = value(i);
    } else if (args[i] == "--from") {
      parsed.options.from = dateArgument("--from", value(i));
    } else if (args[i] == "--to") {
      parsed.options.to = dateArgument("--to", value(i));
    } else if (args[i] == "--mark") {
      parsed.mark = true;
    } else {
      throw CommandError("unknown argument " + args[i]);
    }
  }
  if (!haveFormat) throw CommandError("--format is missing");
  if (parsed.out.empty()) throw CommandError("--out is missing");
  return parsed;
}

std::string orderList(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + engine::trimmed(key);
  return text;
}

}  // namespace

int runExportAccounting(const Args& args, std::ostream& out, std::ostream& err) {
  ExportArgs parsed = parseArgs(args);
  engine::Database database(parsed.folder);
  auto company = database.open("COMPANY", {.readOnly = true});
  company->first();
  if (!company->hasRecord()) throw std::runtime_error("the company record is missing");
  parsed.options.customerByName = db::OptionString(company->asString("ID")).yes(db::kOptAccountingByName);
  const billing::AccountSetup setup = billing::storedAccountSetup(database);

  const billing::Extraction extraction = billing::extractInvoices(database, setup, parsed.options);
  if (!extraction.problem.empty()) throw std::runtime_error(terminalText(extraction.problem));
  for (const std::string& fix : extraction.balanceFixes)
    err << "vantrelctl export-accounting: " << terminalText(fix) << "\n";
  const billing::AccountingFile file = billing::accountingFile(database, parsed.package, setup);
  if (!file.problem.empty()) throw std::runtime_error(terminalText(file.problem));
  if (file.invoices.empty()) {
    err << "vantrelctl export-accounting: nothing to export\n";
    return kExitCheckFailed;
  }

  std::vector<billing::ExtractedOrder> marked;
  if (parsed.mark) {
    const billing::MarkResult result =
        billing::markExported(database, billing::ordersOfInvoices(extraction.orders, file.invoices));
    marked = result.marked;
    if (!result.locked.empty()) {
      billing::markExported(database, marked, false);
      throw std::runtime_error("orders held by another user: " + orderList(result.locked) +
                               "; nothing was marked and no file written");
    }
  }
  try {
    billing::writeWholeFile(database.fileSystem(), parsed.out, file.text);
  } catch (...) {
    billing::markExported(database, marked, false);
    throw;
  }
  out << file.invoices.size() << "\n";
  return kExitDone;
}

}  // namespace vantrel::ctl
