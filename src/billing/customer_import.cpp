/*
 * Reads the address export found in the chosen folder, turns it into UTF-8 and splits it into
 * records keyed by its upper-cased header cells. It then appends one CUSTOMER row per record,
 * numbered C0001 upward. columnTargets says which customer fields each export column fills, so one
 * cell can fill both a ship field and a bill field. CUSTOMER is created from its table definition
 * only after the export has been found and read, so a missing export leaves no table. A row that
 * fails to fill is cancelled and the error rethrown; rows posted before it stay.
 */
#include "billing/customer_import.h"

#include <cstdio>
#include <map>

#include "db/table_definitions.h"
#include "engine/codepage.h"
#include "engine/cursor.h"
#include "engine/database.h"
#include "engine/error.h"
#include "engine/file_system.h"
#include "engine/text.h"

namespace vantrel::billing {
namespace {

using Record = std::map<std::string, std::string>;  // column (upper case) -> value

// Which customer fields each column of the export fills.
struct ColumnTarget {
  // The header as the export writes it; lookups upper-case it, so the header's case does not
  // matter.
  const char* column;
  std::vector<const char*> fields;
};
// Columns not listed here (such as Balance) are ignored, and a listed column missing from the
// export leaves its fields unset.
const std::vector<ColumnTarget>& columnTargets() {
  static const std::vector<ColumnTarget> targets = {
      {"Company Name", {"NAME", "BILL_NAME"}},
      {"City", {"CITY_ST", "BILL_CITY"}},
      {"State", {"STATE", "BILL_STATE"}},
      {"Zip", {"ZIP", "BILL_ZIP"}},
      {"Address 1", {"ADDRESS", "BILL_STR"}},
      {"Address 2", {"ADDRESS2"}},
      {"Contact", {"ATTENTION"}},
      {"Address 4", {"BILL_OTHER"}},
      {"Country", {"BILL_CTRY"}},
  };
  return targets;
}

std::string readWhole(engine::FileSystem& fs, const std::string& path) {
  auto file = fs.open(path, engine::OpenMode::kReadOnly);
  // Sizes the buffer to the file, then shrinks it to the count readAt returns, so a short read
  // leaves no trailing NULs.
  std::string bytes(file->size(), '\0');
  bytes.resize(file->readAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// The package writes Windows-1252 unless the file says it is UTF-8.
std::string asUtf8(std::string bytes) {
  static const std::string bom = "\xEF\xBB\xBF";
  // A UTF-8 byte order mark means the bytes are already UTF-8: only the mark is dropped.
  if (bytes.compare(0, bom.size(), bom) == 0) return bytes.substr(bom.size());
  return engine::cp1252ToUtf8(bytes);
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // With no tab left, find returns npos and substr takes the rest of the line. Trimming blanks
    // and CR keeps the CR of a CRLF line out of the last cell.
    std::string cell = engine::trimmed(line.substr(start, tab - start), " \r");
    // A quoted cell loses its quotes; doubled quotes inside stand for one.
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
      std::string inner;
      // Copies one quote of each doubled pair and skips its twin, so "Acme ""Rocket"", Inc"
      // becomes Acme "Rocket", Inc.
      for (size_t i = 1; i + 1 < cell.size(); ++i) {
        inner += cell[i];
        if (cell[i] == '"' && cell[i + 1] == '"') ++i;
      }
      cell = engine::trimmed(inner);
    }
    cells.push_back(std::move(cell));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

std::vector<Record> readExport(const std::string& text) {
  std::vector<Record> records;
  std::vector<std::string> header;
  size_t start = 0;
  // Lines are split at LF, and blank or whitespace-only lines are skipped. The first remaining
  // line is the header, and every later one is a record.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (engine::trimmed(line, " \r\t").empty()) continue;
    std::vector<std::string> cells = splitTabs(line);
    if (header.empty()) {
      for (const std::string& cell : cells) header.push_back(engine::asciiUpper(cell));
      continue;
    }
    Record record;
    // Cells beyond the header are dropped, and a short row simply lacks the later columns, which
    // the import then skips. Where two header cells are the same, the later cell wins.
    for (size_t i = 0; i < cells.size() && i < header.size(); ++i) record[header[i]] = cells[i];
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

std::vector<std::string> customerImportInstructions(std::string_view folder) {
  const std::string path = engine::joinPath(std::string(folder), kCustomerExportFile);
  return {"In Quickbooks: File > Utilities > Export > Addresses to Text file",
          "Select \"All customers / jobs\"   Don't check \"Include jobs\".", "Save to " + path,
          "The customers are added to CUSTOMER.DBF in the same folder (created when missing)."};
}

std::string importedCustomerNumber(int recordNumber) {
  char text[16];
  // "C%04d" pads to four digits: 12 gives C0012, and 12345 gives C12345. The buffer holds any int.
  std::snprintf(text, sizeof text, "C%04d", recordNumber);
  return text;
}

int importCustomers(const std::string& folder) {
  // The database is opened on the chosen folder itself, so CUSTOMER is read and created there.
  engine::Database target(folder);
  const std::string source = engine::resolvePath(target.fileSystem(), folder, kCustomerExportFile);
  if (!target.fileSystem().exists(source))
    throw engine::Error(engine::ErrorCode::kNotFound, source + " was not found");
  const std::vector<Record> records = readExport(asUtf8(readWhole(target.fileSystem(), source)));
  // Runs only after the export has been read, so a missing or unreadable export never creates the
  // table.
  if (!target.tableExists("CUSTOMER")) target.createTable("CUSTOMER", *db::findTableDefinition("CUSTOMER"));
  auto customer = target.open("CUSTOMER");
  // Numbering starts at C0001 on every call, whatever rows the table already holds.
  int number = 0;
  for (const Record& record : records) {
    customer->append();
    try {
      customer->setString("CUST_NUM", importedCustomerNumber(++number));
      for (const ColumnTarget& column : columnTargets()) {
        auto cell = record.find(engine::asciiUpper(column.column));
        if (cell == record.end()) continue;
        for (const char* field : column.fields) customer->setString(field, cell->second);
      }
      customer->post();
    } catch (...) {
      // Discards the half-filled appended row before rethrowing, so no partial customer is posted.
      customer->cancel();
      throw;
    }
  }
  return number;
}

}  // namespace vantrel::billing
