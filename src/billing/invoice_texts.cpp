#include "billing/invoice_texts.h"

#include "engine/database.h"
#include "engine/text.h"

namespace vantrel::billing {
namespace {

// Visits the entries of one type in VALUE order.
template <typename Visit>
void forEachOfType(engine::Database& database, const char* type, Visit visit) {
  auto lookup = database.open("LOOKUP", {false, true});
  lookup->setIndex("TYPE");
  if (!lookup->findKey({engine::Value(type)})) return;
  for (; !lookup->eof() && lookup->asString("TYPE") == type; lookup->next())
    visit(lookup->asString("VALUE"), lookup->asString("MEANING"));
}

std::optional<std::string> meaningOf(engine::Database& database, const char* type, std::string_view code) {
  const std::string wanted(engine::trimmedView(code));
  if (wanted.empty()) return std::nullopt;
  std::optional<std::string> found;
  forEachOfType(database, type, [&](const std::string& value, const std::string& meaning) {
    if (!found && std::string(engine::trimmedView(value)) == wanted) found = meaning;
  });
  return found;
}

}  // namespace

std::vector<std::string> invoiceTextLines(engine::Database& database) {
  std::vector<std::string> lines;
  forEachOfType(database, "T", [&](const std::string& value, const std::string& meaning) {
    if (!value.empty() && !meaning.empty()) lines.push_back(meaning);
  });
  return lines;
}

std::string invoiceOptionsText(engine::Database& database) {
  std::string text;
  forEachOfType(database, "T", [&](const std::string& value, const std::string& meaning) {
    if (!value.empty()) text += " " + meaning;
  });
  return text;
}

std::optional<std::string> serviceDescription(engine::Database& database, std::string_view code) {
  return meaningOf(database, "S", code);
}

std::optional<std::string> divisionName(engine::Database& database, std::string_view code) {
  return meaningOf(database, "D", code);
}

}  // namespace vantrel::billing
