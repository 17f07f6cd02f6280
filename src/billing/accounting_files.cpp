/*
 * Reads the extracted invoices from QBOOKAR in customer order, skipping any whose amount rounds to
 * zero, and keeps only their non-zero income lines. If any invoice's lines fail to add up to its
 * amount, no text is produced and the problem names it. Otherwise one of the three writers formats
 * the invoices, and the invoice numbers returned are what callers map back to orders for marking.
 * writeWholeFile stands apart: it writes a ".part" file, syncs and renames it over the target,
 * removing the partial file on failure.
 */
#include "billing/accounting_files.h"

#include "billing/delimited_text.h"
#include "engine/money.h"
#include "engine/text.h"
#include "ui/field_text.h"

namespace vantrel::billing {
namespace {

using engine::trimmed;

constexpr const char* kLineEnd = "\r\n";
// Every MYOB line carries this many tab-separated fields, and only a few of them are filled.
constexpr int kMyobFields = 49;

// One extracted invoice as the writers need it.
struct Invoice {
  // ownTerms is the record's TERMS as stored; terms is what the invoice uses, falling back on the
  // setup's terms when the record's is blank.
  std::string customer, number, po, shipVia, ownTerms, terms, name, address1, address2, city, state, zip,
      country, phone, fax;
  engine::Date date, shipDate;
  double amount = 0;
  struct Line {
    std::string description, account;
    double amount = 0;
  };
  std::vector<Line> lines;  // the non-zero income lines
};

std::string money(double amount) { return engine::moneyText(amount, 2); }

std::string field(const engine::Cursor& c, const char* name) { return trimmed(c.asString(name)); }

// The CUST_NUM index yields invoices grouped by customer, which iifText relies on to write each
// customer once. All amounts are rounded to cents here, so later comparisons see cents only.
std::vector<Invoice> readInvoices(engine::Database& database, const AccountSetup& setup) {
  std::vector<Invoice> invoices;
  auto qbookar = database.open("QBOOKAR", {.readOnly = true});
  qbookar->setIndex("CUST_NUM");
  for (qbookar->first(); !qbookar->eof(); qbookar->next()) {
    // An amount such as 0.004 rounds to 0, and the invoice is left out of every file and of the
    // returned invoice list.
    if (engine::roundMoney(qbookar->asFloat("INV_AMT"), 2) == 0) continue;
    Invoice inv;
    inv.customer = field(*qbookar, "CUST_NUM");
    inv.number = field(*qbookar, "INV_NUM");
    inv.po = field(*qbookar, "PO_NUM");
    inv.shipVia = field(*qbookar, "SHIP_VIA");
    inv.ownTerms = field(*qbookar, "TERMS");
    inv.terms = inv.ownTerms.empty() ? setup.terms : inv.ownTerms;
    inv.name = field(*qbookar, "NAME");
    inv.address1 = field(*qbookar, "ADDRESS_1");
    inv.address2 = field(*qbookar, "ADDRESS_2");
    inv.city = field(*qbookar, "CITY");
    inv.state = field(*qbookar, "STATE");
    inv.zip = field(*qbookar, "ZIP");
    inv.country = field(*qbookar, "COUNTRY");
    inv.phone = field(*qbookar, "PHONE");
    inv.fax = field(*qbookar, "FAX");
    inv.date = qbookar->asDate("INV_DATE");
    inv.shipDate = qbookar->asDate("SHIP_DATE");
    inv.amount = engine::roundMoney(qbookar->asFloat("INV_AMT"), 2);
    for (int line = 1; line <= kIncomeLines; ++line) {
      const std::string n = std::to_string(line);
      const double amount = engine::roundMoney(qbookar->asFloat("INCOME" + n), 2);
      if (amount == 0) continue;
      inv.lines.push_back(
          {trimmed(qbookar->asString("DESC_INC" + n)), trimmed(qbookar->asString("ACCOUNT" + n)), amount});
    }
    invoices.push_back(std::move(inv));
  }
  return invoices;
}

// Returns the message for the first invoice that fails, or an empty string when all balance. The
// line sum is rounded to cents first, so double-precision noise in 200 + 5 + 0.05 + 7.5 still
// equals 212.55.
std::string unbalanced(const std::vector<Invoice>& invoices) {
  for (const Invoice& inv : invoices) {
    double lines = 0;
    for (const Invoice::Line& line : inv.lines) lines += line.amount;
    lines = engine::roundMoney(lines, 2);
    if (lines != inv.amount)
      return "Invoice# " + inv.number + " does not balance: its income lines come to $ " +
             ui::formatMoney(lines) + ", the invoice to $ " + ui::formatMoney(inv.amount) +
             ".\rCorrect it in the grid before creating the file.";
  }
  return {};
}

// A blank invoice date gives a blank due date. For example, 03/02/2026 with "Net 15" gives
// 03/17/2026.
std::string dueDate(const Invoice& inv) {
  return inv.date.isEmpty() ? std::string() : inv.date.addDays(dueDays(inv.terms)).toMdy();
}

// A line of tab-separated fields.
std::string tabLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    line += tsvField(fields[i]);
  }
  return line + kLineEnd;
}

// Writes one header of customer rows, then the transaction headers, then for each invoice a
// positive TRNS to the AR account. Its SPL lines carry the income amounts negated, so each
// transaction nets to zero; unbalanced has already guaranteed this. TRNSID counts from 1.
std::string iifText(const std::vector<Invoice>& invoices, const AccountSetup& setup) {
  std::string text = tabLine({"!CUST", "NAME", "BADDR1", "BADDR2", "BADDR3", "BADDR4", "PHONE1", "FAXNUM",
                              "TERMS", "TAXABLE", "LIMIT", "COMPANYNAME"});
  const std::string* previous = nullptr;
  for (const Invoice& inv : invoices) {
    // Only consecutive duplicates are skipped, which suffices because readInvoices returns
    // invoices in customer order.
    if (previous && *previous == inv.customer) continue;
    previous = &inv.customer;
    // The record's own TERMS: the setup's belong to the invoices, not the customer.
    text += tabLine({"CUST", inv.customer, inv.name, inv.address1, inv.address2,
                     inv.city + ", " + inv.state + " " + inv.zip + " " + inv.country, inv.phone, inv.fax,
                     inv.ownTerms, "N", "500000", inv.name});
  }
  text += tabLine({"!TRNS", "TRNSID", "TRNSTYPE", "DATE",     "ACCNT", "NAME",     "AMOUNT", "DOCNUM",
                   "MEMO",  "CLEAR",  "TOPRINT",  "ADDR1",    "ADDR2", "ADDR3",    "ADDR4",  "DUEDATE",
                   "TERMS", "PAID",   "SHIPVIA",  "SHIPDATE", "PONUM", "INVTITLE", "EXTRA"});
  text +=
      tabLine({"!SPL", "TRNSTYPE", "DATE", "ACCNT", "NAME", "AMOUNT", "DOCNUM", "MEMO", "CLEAR", "INVITEM"});
  text += tabLine({"!ENDTRNS"});
  int id = 0;
  for (const Invoice& inv : invoices) {
    text += tabLine({"TRNS",
                     std::to_string(++id),
                     "INVOICE",
                     inv.date.toMdy(),
                     setup.arAccount,
                     inv.customer,
                     money(inv.amount),
                     inv.number,
                     "Imported",
                     "Y",
                     "N",
                     inv.name,
                     inv.address1,
                     inv.address2,
                     inv.city + " " + inv.state + " " + inv.zip,
                     dueDate(inv),
                     inv.terms,
                     "N",
                     inv.shipVia,
                     inv.shipDate.toMdy(),
                     inv.po,
                     "Invoice",
                     "AUTOSTAX"});
    // A line with a blank description is written with "Shipment" as its memo.
    for (const Invoice::Line& line : inv.lines)
      text += tabLine({"SPL", "INVOICE", inv.date.toMdy(), line.account, "", money(-line.amount), "",
                       line.description.empty() ? "Shipment" : line.description, "Y", "Freight"});
    text += std::string("ENDTRNS\t") + kLineEnd;
  }
  return text;
}

// Writes one CSV row per income line, each repeating the invoice's head fields and its line count.
// A balanced invoice with a non-zero amount has at least one line, so every written invoice gets
// at least one row.
std::string peachtreeText(const std::vector<Invoice>& invoices, const AccountSetup& setup) {
  std::string text;
  for (const Invoice& inv : invoices) {
    const std::vector<std::string> head = {inv.customer,
                                           inv.number,
                                           inv.date.toMdy(),
                                           inv.po,
                                           inv.shipVia,
                                           inv.shipDate.toMdy(),
                                           dueDate(inv),
                                           inv.terms,
                                           setup.arAccount,
                                           money(inv.amount),
                                           std::to_string(inv.lines.size())};
    for (const Invoice::Line& line : inv.lines) {
      std::vector<std::string> fields = head;
      fields.insert(fields.end(), {line.description, line.account, "2", money(-line.amount)});
      for (size_t i = 0; i < fields.size(); ++i) {
        if (i) text += ',';
        text += csvField(fields[i]);
      }
      text += kLineEnd;
    }
  }
  return text;
}

// Unlike the other two files, MYOB amounts stay positive. A bare CR LF after each invoice's lines
// ends that invoice's block.
std::string myobText(const std::vector<Invoice>& invoices) {
  std::string text;
  for (const Invoice& inv : invoices) {
    for (const Invoice::Line& line : inv.lines) {
      std::vector<std::string> fields(kMyobFields);
      fields[0] = inv.name;
      fields[6] = inv.number;
      fields[7] = inv.date.toMdy();
      fields[11] = line.description;
      fields[12] = line.account;
      fields[13] = money(line.amount);
      text += tabLine(fields);
    }
    text += kLineEnd;
  }
  return text;
}

// For example, "/a/b.iif" gives "/a", "/x.iif" gives "/", and a bare "x.iif" gives ".".
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

AccountingFile accountingFile(engine::Database& database, AccountingPackage package,
                              const AccountSetup& setup) {
  const std::vector<Invoice> invoices = readInvoices(database, setup);
  AccountingFile file;
  file.problem = unbalanced(invoices);
  // On a problem, text and invoices both stay empty, so a caller going by the invoice list marks
  // no order.
  if (!file.problem.empty()) return file;
  switch (package) {
    case AccountingPackage::kQuickBooks:
      file.text = iifText(invoices, setup);
      break;
    case AccountingPackage::kPeachtree:
      file.text = peachtreeText(invoices, setup);
      break;
    case AccountingPackage::kMyob:
      file.text = myobText(invoices);
      break;
  }
  for (const Invoice& inv : invoices) file.invoices.push_back(inv.number);
  return file;
}

// Syncing before the rename keeps the target from ever naming incomplete content. The handle is
// reset before the rename, and the directory sync runs only after the rename succeeded, outside
// the try, so a failure there does not remove anything.
void writeWholeFile(engine::FileSystem& fs, const std::string& path, const std::string& text) {
  const std::string partial = path + ".part";
  try {
    auto file = fs.open(partial, engine::OpenMode::kCreate);
    file->writeAt(0, text.data(), text.size());
    file->sync();
    file.reset();
    fs.rename(partial, path);
  } catch (...) {
    fs.remove(partial);
    throw;
  }
  fs.syncDirectory(folderOf(path));
}

}  // namespace vantrel::billing
