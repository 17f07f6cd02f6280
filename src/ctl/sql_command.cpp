// vantrelctl sql DIR STATEMENT: a SELECT prints CSV (RFC 4180, UTF-8, a
// header row; dates yyyy-mm-dd, logicals true/false, text without trailing
// blanks); any other statement prints the number of rows it changed.
#include <cctype>
#include <ostream>

#include "billing/delimited_text.h"
#include "ctl/command.h"
#include "db/data_folder_database.h"
#include "engine/database.h"
#include "engine/money.h"

namespace vantrel::ctl {
namespace {

// Skips leading whitespace and upper-cases the first run of letters, so "  select *" counts as
// SELECT. A statement that begins with "(" or a comment yields an empty word and goes to execute
// instead.
bool isSelect(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word == "SELECT";
}

// Null gives an empty cell. Numbers are printed with the result field's own decimal count, dates
// as ISO text, and logicals as true/false.
std::string cellText(engine::Cursor& rows, int i) {
  engine::Value v = rows.value(i);
  switch (v.type()) {
    case engine::Value::Type::kNull:
      return "";
    case engine::Value::Type::kText:
      return v.text();
    case engine::Value::Type::kNumber:
      return engine::moneyText(v.number(), rows.field(i).decimals);
    case engine::Value::Type::kDate:
      return v.date().toIso();
    case engine::Value::Type::kLogical:
      return v.logical() ? "true" : "false";
  }
  return "";
}

}  // namespace

int runSql(const Args& args, std::ostream& out, std::ostream&) {
  std::string folder = folderArgument(args, 0);
  if (args.size() < 2) throw CommandError("the statement is missing");
  // The whole statement must come as one shell argument; extra words are refused rather than
  // joined.
  if (args.size() > 2) throw CommandError("give the statement as one argument (quote it)");
  const std::string& sql = args[1];
  auto databasePtr = db::openDataFolder(folder);
  engine::Database& database = *databasePtr;
  if (!isSelect(sql)) {
    // For anything other than a SELECT, execute's result, the number of rows changed, is printed
    // on its own line.
    out << database.execute(sql) << "\n";
    return kExitDone;
  }
  auto rows = database.query(sql);
  // The header row uses the result's field names, quoted where CSV needs it and ended with CRLF
  // like every data row.
  for (int i = 0; i < rows->fieldCount(); ++i)
    out << (i ? "," : "") << billing::csvField(rows->field(i).name);
  out << "\r\n";
  // Walks the result from the first row until eof, one CSV line per row.
  for (rows->first(); !rows->eof(); rows->next()) {
    for (int i = 0; i < rows->fieldCount(); ++i)
      out << (i ? "," : "") << billing::csvField(cellText(*rows, i));
    out << "\r\n";
  }
  return kExitDone;
}

}  // namespace vantrel::ctl
